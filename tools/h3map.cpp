// h3map: imports Tiled maps (.tmx, .tmj) into the engine's map and tileset, checks that a
// game folder's maps find everything they name, and draws a map with the engine's renderer.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "compiler/HCCompiler.h"
#include "core/config.h"
#include "core/log.h"
#include "core/text.h"
#include "engine/chr.h"
#include "engine/globals.h"
#include "engine/map.h"
#include "engine/vsp.h"
#include "files/vfile.h"
#include "graphics/image.h"
#include "tools/authoring/common.h"
#include "tools/authoring/tiled.h"
#include "tools/authoring/tiledimport.h"

namespace fs = std::filesystem;
using namespace h3tools;

namespace {

// The handlers below check their own arguments and print this text for a form they do not know.
const char* const kUsage =
    "usage:\n"
    "  h3map import TILED.tmx|TILED.tmj OUT.map [--tileset OUT.vsp] [--gamerate N]\n"
    "                                 the map and its tileset (default: OUT with .vsp) from a\n"
    "                                 Tiled map; gamerate (ticks per second, for animations)\n"
    "                                 defaults to the halda.cfg beside OUT.map, else 100\n"
    "  h3map check [GAMEFOLDER]       every map's tileset, sprites, music and script functions\n"
    "                                 exist; each missing one as \"file: what is missing\"\n"
    "  h3map render MAP OUT.png [-C GAMEFOLDER]\n"
    "                                 the whole map drawn by the engine (names in the map are\n"
    "                                 found from GAMEFOLDER, default the map's folder)\n";

// Exit status 2 marks a wrong command line, apart from the 1 that Check returns when it found
// problems.
int Usage() {
  fputs(kUsage, stderr);
  return 2;
}

// The cast to unsigned char is needed because tolower is undefined for negative values, which a
// plain char above 127 can have. Checker uses the result as a lookup key, so names match whatever
// their case.
std::string Lower(std::string s) {
  for (char& c : s) c = (char)tolower((unsigned char)c);
  return s;
}

// ---------------------------------------------------------------------------------------
// import

int GamerateBeside(const std::string& map_path) {
  // For a bare "town.map" the parent path is empty, so this is halda.cfg in the current folder.
  fs::path cfg = fs::path(map_path).parent_path() / "halda.cfg";
  if (!fs::exists(cfg)) return 100;
  h3::cfg_Init(cfg.string().c_str());
  int rate = h3::cfg_GetIntKeyValue("gamerate");
  // A rate of zero or below cannot time animations, so it gets the same default as a missing file.
  return rate > 0 ? rate : 100;
}

// Everything is parsed, converted and serialised in memory before the one write call at the end,
// so an input that fails to convert leaves existing output files as they were.
int Import(int argc, char** argv) {
  if (argc < 2) return Usage();
  ImportOptions o;
  std::string source = argv[0];
  o.map_path = argv[1];
  // Zero stands for "not given". It cannot clash with an option value, because the loop refuses
  // anything below 1.
  o.gamerate = 0;
  for (int i = 2; i < argc; i++) {
    if (!strcmp(argv[i], "--tileset") && i + 1 < argc) {
      o.tileset_path = argv[++i];
    } else if (!strcmp(argv[i], "--gamerate") && i + 1 < argc) {
      o.gamerate = atoi(argv[++i]);
      // atoi yields 0 for text that is not a number, so this test catches "--gamerate fast" as
      // well as "--gamerate 0".
      if (o.gamerate <= 0) Fail(std::string("--gamerate ") + argv[i] + ": must be a positive number of ticks per second");
    } else {
      return Usage();
    }
  }
  // halda.cfg is looked at only when the option was not given, so an explicit rate wins.
  if (!o.gamerate) o.gamerate = GamerateBeside(o.map_path);
  TiledMap tiled = ReadTiledMap(source);
  ImportResult r = ImportTiledMap(tiled, o);
  for (const std::string& w : r.warnings.lines) fprintf(stderr, "warning: %s\n", w.c_str());
  // The tileset path comes from the result and not from the options, where it stays unset without
  // --tileset.
  WriteFilesWhole({{r.tileset_path, h3::WriteVSP(r.vsp)}, {o.map_path, h3::WriteMAP(r.map)}});
  printf("%s\n", r.summary.c_str());
  return 0;
}

// ---------------------------------------------------------------------------------------
// check

struct Checker {
  // Lines in the order they were found. Check prints them at the end, and an empty list means
  // success.
  std::vector<std::string> problems;
  // Lowercase names of the functions in system.hc, which each map may call besides its own.
  std::set<std::string> system_functions;
  // Stays false when system.hc is absent or does not compile. Map then skips its function checks,
  // since otherwise names defined there would be reported as missing.
  bool functions_known = false;
  // Shared by all maps under lowercase keys: a tileset used by five maps is loaded once, yet each
  // of the five still reports its message.
  std::map<std::string, std::string> loaded;  // file -> "" when it loads, else the message

