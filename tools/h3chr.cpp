// h3chr: builds a character sprite from a PNG sheet of frames, its hot box, idle frames and
// walking strands (checked by the sprite loader itself); dumps one back; info.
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
#include "engine/chr.h"
#include "graphics/image.h"
#include "tools/authoring/common.h"
#include "tools/authoring/sheets.h"

namespace fs = std::filesystem;
using namespace h3tools;

namespace {

// Each command turns its argument list into an exit code, and RunTool is given the table of them.
// Build gathers settings into one Request, from a description, the command line or both, and a
// later setting overwrites an earlier one. It then cuts the sheet into frames, encodes the sprite,
// has the engine load the bytes back, checks frame numbers against the frame count, and writes the
// output last. Dump and Info go the other way, through Load. Dump writes the words that Setting
// parses, so its folder can be handed to Build again.
const char* const kUsage =
    "usage:\n"
    "  h3chr build OUT.chr SHEET.png|FOLDER [options]\n"
    "      SHEET.png: frames of one size row by row; FOLDER: a dump (frames.png, sprite.txt)\n"
    "      --desc FILE              the settings below as lines: \"frame WxH\", \"frames N\",\n"
    "                               \"hot X Y W H\", \"idle DIR N\", \"walk DIR STRAND\", \"bpp B\",\n"
    "                               \"transparent RRGGBB\"\n"
    "      --frame WxH              frame size (needed, from here or the description)\n"
    "      --frames N               take only the first N frames of the sheet\n"
    "      --hot X,Y,W,H            the hot box (default: the whole frame)\n"
    "      --idle N | --idle DIR=N  idle frame of every facing, or of one (DIR: down, up,\n"
    "                               left, right)\n"
    "      --walk DIR=STRAND        walking animation of a direction (down, up, left, right,\n"
    "                               5-8) in the F/W language: F2W10F3W10 ...\n"
    "      --bpp 24|32              pixel size in the file (default 24)\n"
    "      --transparent RRGGBB     a sheet colour to make transparent (besides transparent pixels)\n"
    "  h3chr dump IN.chr FOLDER     writes frames.png and sprite.txt\n"
    "  h3chr info IN.chr            sizes, hot box, idle frames and strands\n";

// In file order, as the settings name them.
const char* const kDirs[8] = {"down", "up", "left", "right", "5", "6", "7", "8"};
// The CHR's direction numbers of the file order.
constexpr int kDirNumber[8] = {2, 1, 3, 4, 5, 6, 7, 8};

// Commands return this when the arguments have the wrong shape; a bad value goes to Fail, which
// names it.
int Usage() {
  fputs(kUsage, stderr);
  return 2;
}

// The whole text must be used up, so "12x" is refused. Empty text needs its own test, because
// strtol gives 0 for it and leaves end at the terminator.
int Number(const std::string& text, const std::string& where) {
  char* end;
  long v = strtol(text.c_str(), &end, 10);
  if (text.empty() || *end || v < INT32_MIN || v > INT32_MAX) Fail(where + ": " + text + " is not a whole number");
  return (int)v;
}

// Returns the index in file order, not the engine's number, which kDirNumber gives. A count of 4
// admits only the facings that have an idle frame. Fail must not return, as nothing follows it
// here.
int Dir(const std::string& name, const std::string& where, int count) {
  for (int d = 0; d < count; d++)
    if (name == kDirs[d]) return d;
  Fail(where + ": unknown direction " + name + (count == 4 ? " (down, up, left, right)" : " (down, up, left, right, 5-8)"));
}

// A separator at the very end adds no empty piece, so "16x" gives one piece and fails the caller's
// count. "x32" gives an empty first piece, which Number refuses.
std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::stringstream ss(s);
  for (std::string part; std::getline(ss, part, sep);) out.push_back(part);
  return out;
}

struct Request {
  std::string sheet;
  // A width of 0 means no size was given, which Build refuses. Negative frames means the whole
  // sheet.
  int framew = 0, frameh = 0, frames = -1;
  bool hot_given = false;
  int hot[4] = {};
  int idle[4] = {};  // file order
  std::string strands[8];
  int bpp = 24;
  // A flag is needed because an all-zero key is a real colour, black.
  bool key_given = false;
  uint8_t key[3] = {};
  std::string strand_source[8], idle_source[4];  // where each came from, for the messages
};

void FrameSize(const std::string& v, Request& s, const std::string& where) {
  std::vector<std::string> wh = Split(v, 'x');
  if (wh.size() != 2) Fail(where + ": a frame size is WxH, such as 16x32");
  s.framew = Number(wh[0], where);
  s.frameh = Number(wh[1], where);
  // Refusing 0 also keeps framew usable as Build's sign that a size was given.
  if (s.framew <= 0 || s.frameh <= 0 || s.framew > 4096 || s.frameh > 4096) Fail(where + ": frame size " + v + " is out of range");
}

