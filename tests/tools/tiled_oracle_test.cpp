// Imported Tiled maps against the editor's own renderer: tmxrasterizer's picture of each map
// (object layers hidden) must equal the engine's drawing of the imported map, whole through
// h3map render and at several camera positions through the program, exactly at 32 bits per
// pixel and after reducing the reference to 5-6-5 at 16.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/fixtures.h"
#include "tools/authoring/common.h"
#include "tools/authoring_support.h"

using namespace h3test;
using h3tools::Picture;

namespace {

// ---------------------------------------------------------------------------------------
// The maps

// Cell ids of a layer: f(x, y) for each cell.
template <class F>
std::vector<uint32_t> Cells(int w, int h, F f) {
  std::vector<uint32_t> g;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) g.push_back(f(x, y));
  return g;
}

constexpr uint32_t H = 0x80000000u, V = 0x40000000u, D = 0x20000000u;
const uint32_t kFlips[8] = {0, H, V, D, H | V, H | D, V | D, H | V | D};

// Two tilesets of 16x16 tiles (one inline with margin and spacing, one external .tsx with
// transparent pixels and an animated tile whose first frame is another tile), a CSV ground,
// a base64 layer of flipped tiles, a zlib layer over it, and an object layer.
void WriteLayersMap() {
  h3tools::WritePNG("ground.png", MakeSheet(0, 8, 4, 16, {}, 1, 2));
  h3tools::WritePNG("props.png", MakeSheet(1, 8, 4, 16, {0, 1, 2, 3, 4, 5, 6, 7}));
  WriteFile("props.tsx", R"(<?xml version="1.0" encoding="UTF-8"?>
<tileset version="1.8" tiledversion="1.8.2" name="props" tilewidth="16" tileheight="16" tilecount="8" columns="4">
 <image source="props.png" width="64" height="32"/>
 <tile id="6">
  <animation>
   <frame tileid="7" duration="500"/>
   <frame tileid="6" duration="500"/>
  </animation>
 </tile>
</tileset>
)");
  int w = 30, h = 20;
  auto ground = Cells(w, h, [](int x, int y) { return 1 + (uint32_t)(x * 3 + y * 5) % 8; });
  auto deco = Cells(w, h, [](int x, int y) -> uint32_t {
    if ((x + 2 * y) % 3) return 0;
    return (9 + (uint32_t)(x + y) % 6) | kFlips[(x * 7 + y * 3) % 8];
  });
  auto top = Cells(w, h, [](int x, int y) -> uint32_t {
    if ((x * y) % 7 != 1) return 0;
    return (x % 3 == 0 ? 15u : 14u) | kFlips[(x + y) % 8];  // 15: the animated tile
  });
  WriteFile("layers.tmx", R"(<?xml version="1.0" encoding="UTF-8"?>
<map version="1.8" tiledversion="1.8.2" orientation="orthogonal" renderorder="right-down" width="30" height="20" tilewidth="16" tileheight="16" infinite="0" nextlayerid="5" nextobjectid="3">
 <properties>
  <property name="startfunction" value="start"/>
 </properties>
 <tileset firstgid="1" name="ground" tilewidth="16" tileheight="16" spacing="2" margin="1" tilecount="8" columns="4">
  <image source="ground.png" width="72" height="38"/>
 </tileset>
 <tileset firstgid="9" source="props.tsx"/>
 <layer id="1" name="ground" width="30" height="20">
  )" + TmxData(ground, Encoding::csv) + R"(
 </layer>
 <layer id="2" name="deco" width="30" height="20">
  )" + TmxData(deco, Encoding::base64) + R"(
 </layer>
 <objectgroup id="4" name="objects">
  <object id="1" name="gate" type="zone" x="32" y="48" width="64" height="32"/>
  <object id="2" type="start" x="100" y="40"><point/></object>
 </objectgroup>
 <layer id="3" name="top" width="30" height="20">
  )" + TmxData(top, Encoding::zlib) + R"(
 </layer>
</map>
)");
}

