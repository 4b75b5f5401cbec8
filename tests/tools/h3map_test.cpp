// The map tool from the command line: import refuses bad input with one line and leaves the
// outputs as they were, takes the gamerate beside its output; check lists every missing or
// damaged thing a game's maps name; render draws entities and finds names from the game folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "files/packwriter.h"
#include "support/fixtures.h"
#include "support/mapfiles.h"
#include "tools/authoring/common.h"
#include "tools/authoring_support.h"

using namespace h3test;

namespace {

// Drives the map tool as a separate process inside a scratch folder and judges it by exit status,
// printed text and the files left behind. Imports start from one small map text with two
// placeholders, which Map fills in to make either a good map or one with a chosen defect. The
// check and render tests instead build engine data in the test process and write it to disk for
// the tool to find. The last test runs no tool: it writes a map, reads it back and compares the
// bytes of a second write.
const char* kMap = R"(<?xml version="1.0"?>
<map version="1.8" orientation="orthogonal" width="3" height="2" tilewidth="16" tileheight="16" infinite="0">
 <tileset firstgid="1" name="s" tilewidth="16" tileheight="16" tilecount="4" columns="2">
  <image source="s.png"/>
  <tile id="1"><animation><frame tileid="2" duration="200"/><frame tileid="3" duration="200"/></animation></tile>
 </tileset>
 <layer name="ground" width="3" height="2"><data encoding="csv">1,2,1,1,1,LAST</data></layer>
 OBJECTS
</map>
)";

// The template has five ids before the placeholder, so "1" completes the 3x2 layer, "1,1" makes it
// 7 ids long and "9" puts an unknown id in cell (2, 1).
std::string Map(const std::string& last = "1", const std::string& objects = "") {
  std::string s = kMap;
  s.replace(s.find("LAST"), 4, last);
  s.replace(s.find("OBJECTS"), 7, objects);
  return s;
}

std::string Listing(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  // Directory order is unspecified, so names are sorted before they are compared.
  std::sort(names.begin(), names.end());
  std::string s;
  for (const std::string& n : names) s += n + " ";
  return s;
}

struct H3Map : testing::Test {
  ScratchDir dir;
  H3Map() {
    // dir is constructed before this body runs, so the scratch folder is ready when the sheet and
    // the game folder are made.
    h3tools::WritePNG("s.png", MakeSheet(0, 4, 2));
    std::filesystem::create_directories("game");
  }
};