  void Problem(const std::string& line) { problems.push_back(line); }
  // A compiler message carries its file and line first ("town.hc(3): ..."), mostly.
  void CompileProblem(const std::string& file, const char* message) {
    // For file "town.hc", the message "town.hc(3): ..." starts with those 7 characters and is kept
    // as it is. A message without them gets "town.hc: " put in front, so the file is named just
    // once.
    std::string m = message;
    Problem(m.compare(0, file.size(), file) == 0 ? m : file + ": " + m);
  }

  // Loads a tileset or sprite with the engine's loader; "" when it loads.
  template <class T>
  std::string Load(const std::string& file) {
    auto it = loaded.find(Lower(file));
    if (it != loaded.end()) return it->second;
    std::string message;
    QuietStderr quiet;
    try {
      // The object is built only to see whether its constructor throws, and is destroyed at the
      // end of the try block.
      T thing(file.c_str());
    } catch (const h3::FatalError& e) {
      message = e.what();
    }
    // Failures are remembered too, so a broken file is not loaded again for the next map.
    return loaded[Lower(file)] = message;
  }

  // Must run before the first Map call, which copies system_functions and tests functions_known.
  void System(h3::HCCompiler& cc) {
    bool release = h3::cfg_KeyPresent("releasemode");
    if (!h3::VExist("system.hc")) {
      // Without release mode a missing script is a problem and makes the check fail. With it, a
      // note on stderr is enough and the exit status is unaffected.
      if (!release) Problem("system.hc: the game's script is missing");
      else fprintf(stderr, "h3map check: release mode without system.hc: script functions are not checked\n");
      return;
    }
    if (!cc.CompileAll()) {
      CompileProblem("system.hc", cc.errmsg);
      return;
    }
    // Stored in lowercase because Map looks names up in lowercase.
    for (int i = 0; i < cc.functions[0].size(); i++) system_functions.insert(Lower(cc.functions[0][i]->name()));
    functions_known = true;
  }