// 32x32 tiles (each cut into four cells): an external JSON tileset with an animation and
// transparent pixels, an inline second tileset, gzip and XML-element layer data, flips.
void WriteBigMap() {
  h3tools::WritePNG("big.png", MakeSheet(2, 6, 3, 32, {3, 4, 5}));
  h3tools::WritePNG("more.png", MakeSheet(0, 4, 2, 32, {1, 3}));
  WriteFile("big.tsj", R"({ "type": "tileset", "version": "1.8", "tiledversion": "1.8.2", "name": "big",
  "tilewidth": 32, "tileheight": 32, "tilecount": 6, "columns": 3, "margin": 0, "spacing": 0,
  "image": "big.png", "imagewidth": 96, "imageheight": 64,
  "tiles": [ { "id": 2, "animation": [ { "tileid": 4, "duration": 300 }, { "tileid": 5, "duration": 300 } ] } ] }
)");
  int w = 15, h = 10;
  auto floor = Cells(w, h, [](int x, int y) { return (x + 2 * y) % 3 == 2 ? 7u : 1 + (uint32_t)(x + 2 * y) % 3; });
  auto things = Cells(w, h, [](int x, int y) -> uint32_t {
    if ((x + y) % 2) return 0;
    uint32_t gid = (x + y) % 4 == 0 ? 4 + (uint32_t)(x % 2) : 7 + (uint32_t)(y % 4);  // big 3-4, more 0-3
    if (x % 5 == 4) gid = 3;                                                      // the animated tile
    return gid | kFlips[(x * 3 + y) % 8];
  });
  WriteFile("big.tmx", R"(<?xml version="1.0" encoding="UTF-8"?>
<map version="1.8" tiledversion="1.8.2" orientation="orthogonal" renderorder="right-down" width="15" height="10" tilewidth="32" tileheight="32" infinite="0" nextlayerid="3" nextobjectid="1">
 <properties>
  <property name="startfunction" value="start"/>
 </properties>
 <tileset firstgid="1" source="big.tsj"/>
 <tileset firstgid="7" name="more" tilewidth="32" tileheight="32" tilecount="4" columns="2">
  <image source="more.png" width="64" height="64"/>
 </tileset>
 <layer id="1" name="floor" width="15" height="10">
  )" + TmxData(floor, Encoding::gzip) + R"(
 </layer>
 <layer id="2" name="things" width="15" height="10">
  )" + TmxData(things, Encoding::xml) + R"(
 </layer>
</map>
)");
}

// A JSON map: an inline tileset and an external .tsx, zstd and plain-array layer data, and
// a group whose layer comes between them.
void WriteJsonMap() {
  h3tools::WritePNG("a.png", MakeSheet(0, 6, 3, 16));
  h3tools::WritePNG("b.png", MakeSheet(1, 4, 4, 16, {0, 1, 2, 3}));
  WriteFile("b.tsx", R"(<?xml version="1.0" encoding="UTF-8"?>
<tileset version="1.8" tiledversion="1.8.2" name="b" tilewidth="16" tileheight="16" tilecount="4" columns="4">
 <image source="b.png" width="64" height="16"/>
</tileset>
)");
  int w = 24, h = 16;
  auto base = Cells(w, h, [](int x, int y) { return 1 + (uint32_t)(x * y + x) % 6; });
  auto mid = Cells(w, h, [](int x, int y) -> uint32_t { return (x + y) % 4 ? 0 : 7 + (uint32_t)x % 4; });
  auto over = Cells(w, h, [](int x, int y) -> uint32_t { return (x * 2 + y) % 5 ? 0 : (7 + (uint32_t)y % 4) | kFlips[(x + 3 * y) % 8]; });
  WriteFile("json.tmj", R"({ "type": "map", "version": "1.8", "tiledversion": "1.8.2", "orientation": "orthogonal",
  "renderorder": "right-down", "width": 24, "height": 16, "tilewidth": 16, "tileheight": 16, "infinite": false,
  "nextlayerid": 5, "nextobjectid": 2,
  "properties": [ { "name": "startfunction", "type": "string", "value": "start" } ],
  "tilesets": [
    { "firstgid": 1, "name": "a", "tilewidth": 16, "tileheight": 16, "tilecount": 6, "columns": 3, "margin": 0,
      "spacing": 0, "image": "a.png", "imagewidth": 48, "imageheight": 32 },
    { "firstgid": 7, "source": "b.tsx" } ],
  "layers": [
    { "type": "tilelayer", "id": 1, "name": "base", "width": 24, "height": 16, "x": 0, "y": 0, "opacity": 1,
      "visible": true, )" + TmjData(base, Encoding::zstd) + R"( },
    { "type": "group", "id": 2, "name": "group", "opacity": 1, "visible": true, "x": 0, "y": 0, "layers": [
      { "type": "tilelayer", "id": 3, "name": "mid", "width": 24, "height": 16, "x": 0, "y": 0, "opacity": 1,
        "visible": true, )" + TmjData(mid, Encoding::zlib) + R"( } ] },
    { "type": "objectgroup", "id": 5, "name": "objects", "opacity": 1, "visible": true, "x": 0, "y": 0,
      "draworder": "topdown", "objects": [ { "id": 1, "name": "", "type": "start", "x": 20, "y": 20,
      "width": 0, "height": 0, "rotation": 0, "visible": true, "point": true } ] },
    { "type": "tilelayer", "id": 4, "name": "over", "width": 24, "height": 16, "x": 0, "y": 0, "opacity": 1,
      "visible": true, )" + TmjData(over, Encoding::csv) + R"( } ] }
)");
}

// ---------------------------------------------------------------------------------------
// The comparison