TEST_F(H3Map, ImportRefusesBadInputInOneLineAndLeavesTheOutputsAlone) {
  WriteFile("game/m.map", "old map");
  WriteFile("game/m.vsp", "old tileset");
  // Cut short after 50 bytes, so it still begins like a PNG but holds no complete image.
  WriteFile("broken.png", ReadFile("s.png").substr(0, 50));
  std::string wrong_type = "<objectgroup name=\"o\"><object id=\"1\" type=\"zone\" x=\"0\" y=\"0\" width=\"16\" height=\"16\">"
                           "<properties><property name=\"chance\" type=\"float\" value=\"0.5\"/></properties></object></objectgroup>";
  // An empty message marks the case whose map is good and whose sheet is swapped for the broken
  // one.
  struct Case {
    std::string file, text, message;
  } cases[] = {
      {"m.tmx", Map(), ""},  // with the sheet damaged below
      {"m.tmx", "this is not XML", "m.tmx: not a well-formed XML file"},
      {"m.tmx", Map("1,1"), "m.tmx: layer \"ground\": its data holds 7 tiles, but its size 3x2 needs 6"},
      {"m.tmx", Map("9"), "m.tmx: layer \"ground\" cell (2, 1): tile id 9 belongs to no tileset"},
      {"m.tmx", Map("1", wrong_type), "m.tmx: object 1: property chance must be an int, not float"},
      {"m.tmj", "{\"width\": 3,", "m.tmj: not a well-formed JSON file"},
      {"m.tmj", "{\"width\": 1e999}", "m.tmj: not a well-formed JSON file"},  // a number beyond a double
      {"m.tmj", "{\"type\": \"map\", \"width\": 3, \"height\": 2, \"tilewidth\": 16, \"tileheight\": 16, \"infinite\": true}",
       "m.tmj: the map is infinite; switch Infinite off"},
  };
  for (const Case& c : cases) {
    WriteFile(c.file, c.text);
    std::string message = c.message;
    if (message.empty()) {
      std::filesystem::rename("s.png", "good.png");
      std::filesystem::copy_file("broken.png", "s.png");
      message = "s.png: not a readable PNG image";
    }
    ToolRun r = RunTool(H3_MAP_TOOL, "import " + c.file + " game/m.map");
    EXPECT_EQ(r.status, 1) << message;
    EXPECT_EQ(r.err.find(message), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(Listing("game"), "m.map m.vsp ");
    EXPECT_EQ(ReadFile("game/m.map"), "old map");
    // The good sheet goes back so that the next cases fail for their own defect and not for the
    // image.
    if (c.message.empty()) {
      std::filesystem::remove("s.png");
      std::filesystem::rename("good.png", "s.png");
    }
  }
}

TEST_F(H3Map, ImportTakesTheGamerateBesideItsOutputAndListsWarnings) {
  // An object without a type is skipped with a warning, and the import still succeeds.
  WriteFile("m.tmx", Map("1", "<objectgroup name=\"o\"><object id=\"1\" name=\"x\" x=\"0\" y=\"0\"/></objectgroup>"));
  ToolRun plain = RunTool(H3_MAP_TOOL, "import m.tmx game/m.map");
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(plain.out, "game/m.map: 3x2 cells, 1 layers (1,E,R), 7 tiles, 1 animations, 2 obstruction tiles, 0 zones, 0 entities\n");
  EXPECT_EQ(plain.err, "warning: m.tmx: object 1 \"x\" is neither a zone, an entity nor the start (type \"\"); skipped\n");
  // The frames last 200 ms, so 20 ticks mean a rate of 100 per second when no halda.cfg lies
  // beside the output. With gamerate 50 it is 200 * 50 / 1000 = 10.
  EXPECT_NE(RunTool(H3_VSP_TOOL, "info game/m.vsp").out.find("a step every 20 ticks"), std::string::npos);
  WriteFile("game/halda.cfg", "gamerate 50\n");
  ASSERT_EQ(RunTool(H3_MAP_TOOL, "import m.tmx game/m.map").status, 0);
  EXPECT_NE(RunTool(H3_VSP_TOOL, "info game/m.vsp").out.find("a step every 10 ticks"), std::string::npos);
  // Fails while game/t does not exist: the tool doesn't create the folder, and the same command
  // passes once the test has made it.
  ASSERT_EQ(RunTool(H3_MAP_TOOL, "import m.tmx game/m.map --tileset game/t/other.vsp --gamerate 200").status, 1);
  std::filesystem::create_directories("game/t");
  ASSERT_EQ(RunTool(H3_MAP_TOOL, "import m.tmx game/m.map --tileset game/t/other.vsp --gamerate 200").status, 0);
  // The option wins over the gamerate 50 in halda.cfg: 200 ms at 200 per second is 40 ticks.
  EXPECT_NE(RunTool(H3_VSP_TOOL, "info game/t/other.vsp").out.find("a step every 40 ticks"), std::string::npos);
  h3::MAPData m;
  h3tools::InitEngine32();
  h3::ReadMAP("game/m.map", m);
  // The stored name is relative to game, unlike the path given on the command line.
  EXPECT_EQ(m.tilesetfile, "t/other.vsp");
}

TEST_F(H3Map, CheckListsEveryMissingOrDamagedThingAMapNames) {
  std::filesystem::current_path("game");
  WriteTileset("tiles.vsp", MakeTileset(4));
  WriteSprite("hero.chr", MakeSprite());
  WriteFile("bad.chr", "CHR junk");
  // talk is defined only here, so entity 0 passes only if check looks in system.hc besides the
  // map's own script.
  WriteFile("system.hc", "void autoexec() {}\nvoid talk() {}\n");
  h3::MAPData town = MakeMap(4, 4);
  town.music = "town.s3m";
  town.startfunction = "town_start";
  town.zones.resize(2);
  snprintf(town.zones[1].name, sizeof town.zones[1].name, "door");
  snprintf(town.zones[1].event, sizeof town.zones[1].event, "open_door");
  for (const char* chr : {"hero.chr", "ghost.chr", "bad.chr", "hero.chr"}) town.entities.push_back(MakeEntity(1, 1, chr));
  town.entities[0].script = "talk";
  town.entities[1].script = "greet";
  // This name and the next differ only in case and stand for one function, so just entity 2 gets a
  // line for it.
  town.entities[2].script = "shout";
  town.entities[3].script = "Shout";
  WriteMapFile("town.map", town);
  WriteFile("town.hc", "void town_start() {}\nvoid greet() {}\n");
  // Neither cave.vsp nor cave.hc exists yet, which gives this map its two lines in the report.
  h3::MAPData cave = MakeMap(2, 2, "cave.vsp");
  cave.startfunction = "cave_start";
  WriteMapFile("cave.map", cave);
  WriteMapFile("shop.map", MakeMap(2, 2));
  WriteFile("shop.hc", "void shop_start() { nonsense }\n");
  // The length is given because the bytes contain zeros, at which a plain literal would end.
  WriteFile("broken.map", std::string("H3MAP\0\2\0\0\0", 10));

  ToolRun r = RunTool(H3_MAP_TOOL, "check");
  EXPECT_EQ(r.status, 1) << r.err;
  std::string want =
      "broken.map: MAP::MAP() - broken.map has no layers\n"
      "cave.map: tileset cave.vsp is missing\n"
      "cave.map: function cave_start (start-up function) is missing\n"
      "shop.hc(1): ";
  // The compiler's text after "shop.hc(1): " is left open, so the beginning and the end are
  // compared apart. The count of 9 lines, 4 before the town's 5, rules out extra ones in between.
  EXPECT_EQ(r.out.substr(0, want.size()), want) << r.out;
  std::string town_lines =
      "town.map: music town.s3m is missing\n"
      "town.map: sprite ghost.chr (entity 1) is missing\n"
      "town.map: sprite bad.chr (entity 2): CHR::CHR(), bad.chr is not a valid CHR file!\n"
      "town.map: function open_door (event of zone 1 \"door\") is missing\n"
      "town.map: function shout (activation script of entity 2) is missing\n";
  // Guards the subtraction below, which would wrap around on a shorter output.
  ASSERT_GE(r.out.size(), town_lines.size());
  EXPECT_EQ(r.out.substr(r.out.size() - town_lines.size()), town_lines) << r.out;
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 9) << r.out;

  // Everything found (the music in a mounted pack): nothing to report.
  h3::pack_Write("data.pak", {{"town.s3m", "music"}, {"ghost.chr", ReadFile("hero.chr")}});
  WriteFile("halda.cfg", "mount1 data.pak\n");
  WriteSprite("bad.chr", MakeSprite());
  WriteFile("town.hc", "void town_start() {}\nvoid greet() {}\nvoid open_door() {}\nvoid shout() {}\n");
  WriteFile("cave.hc", "void cave_start() {}\n");
  WriteTileset("cave.vsp", MakeTileset(1));
  WriteFile("shop.hc", "void shop_start() {}\n");
  std::filesystem::remove("broken.map");
  ToolRun ok = RunTool(H3_MAP_TOOL, "check");
  EXPECT_EQ(ok.status, 0) << ok.out;
  EXPECT_EQ(ok.out, "h3map check: 3 maps, nothing missing\n");
  std::filesystem::current_path("..");
  // Naming the folder as an argument must give the same report as running inside it.
  EXPECT_EQ(RunTool(H3_MAP_TOOL, "check game").out, ok.out);
}