  void Map(h3::HCCompiler& cc, const std::string& file) {
    h3::MAPData m;
    try {
      // A map that cannot be read costs one problem line. Catching the error here lets the
      // remaining maps still be checked.
      EngineCall(file + ": ", [&] { h3::ReadMAP(file.c_str(), m); });
    } catch (const ToolError& e) {
      Problem(e.what());
      return;
    }
    if (m.tilesetfile.empty()) {
      Problem(file + ": names no tileset");
    } else if (!h3::VExist(m.tilesetfile.c_str())) {
      Problem(file + ": tileset " + m.tilesetfile + " is missing");
    } else {
      std::string msg = Load<h3::VSP>(m.tilesetfile);
      if (!msg.empty()) Problem(file + ": tileset " + m.tilesetfile + ": " + msg);
    }
    // Unlike the tileset, music is optional: an empty name is no problem.
    if (!m.music.empty() && !h3::VExist(m.music.c_str())) Problem(file + ": music " + m.music + " is missing");

    std::set<std::string> sprites;
    for (size_t e = 0; e < m.entities.size(); e++) {
      const std::string& chr = m.entities[e].chrfile;
      // insert().second is false for a name already seen in this map. If entities 0 and 3 use
      // "Hero.chr" and "hero.chr", the sprite is checked once and a problem names entity 0. Empty
      // names are likewise reported once.
      if (!sprites.insert(Lower(chr)).second) continue;
      std::string who = " (entity " + std::to_string(e) + ")";
      if (chr.empty()) Problem(file + ": entity " + std::to_string(e) + " names no sprite");
      else if (!h3::VExist(chr.c_str())) Problem(file + ": sprite " + chr + who + " is missing");
      else {
        std::string msg = Load<h3::CHR>(chr);
        if (!msg.empty()) Problem(file + ": sprite " + chr + who + ": " + msg);
      }
    }

    if (!functions_known) return;
    // A fresh copy for each map, so a function in one map's script cannot satisfy a call in
    // another map.
    std::set<std::string> functions = system_functions;
    std::string name = h3::stripext(file.c_str());
    std::string script = name + ".hc";
    // A map without a script is fine in itself. The functions it names must then come from
    // system.hc.
    if (h3::VExist(script.c_str())) {
      std::vector<std::string> own;
      if (!cc.CheckMap(name.c_str(), &own)) {
        // Stops here, because without the script's function list its own functions would be
        // reported as missing too.
        CompileProblem(script, cc.errmsg);
        return;
      }
      for (const std::string& f : own) functions.insert(Lower(f));
    }
    std::set<std::string> reported;
    auto need = [&](const std::string& fn, const std::string& role) {
      // The order of the tests matters: the name enters reported only when it is neither empty nor
      // known. A missing function used by several zones is thus listed once, with the role of its
      // first use.
      if (fn.empty() || functions.count(Lower(fn)) || !reported.insert(Lower(fn)).second) return;
      Problem(file + ": function " + fn + " (" + role + ") is missing");
    };
    need(m.startfunction, "start-up function");
    // The role reads: event of zone 2 "Gate", or just event of zone 2 when the zone has no name.
    for (size_t z = 0; z < m.zones.size(); z++)
      need(m.zones[z].event, "event of zone " + std::to_string(z) + (m.zones[z].name[0] ? std::string(" \"") + m.zones[z].name + "\"" : ""));
    for (size_t e = 0; e < m.entities.size(); e++)
      need(m.entities[e].script, "activation script of entity " + std::to_string(e));
  }
};

int Check(int argc, char** argv) {
  if (argc > 1) return Usage();
  // From here on, relative names, halda.cfg and the map listing refer to the game folder. Without
  // an argument the current folder is used.
  if (argc == 1 && chdir(argv[0]) != 0) Fail(std::string(argv[0]) + ": cannot enter the game folder");
  h3::cfg_Init("halda.cfg");
  // Mounting comes after the configuration is read and before System and Map, whose VExist calls
  // should see the mounted files. A gap in the numbering is allowed.
  for (const char* key : {"mount1", "mount2", "mount3"})
    if (h3::cfg_KeyPresent(key)) {
      EngineCall(std::string("halda.cfg: ") + key + " " + h3::cfg_GetKeyValue(key) + ": ",
                 [&] { h3::MountVFile(h3::cfg_GetKeyValue(key)); });
    }
  Checker c;
  h3::HCCompiler cc(true);
  c.System(cc);
  std::vector<std::string> maps;
  for (const h3::string& f : h3::listFilePattern("*.map")) maps.push_back(f.c_str());
  // Sorted so that the report does not depend on the order of the listing.
  std::sort(maps.begin(), maps.end());
  for (const std::string& m : maps) c.Map(cc, m);
  for (const std::string& p : c.problems) printf("%s\n", p.c_str());
  if (!c.problems.empty()) return 1;
  printf("h3map check: %zu map%s, nothing missing\n", maps.size(), maps.size() == 1 ? "" : "s");
  return 0;
}

// ---------------------------------------------------------------------------------------
// render

int Render(int argc, char** argv) {
  // Two arguments, or four with -C and its folder.
  if (argc != 2 && argc != 4) return Usage();
  // The output path is made absolute before the chdir below, or a relative one would end up in the
  // game folder.
  std::string map_path = argv[0], out = fs::absolute(argv[1]).string();
  std::string folder, name;
  if (argc == 4) {
    if (strcmp(argv[2], "-C")) return Usage();
    folder = argv[3];
    name = map_path;
  } else {
    // "game/town.map" splits into folder "game" and name "town.map". With -C the map name is not
    // split and is taken relative to the given folder.
    folder = fs::path(map_path).parent_path().string();
    name = fs::path(map_path).filename().string();
  }
  if (!folder.empty() && chdir(folder.c_str()) != 0) Fail(folder + ": cannot enter the game folder");
  h3::MAP* map = EngineCall(map_path + ": ", [&] { return new h3::MAP(name.c_str()); });
  // 2^26 is 67108864 pixels, or 256 MB at 4 bytes each. A map of 512x512 tiles (8192x8192 pixels)
  // just fits.
  constexpr int64_t kMaxPixels = int64_t(1) << 26;
  // The cast comes first so that the whole product is computed in 64 bits and cannot wrap past the
  // limit.
  if ((int64_t)map->w * 16 * map->h * 16 > kMaxPixels)
    Fail(map_path + ": the map is too large to draw as one picture (at most " + std::to_string(kMaxPixels) + " pixels)");
  h3::image dest(map->w * 16, map->h * 16);
  h3::screen = &dest;  // entities draw onto the screen
  // The view starts at the top left corner, in step with the render(0, 0) call.
  h3::xwin = h3::ywin = 0;
  EngineCall(map_path + ": ", [&] { map->render(0, 0, &dest); });
  Picture pic(dest.width, dest.height);
  for (int y = 0; y < dest.height; y++)
    for (int x = 0; x < dest.width; x++) {
      // Rows are pitch pixels apart, which need not equal the width. The pixel is 0xRRGGBB in its
      // low 24 bits: 0x123456 gives red 0x12, green 0x34 and blue 0x56.
      uint32_t c = static_cast<const uint32_t*>(dest.data)[(size_t)y * dest.pitch + x];
      uint8_t* p = pic.at(x, y);
      p[0] = (uint8_t)(c >> 16);
      p[1] = (uint8_t)(c >> 8);
      p[2] = (uint8_t)c;
      p[3] = 255;
    }
  // The global must not keep pointing at dest, a local that dies when this function returns.
  h3::screen = nullptr;
  delete map;
  WritePNG(out, pic);
  return 0;
}

}  // namespace

// Each handler finds the first argument after the command word in argv[0].
int main(int argc, char** argv) {
  return RunTool("h3map", argc, argv, {{"import", Import}, {"check", Check}, {"render", Render}}, Usage);
}
