// h3vsp: builds a tileset from a PNG sheet of 16x16 tiles, an obstruction sheet and a list of
// animations; dumps one back to those files (building the dump gives the same bytes); info.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/log.h"
#include "engine/vsp.h"
#include "graphics/image.h"
#include "tools/authoring/common.h"
#include "tools/authoring/sheets.h"

namespace fs = std::filesystem;
using namespace h3tools;

namespace {

const char* const kUsage =
    "usage:\n"
    "  h3vsp build OUT.vsp TILES.png|FOLDER [options]\n"
    "      TILES.png: 16x16 tiles row by row; FOLDER: a dump (tiles.png, obstruction.png,\n"
    "      animations.txt)\n"
    "      --obs OBS.png            obstruction tiles: a pixel neither transparent nor black blocks\n"
    "      --anims LIST.txt         lines \"animation FIRST LAST PAUSE KIND [LABEL]\" (also \"tiles N\",\n"
    "                               \"obstiles N\": how many cells of each sheet count)\n"
    "      --anim FIRST,LAST,PAUSE,KIND[,LABEL]   one more animation; KIND forward, backward,\n"
    "                               random, pingpong (or 0-3); PAUSE: ticks between steps - 1\n"
    "      --tiles N, --obstiles N  take only the first N cells of a sheet\n"
    "  h3vsp dump IN.vsp FOLDER     writes tiles.png, obstruction.png and animations.txt\n"
    "  h3vsp info IN.vsp            tile, animation and obstruction-tile counts\n";

// The position is the kind's number, so the order must stay as it is. Kind and KindName both
// depend on it and on there being four.
const char* const kKinds[] = {"forward", "backward", "random", "pingpong"};

int Usage() {
  fputs(kUsage, stderr);
  return 2;
}

int Number(const std::string& text, const std::string& where) {
  char* end;
  long v = strtol(text.c_str(), &end, 10);
  // The test on *end refuses trailing characters such as "12x", and the one on empty text is
  // needed because strtol would take it as 0. Negative numbers pass.
  if (text.empty() || *end || v < INT32_MIN || v > INT32_MAX) Fail(where + ": " + text + " is not a whole number");
  return (int)v;
}

// Names must match exactly. Other text is read as a number that is not limited to 0-3 here, so a
// kind KindName wrote as a number can be read back.
int Kind(const std::string& text, const std::string& where) {
  for (int k = 0; k < 4; k++)
    if (text == kKinds[k]) return k;
  return Number(text, where + ": animation kind (forward, backward, random, pingpong or a number)");
}

struct Request {
  std::string tiles, obs;
  std::vector<h3::VSPAnimation> animations;
  // A negative count means no limit was asked for, and Cells then takes the whole sheet.
  int tilecount = -1, obscount = -1;
  std::string anim_source;  // the file (or option) the animations came from
};

h3::VSPAnimation Animation(const std::string& first, const std::string& last, const std::string& pause,
                           const std::string& kind, const std::string& label, const std::string& where) {
  h3::VSPAnimation a;
  a.first = Number(first, where);
  a.last = Number(last, where);
  a.pause = Number(pause, where);
  a.kind = Kind(kind, where);
  // A longer label is refused outright, because the snprintf below would cut it without a word.
  if (label.size() > 255) Fail(where + ": an animation label is at most 255 characters");
  snprintf(a.label, sizeof a.label, "%s", label.c_str());
  return a;
}

// Adds to the request: animations from several lists pile up in order, while for the counts the
// last value wins.
void ReadList(const std::string& path, Request& req) {
  std::vector<unsigned char> bytes = ReadWholeFile(path);
  std::istringstream in(std::string(bytes.begin(), bytes.end()));
  std::string line;
  for (int n = 1; std::getline(in, line); n++) {
    // Files with Windows line ends leave a '\r' that would otherwise become part of the label.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string where = path + ":" + std::to_string(n);
    std::istringstream words(line);
    std::string key;
    if (!(words >> key) || key[0] == '#') continue;
    if (key == "tiles" || key == "obstiles") {
      // If the number is missing, v stays empty and Number refuses it.
      std::string v;
      words >> v;
      (key == "tiles" ? req.tilecount : req.obscount) = Number(v, where);
    } else if (key == "animation") {
      std::string f, l, p, k, label;
      if (!(words >> f >> l >> p >> k)) Fail(where + ": an animation line is \"animation FIRST LAST PAUSE KIND [LABEL]\"");
      // The rest of the line is the label, so it may contain blanks: "animation 0 3 5 forward Slow
      // water" gives "Slow water". Without a label the string stays empty.
      std::getline(words >> std::ws, label);
      req.animations.push_back(Animation(f, l, p, k, label, where));
    } else {
      Fail(where + ": unknown line " + key + " (tiles, obstiles or animation)");
    }
  }
  req.anim_source = path;
}

// Cells of a sheet, checked against the count asked for.
int Cells(const Picture& pic, const std::string& file, int wanted, const char* what) {
  // The count asked for may be smaller than the sheet, which leaves out padding cells at its end,
  // but never larger.
  int cells = SheetGrid(pic, 16, 16, file).cells();
  if (wanted < 0) return cells;
  if (wanted > cells) Fail(file + ": " + std::to_string(wanted) + " " + what + " asked for, the sheet holds " + std::to_string(cells));
  return wanted;
}

int Build(int argc, char** argv) {
  if (argc < 2) return Usage();
  std::string out = argv[0];
  Request req;
  if (fs::is_directory(argv[1])) {
    fs::path dir = argv[1];
    req.tiles = (dir / "tiles.png").string();
    // In a dump folder only tiles.png is required; the other two files are used when present.
    if (fs::exists(dir / "obstruction.png")) req.obs = (dir / "obstruction.png").string();
    if (fs::exists(dir / "animations.txt")) ReadList((dir / "animations.txt").string(), req);
  } else {
    req.tiles = argv[1];
  }
  // Options come after the folder was read, so --obs, --tiles and --obstiles replace what it gave,
  // while --anims and --anim add to its animations.
  for (int i = 2; i < argc; i++) {
    std::string opt = argv[i];
    if (i + 1 >= argc) return Usage();
    std::string v = argv[++i];
    if (opt == "--obs") {
      req.obs = v;
    } else if (opt == "--anims") {
      ReadList(v, req);
    } else if (opt == "--anim") {
      std::vector<std::string> f;
      std::stringstream ss(v);
      for (std::string part; std::getline(ss, part, ',');) f.push_back(part);
      if (f.size() < 4) Fail("--anim " + v + ": give FIRST,LAST,PAUSE,KIND[,LABEL]");
      std::string label;
      // Commas belonging to the label were split as well and are put back: "0,3,5,forward,a,b"
      // gives the label "a,b".
      for (size_t k = 4; k < f.size(); k++) label += (k > 4 ? "," : "") + f[k];
      req.animations.push_back(Animation(f[0], f[1], f[2], f[3], label, "--anim " + v));
      // A list read earlier keeps its place as the source named in loader errors.
      if (req.anim_source.empty()) req.anim_source = "--anim " + v;
    } else if (opt == "--tiles") {
      req.tilecount = Number(v, opt);
    } else if (opt == "--obstiles") {
      req.obscount = Number(v, opt);
    } else {
      return Usage();
    }
  }

  h3::VSPData vsp;
  Warnings warnings;
  Picture tiles = ReadPNG(req.tiles);
  Grid grid = SheetGrid(tiles, 16, 16, req.tiles);
  vsp.tilecount = Cells(tiles, req.tiles, req.tilecount, "tiles");
  PixelNotes notes;
  // Cells are taken row by row. On a sheet of 10 columns, tile 23 is column 3 of row 2, at pixel
  // 48, 32.
  for (int t = 0; t < vsp.tilecount; t++)
    AppendRGB(tiles, t % grid.columns * 16, t / grid.columns * 16, 16, 16, vsp.tiles, &notes);
  Note(notes, req.tiles, warnings);
  if (!req.obs.empty()) {
    Picture obs = ReadPNG(req.obs);
    Grid og = SheetGrid(obs, 16, 16, req.obs);
    vsp.obstilecount = Cells(obs, req.obs, req.obscount, "obstruction tiles");
    for (int t = 0; t < vsp.obstilecount; t++) AppendMask(obs, t % og.columns * 16, t / og.columns * 16, vsp.obstiles);
    // The first 256 values are the 16x16 pixels of tile 0. The size test covers a count of zero,
    // and one warning is enough for the tile.
    for (int i = 0; i < 256 && i < (int)vsp.obstiles.size(); i++)
      if (vsp.obstiles[i]) {
        warnings.add(req.obs + ": obstruction tile 0 has blocking pixels; the engine always treats tile 0 as free");
        break;
      }
  }
  vsp.animations = req.animations;
  std::vector<unsigned char> bytes = h3::WriteVSP(vsp);
  // The loader's own checks decide what is a sound tileset.
  {
    // The bytes go through the engine's loader from a temporary file before OUT.vsp is written, so
    // a tileset it rejects does not replace an existing one.
    TempFile temp(bytes);
    EngineCall((req.anim_source.empty() ? out : req.anim_source) + ": ", [&] { h3::VSP check(temp.path()); });
  }
  for (const std::string& w : warnings.lines) fprintf(stderr, "warning: %s\n", w.c_str());
  WriteFileWhole(out, bytes);
  printf("%s: %d tiles, %zu animations, %d obstruction tiles\n", out.c_str(), vsp.tilecount, vsp.animations.size(),
         vsp.obstilecount);
  return 0;
}

// The tileset as the loader sees it, at 32 bits per pixel (so its pixels read back exactly).
struct Loaded {
  std::unique_ptr<h3::VSP> vsp;
  explicit Loaded(const std::string& path) {
    EngineCall(path + ": ", [&] { vsp.reset(new h3::VSP(path.c_str())); });
  }
};

std::string KindName(int kind) { return kind >= 0 && kind < 4 ? kKinds[kind] : std::to_string(kind); }

int Dump(int argc, char** argv) {
  if (argc != 2) return Usage();
  std::string in = argv[0];
  fs::path dir = argv[1];
  Loaded l(in);
  h3::VSP& v = *l.vsp;
  std::vector<unsigned char> rgb;
  const uint32_t* px = static_cast<const uint32_t*>(v.tileimage->data);
  // The loaded image is one column of tiles, 16 pixels wide: tile t starts at row t * 16.
  for (int y = 0; y < v.tilecount * 16; y++)
    for (int x = 0; x < 16; x++) {
      uint32_t c = px[(size_t)y * v.tileimage->pitch + x];
      rgb.insert(rgb.end(), {(unsigned char)(c >> 16), (unsigned char)(c >> 8), (unsigned char)c});
    }
  int columns = std::max(1, std::min(16, v.tilecount));
  // The tile count rounded up to full rows: 40 tiles in 16 columns take 3 rows, so 48 cells.
  int cells = std::max(1, (v.tilecount + columns - 1) / columns) * columns;
  std::ostringstream list;
  list << "# " << in << ": h3vsp build OUT.vsp " << dir.string() << " makes it again\n";
  // Needed when the last row is not full, or building would count the padding as tiles: 40 tiles
  // in 48 cells writes "tiles 40". With 5 tiles there are 5 columns and no padding.
  if (v.tilecount != cells) list << "tiles " << v.tilecount << "\n";
  int ocolumns = std::max(1, std::min(16, v.obstilecount));
  int ocells = std::max(1, (v.obstilecount + ocolumns - 1) / ocolumns) * ocolumns;
  // With no obstruction tiles no sheet is written below, so there is nothing to count.
  if (v.obstilecount && v.obstilecount != ocells) list << "obstiles " << v.obstilecount << "\n";
  for (const h3::VSPAnimation& a : v.animations) {
    list << "animation " << a.first << " " << a.last << " " << a.pause << " " << KindName(a.kind);
    if (a.label[0]) list << " " << a.label;
    list << "\n";
    std::string label = a.label;
    // ReadList takes one line per animation and skips blanks before the label, so such labels
    // would come back changed. The dump still goes on.
    if (label.find_first_of("\r\n") != std::string::npos || (!label.empty() && (isspace((unsigned char)label.front()) || isspace((unsigned char)label.back()))))
      fprintf(stderr, "warning: %s: the label of animation %d has line breaks or outer blanks, which the list cannot keep\n", in.c_str(), (int)(&a - v.animations.data()));
  }
  for (unsigned char b : v.obstiles)
    if (b > 1) {
      fprintf(stderr, "warning: %s: obstruction values other than 0 and 1 are written as 1\n", in.c_str());
      break;
    }
  std::error_code ec;
  fs::create_directories(dir, ec);
  std::string text = list.str();
  WritePNG((dir / "tiles.png").string(), SheetFromRGB(rgb, v.tilecount, 16, 16, columns));
  // Without obstruction tiles, a sheet left from an earlier dump has to go, because Build would
  // pick it up from the folder.
  if (v.obstilecount) WritePNG((dir / "obstruction.png").string(), SheetFromMasks(v.obstiles, v.obstilecount, ocolumns));
  else fs::remove(dir / "obstruction.png", ec);
  WriteFileWhole((dir / "animations.txt").string(), std::vector<unsigned char>(text.begin(), text.end()));
  return 0;
}

int Info(int argc, char** argv) {
  if (argc != 1) return Usage();
  Loaded l(argv[0]);
  h3::VSP& v = *l.vsp;
  printf("%s: %d tiles, %d animations, %d obstruction tiles\n", argv[0], v.tilecount, v.animationcount, v.obstilecount);
  for (int i = 0; i < v.animationcount; i++) {
    const h3::VSPAnimation& a = v.animations[i];
    // The stored pause is one less than the step length: 4 means a step every 5 ticks. Zero is the
    // exception and means no stepping at all.
    std::string pace = a.pause ? "a step every " + std::to_string(a.pause + 1) + " ticks" : "never steps";
    printf("  animation %d: tiles %d-%d, %s, %s%s%s\n", i, a.first, a.last, pace.c_str(), KindName(a.kind).c_str(),
           a.label[0] ? ", " : "", a.label);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return RunTool("h3vsp", argc, argv, {{"build", Build}, {"dump", Dump}, {"info", Info}}, Usage);
}