Picture Reference(const std::string& map) {
  if (std::string(H3_TMXRASTERIZER).empty()) ADD_FAILURE() << "tmxrasterizer is not installed (scripts/deps.sh installs tiled)";
  ToolRun r = RunTool(H3_TMXRASTERIZER, "--hide-layer objects " + map + " ref.png", "QT_QPA_PLATFORM=offscreen");
  EXPECT_EQ(r.status, 0) << r.err;
  Picture ref = h3tools::ReadPNG("ref.png");
  for (size_t i = 3; i < ref.px.size(); i += 4)
    if (ref.px[i] != 255) {
      ADD_FAILURE() << map << ": the reference is not opaque everywhere (the fixture leaves a cell empty)";
      break;
    }
  return ref;
}

// Counts the pixels where `shot` (at camera x, y) differs from the reference, reporting a few.
int Differences(const Picture& ref, const Picture& shot, int cx, int cy, bool reduce, const std::string& what) {
  int wrong = 0;
  for (int y = 0; y < shot.h; y++)
    for (int x = 0; x < shot.w; x++) {
      const uint8_t* a = ref.at(cx + x, cy + y);
      const uint8_t* b = shot.at(x, y);
      bool same = reduce ? (a[0] >> 3 == b[0] >> 3 && a[1] >> 2 == b[1] >> 2 && a[2] >> 3 == b[2] >> 3)
                         : (a[0] == b[0] && a[1] == b[1] && a[2] == b[2]);
      if (!same && wrong++ < 4)
        ADD_FAILURE() << what << ": pixel " << cx + x << "," << cy + y << " is " << (int)b[0] << "," << (int)b[1] << ","
                      << (int)b[2] << ", the reference " << (int)a[0] << "," << (int)a[1] << "," << (int)a[2];
    }
  return wrong;
}

// Imports the map, compares h3map render with the reference, then runs the program at the
// camera positions at both depths.
void HoldAgainstReference(const std::string& map, const std::vector<std::pair<int, int>>& cameras) {
  Picture ref = Reference(map);
  std::filesystem::create_directories("game");
  ToolRun imp = RunTool(H3_MAP_TOOL, "import " + map + " game/m.map");
  ASSERT_EQ(imp.status, 0) << imp.err;
  EXPECT_EQ(imp.err, "") << "warnings";
  ToolRun ren = RunTool(H3_MAP_TOOL, "render game/m.map whole.png");
  ASSERT_EQ(ren.status, 0) << ren.err;
  Picture whole = h3tools::ReadPNG("whole.png");
  ASSERT_EQ(whole.w, ref.w);
  ASSERT_EQ(whole.h, ref.h);
  EXPECT_EQ(Differences(ref, whole, 0, 0, false, map + " rendered whole"), 0);

  WriteFile("game/system.hc", "void autoexec() { Map(\"m.map\"); }\n");
  for (int windowmode : {0, 1}) {  // headless: full screen draws at 32 bpp, a window at 16
    WriteFile("game/halda.cfg", "windowmode " + std::to_string(windowmode) + "\n");
    for (auto [cx, cy] : cameras) {
      WriteFile("game/m.hc", "void start() { cameratracking = 0; xwin = " + std::to_string(cx) + "; ywin = " +
                                 std::to_string(cy) + "; }\n");
      RunResult r = RunGame(std::filesystem::absolute("game").string(), "", "HALDA3_FIXED_TICKS=1 HALDA3_MAX_FRAMES=2 HALDA3_SCREENSHOT=shot.png");
      ASSERT_EQ(r.status, 0) << r.log << r.error;
      Picture shot = h3tools::ReadPNG("game/shot.png");
      ASSERT_EQ(shot.w, 320);
      ASSERT_EQ(shot.h, 240);
      std::string what = map + " at " + std::to_string(cx) + "," + std::to_string(cy) + (windowmode ? ", 16 bpp" : ", 32 bpp");
      EXPECT_EQ(Differences(ref, shot, cx, cy, windowmode == 1, what), 0) << what;
    }
  }
}

struct TiledOracle : testing::Test {
  ScratchDir dir;
};

TEST_F(TiledOracle, TwoTilesetsFlipsAnimationAndEveryLayerOrderMatchTheEditor) {
  WriteLayersMap();
  HoldAgainstReference("layers.tmx", {{0, 0}, {37, 29}, {160, 80}});
}

TEST_F(TiledOracle, BigTilesCutIntoCellsWithTheirFlipsMatchTheEditor) {
  WriteBigMap();
  HoldAgainstReference("big.tmx", {{0, 0}, {75, 41}, {160, 80}});
}

TEST_F(TiledOracle, JsonMapWithGroupAndExternalXmlTilesetMatchesTheEditor) {
  WriteJsonMap();
  HoldAgainstReference("json.tmj", {{13, 7}, {64, 16}});
}

}  // namespace