TEST_F(H3Map, RenderDrawsTheEntitiesAndFindsNamesFromTheGameFolder) {
  std::filesystem::create_directories("game/maps");
  WriteTileset("game/maps/tiles.vsp", MakeTileset(3));
  WriteSprite("game/hero.chr", MakeSprite());
  h3::MAPData m = MakeMap(3, 2, "maps/tiles.vsp");
  m.layers[0].tiles = {1, 2, 1, 2, 1, 2};
  m.entities.push_back(MakeEntity(2, 1, "hero.chr"));
  WriteMapFile("game/maps/town.map", m);
  // -C applies to the map and the names in it, while out.png still lands in the folder the tool
  // was started from.
  ToolRun r = RunTool(H3_MAP_TOOL, "render maps/town.map out.png -C game");
  ASSERT_EQ(r.status, 0) << r.err;
  h3tools::Picture p = h3tools::ReadPNG("out.png");
  ASSERT_EQ(p.w, 48);
  ASSERT_EQ(p.h, 32);
  for (auto [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {20, 5}, {47, 31}, {32, 16}, {40, 20}}) {
    // The entity covers cell (2, 1), pixels from (32, 16) on; elsewhere tiles 1 and 2 alternate
    // along the cells. Pixel (20, 5) lies in cell 1, so it shows tile 1 + 1 % 2 = 2 at (4, 5).
    RGB want = x >= 32 && y >= 16 ? SpriteRGB(0, x - 32, y - 16) : TileRGB(1 + (y / 16 * 3 + x / 16) % 2, x % 16, y % 16);
    const uint8_t* got = p.at(x, y);
    EXPECT_EQ(std::vector<int>({got[0], got[1], got[2]}), std::vector<int>({want.r, want.g, want.b})) << x << "," << y;
  }
  // Without -C names are found from the map's own folder, where maps/tiles.vsp is not.
  ToolRun lost = RunTool(H3_MAP_TOOL, "render game/maps/town.map lost.png");
  EXPECT_EQ(lost.status, 1);
  EXPECT_EQ(lost.err, "game/maps/town.map: VSP::VSP() - couldn't find VSP file maps/tiles.vsp\n");
  EXPECT_FALSE(FileExists("lost.png"));
}

}  // namespace