void Colour(const std::string& v, Request& s, const std::string& where) {
  // Checked before std::stoi, which would accept signs or stop early at a bad digit. "ff8000"
  // becomes 255, 128, 0.
  if (v.size() != 6 || v.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
    Fail(where + ": a colour is RRGGBB in hexadecimal, such as ff00ff");
  for (int i = 0; i < 3; i++) s.key[i] = (uint8_t)std::stoi(v.substr(2 * i, 2), nullptr, 16);
  s.key_given = true;
}

// The command line's form. Order matters: "3" then "up=5" leaves up at 5 and the rest at 3, while
// the reverse gives 3 to all four. The range is checked in Build, once the frame count is known.
void Idle(const std::string& v, Request& s, const std::string& where) {
  size_t eq = v.find('=');
  if (eq == std::string::npos) {
    int n = Number(v, where);
    for (int d = 0; d < 4; d++) {
      s.idle[d] = n;
      s.idle_source[d] = where;
    }
  } else {
    int d = Dir(v.substr(0, eq), where, 4);
    s.idle[d] = Number(v.substr(eq + 1), where);
    s.idle_source[d] = where;
  }
}

// A key with nothing after it leaves the word empty, and the parsers called here refuse that.
void Setting(const std::string& key, std::istringstream& words, Request& s, const std::string& where) {
  std::string a, b;
  if (key == "frame") {
    words >> a;
    FrameSize(a, s, where);
  } else if (key == "frames") {
    words >> a;
    s.frames = Number(a, where);
  } else if (key == "hot") {
    for (int& h : s.hot) {
      words >> a;
      h = Number(a, where);
    }
    s.hot_given = true;
  } else if (key == "idle") {
    words >> a >> b;
    int d = Dir(a, where, 4);
    s.idle[d] = Number(b, where);
    s.idle_source[d] = where;
  } else if (key == "walk") {
    words >> a;
    int d = Dir(a, where, 8);
    // A strand takes the rest of the line, inner spaces included; std::ws drops only the gap
    // before it.
    std::getline(words >> std::ws, b);
    s.strands[d] = b;
    s.strand_source[d] = where;
  } else if (key == "bpp") {
    words >> a;
    s.bpp = Number(a, where);
  } else if (key == "transparent") {
    words >> a;
    Colour(a, s, where);
  } else {
    Fail(where + ": unknown setting " + key + " (frame, frames, hot, idle, walk, bpp, transparent)");
  }
}

void ReadDesc(const std::string& path, Request& s) {
  std::vector<unsigned char> bytes = ReadWholeFile(path);
  std::istringstream in(std::string(bytes.begin(), bytes.end()));
  std::string line;
  for (int n = 1; std::getline(in, line); n++) {
    // Files with CRLF line ends leave a carriage return here, which would otherwise become part of
    // a walk strand.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::string key;
    // Blank lines and comments are skipped but still counted, so the number in a message matches
    // the file.
    if (!(words >> key) || key[0] == '#') continue;
    Setting(key, words, s, path + ":" + std::to_string(n));
  }
}

int Build(int argc, char** argv) {
  if (argc < 2) return Usage();
  std::string out = argv[0];
  Request s;
  if (fs::is_directory(argv[1])) {
    s.sheet = (fs::path(argv[1]) / "frames.png").string();
    // Read before the options, so the command line can override what the dump says.
    ReadDesc((fs::path(argv[1]) / "sprite.txt").string(), s);
  } else {
    s.sheet = argv[1];
  }
  for (int i = 2; i < argc; i++) {
    std::string opt = argv[i];
    // Every option takes a value, so a last one standing alone gets the usage text.
    if (i + 1 >= argc) return Usage();
    std::string v = argv[++i];
    std::string where = opt + " " + v;
    if (opt == "--desc") {
      // Applied at its place among the options: those before it can be overwritten by the file,
      // those after it overwrite the file.
      ReadDesc(v, s);
    } else if (opt == "--frame") {
      FrameSize(v, s, where);
    } else if (opt == "--frames") {
      s.frames = Number(v, where);
    } else if (opt == "--hot") {
      std::vector<std::string> f = Split(v, ',');
      if (f.size() != 4) Fail(where + ": a hot box is X,Y,W,H");
      for (int k = 0; k < 4; k++) s.hot[k] = Number(f[k], where);
      s.hot_given = true;
    } else if (opt == "--idle") {
      Idle(v, s, where);
    } else if (opt == "--walk") {
      size_t eq = v.find('=');
      if (eq == std::string::npos) Fail(where + ": give DIR=STRAND, such as down=F0W10F1W10");
      int d = Dir(v.substr(0, eq), where, 8);
      s.strands[d] = v.substr(eq + 1);
      s.strand_source[d] = where;
    } else if (opt == "--bpp") {
      s.bpp = Number(v, where);
    } else if (opt == "--transparent") {
      Colour(v, s, where);
    } else {
      return Usage();
    }
  }
  if (!s.framew) Fail(out + ": the frame size is missing (--frame WxH)");
  if (s.bpp != 24 && s.bpp != 32) Fail(out + ": frames are 24 or 32 bits per pixel, not " + std::to_string(s.bpp));

  Picture sheet = ReadPNG(s.sheet);
  // Matching pixels get alpha 0, so from here on they count as transparent like those the sheet
  // already had. The match is exact, with no tolerance for near colours.
  if (s.key_given)
    for (size_t i = 0; i < sheet.px.size(); i += 4)
      if (sheet.px[i] == s.key[0] && sheet.px[i + 1] == s.key[1] && sheet.px[i + 2] == s.key[2]) sheet.px[i + 3] = 0;
  Grid grid = SheetGrid(sheet, s.framew, s.frameh, s.sheet);
  int count = grid.cells();
  if (s.frames >= 0) {
    if (s.frames > count) Fail(s.sheet + ": " + std::to_string(s.frames) + " frames asked for, the sheet holds " + std::to_string(count));
    // A count of 0 passes here but not the idle check below, since no idle frame is less than 0
    // frames.
    count = s.frames;
  }
  h3::CHRData chr;
  chr.bpp = s.bpp;
  chr.framew = s.framew;
  chr.frameh = s.frameh;
  chr.framecount = count;
  if (s.hot_given) {
    chr.hotx = s.hot[0];
    chr.hoty = s.hot[1];
    chr.hotw = s.hot[2];
    chr.hoth = s.hot[3];
  } else {
    chr.hotw = s.framew;
    chr.hoth = s.frameh;
  }
  std::copy(s.idle, s.idle + 4, chr.idle);
  for (int d = 0; d < 8; d++) chr.strands[d] = s.strands[d];
  std::vector<unsigned char> rgb;
  PixelNotes notes;
  // Frames are read row by row and appended one after another. With 8 columns of 16x32 frames,
  // frame 10 is column 2, row 1, so it starts at 32,32.
  for (int f = 0; f < count; f++)
    AppendRGB(sheet, f % grid.columns * s.framew, f / grid.columns * s.frameh, s.framew, s.frameh, rgb, &notes);
  if (s.bpp == 24) {
    chr.pixels = std::move(rgb);
  } else {
    // At 32 bits the bytes go blue, green, red and a zero: 255, 128, 0 is stored as 0, 128, 255,
    // 0.
    for (size_t i = 0; i < rgb.size(); i += 3) chr.pixels.insert(chr.pixels.end(), {rgb[i + 2], rgb[i + 1], rgb[i], 0});
  }
  Warnings warnings;
  Note(notes, s.sheet, warnings);

  std::vector<unsigned char> bytes = h3::WriteCHR(chr);
  // The loader's own rules and messages decide what is a sound sprite, the strands above
  // all: each strand is tried alone first, so the message names where the bad one came from.
  for (int d = 0; d < 8; d++) {
    if (chr.strands[d].empty()) continue;
    h3::CHRData one = chr;
    // With the other strands cleared, a strand error can only come from direction d.
    for (int k = 0; k < 8; k++)
      if (k != d) one.strands[k].clear();
    TempFile temp(h3::WriteCHR(one));
    EngineCall(s.strand_source[d] + ": ", [&] { h3::CHR check(temp.path()); });
  }
  // Kept after the load because the strand check below needs the frame numbers the loader worked
  // out from the text.
  std::unique_ptr<h3::CHR> loaded;
  {
    TempFile temp(bytes);
    EngineCall(out + ": ", [&] { loaded.reset(new h3::CHR(temp.path())); });
  }
  // The loader takes any frame numbers; drawing one the sprite lacks ends the game.
  for (int d = 0; d < 4; d++)
    if (chr.idle[d] < 0 || chr.idle[d] >= count)
      Fail((s.idle_source[d].empty() ? out : s.idle_source[d]) + ": idle frame " + std::to_string(chr.idle[d]) +
           " (facing " + kDirs[d] + ") is not one of the " + std::to_string(count) + " frames");
  // The loaded strands are indexed by the engine's direction, the Request by file order: down is 0
  // here and 2 there.
  for (int d = 0; d < 8; d++)
    for (int f : loaded->strand[kDirNumber[d]])
      if (f < 0 || f >= count)
        Fail(s.strand_source[d] + ": walk " + kDirs[d] + " shows frame " + std::to_string(f) +
             ", which is not one of the " + std::to_string(count) + " frames");
  for (const std::string& w : warnings.lines) fprintf(stderr, "warning: %s\n", w.c_str());
  // Written after every check, so a refused build leaves an existing output as it was.
  WriteFileWhole(out, bytes);
  printf("%s: %d frames of %dx%d, %d bpp\n", out.c_str(), count, s.framew, s.frameh, s.bpp);
  return 0;
}

// The sprite as the loader sees it, at 32 bits per pixel (so its pixels read back exactly).
std::unique_ptr<h3::CHR> Load(const std::string& path) {
  // The path is put before the engine's message, and the caller owns the sprite.
  return EngineCall(path + ": ", [&] { return std::unique_ptr<h3::CHR>(new h3::CHR(path.c_str())); });
}

int Dump(int argc, char** argv) {
  if (argc != 2) return Usage();
  std::string in = argv[0];
  fs::path dir = argv[1];
  std::unique_ptr<h3::CHR> c = Load(in);
  std::vector<unsigned char> rgb;
  const uint32_t* px = static_cast<const uint32_t*>(c->frames->data);
  for (int y = 0; y < c->frameh * c->framecount; y++)
    for (int x = 0; x < c->framew; x++) {
      // The frames lie stacked in one tall image. Rows are pitch pixels apart, which need not
      // equal the frame width.
      uint32_t v = px[(size_t)y * c->frames->pitch + x];
      rgb.insert(rgb.end(), {(unsigned char)(v >> 16), (unsigned char)(v >> 8), (unsigned char)v});
    }
  // At most 8 frames to a row, and at least one column so that the division below works for a
  // sprite with no frames.
  int columns = std::max(1, std::min(8, c->framecount));
  // Rounds up to full rows: 10 frames in 8 columns need 2 rows, 16 cells. The frames line is then
  // written, or Build would take the 6 spare cells as frames too. Exactly 8 frames fill their row
  // and need no line.
  int cells = std::max(1, (c->framecount + columns - 1) / columns) * columns;
  std::ostringstream d;
  d << "# " << in << ": h3chr build OUT.chr " << dir.string() << " makes it again\n";
  d << "frame " << c->framew << "x" << c->frameh << "\n";
  if (c->framecount != cells) d << "frames " << c->framecount << "\n";
  d << "hot " << c->hotx << " " << c->hoty << " " << c->hotw << " " << c->hoth << "\n";
  for (int k = 0; k < 4; k++) d << "idle " << kDirs[k] << " " << c->idleframe[kDirNumber[k]] << "\n";
  for (int k = 0; k < 8; k++)
    if (!c->strandtext[kDirNumber[k]].empty()) d << "walk " << kDirs[k] << " " << c->strandtext[kDirNumber[k]] << "\n";
  // Left out at 24, which Build assumes anyway.
  if (c->bpp != 24) d << "bpp " << c->bpp << "\n";
  std::error_code ec;
  // With an error_code a failure does not throw here, and a folder that already exists is no
  // error.
  fs::create_directories(dir, ec);
  std::string text = d.str();
  // The column count must be the one used for cells above, or the frames line would not fit the
  // sheet.
  WritePNG((dir / "frames.png").string(), SheetFromRGB(rgb, c->framecount, c->framew, c->frameh, columns));
  WriteFileWhole((dir / "sprite.txt").string(), std::vector<unsigned char>(text.begin(), text.end()));
  return 0;
}

int Info(int argc, char** argv) {
  if (argc != 1) return Usage();
  std::unique_ptr<h3::CHR> c = Load(argv[0]);
  printf("%s: %d frames of %dx%d, %d bpp, hot box %d,%d %dx%d\n", argv[0], c->framecount, c->framew, c->frameh, c->bpp,
         c->hotx, c->hoty, c->hotw, c->hoth);
  // The four facings are always listed, with their idle frame; directions 5 to 8 have none, so
  // they appear only if they have a strand.
  for (int k = 0; k < 8; k++) {
    int dir = kDirNumber[k];
    if (k < 4) printf("  %-5s idle %d", kDirs[k], c->idleframe[dir]);
    else if (c->strandtext[dir].empty()) continue;
    else printf("  %-5s", kDirs[k]);
    if (!c->strandtext[dir].empty()) printf(", walk %s (%d ticks)", c->strandtext[dir].c_str(), c->strandlength[dir]);
    printf("\n");
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return RunTool("h3chr", argc, argv, {{"build", Build}, {"dump", Dump}, {"info", Info}}, Usage);
}