namespace {

// The tools read maps through ReadMAP: whatever WriteMAP wrote comes back, field for field.
TEST(ReadMAP, GivesBackWhatTheWriterWrote) {
  ScratchDir dir;
  h3::MAPData m = MakeMap(5, 3);
  m.name = "round trip";
  m.music = "m.s3m";
  m.startfunction = "go";
  m.startx = 4, m.starty = 2;
  // Differs in size from the 5x3 first layer, so each layer's own size has to survive.
  m.layers.push_back(MakeLayer(7, 2, 3));
  snprintf(m.layers[1].name, sizeof m.layers[1].name, "second");
  m.layers[1].parallaxx = 0.25;
  m.layers[1].lucent = 40;
  m.obstructions[7] = 2;
  m.zonemap[3] = 1;
  m.zones.resize(2);
  snprintf(m.zones[1].event, sizeof m.zones[1].event, "ev");
  m.zones[1].chance = 9, m.zones[1].spare = 8, m.zones[1].adjacent = 1;
  h3::MAPEntityData e = MakeEntity(1, 2, "a.chr");
  e.face = 0, e.movecode = 2, e.x2 = 4, e.y2 = 2, e.wanderdelay = 300, e.movescript = "L1", e.description = "d", e.script = "s";
  m.entities = {e, MakeEntity(3, 0, "b.chr")};
  m.code = {1, 2, 3, 4, 5};
  WriteMapFile("m.map", m);
  h3::MAPData back;
  h3::ReadMAP("m.map", back);
  // A second write covers all that the writer stores. The checks below read two fields directly,
  // since a value the writer dropped would be absent from both files.
  EXPECT_EQ(Bytes(h3::WriteMAP(back)), ReadFile("m.map"));
  EXPECT_STREQ(back.layers[1].name, "second");
  EXPECT_EQ(back.entities[0].face, 0);
}

}  // namespace
