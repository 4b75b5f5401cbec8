// A game folder run by the real program: a map with its tileset, a sprite and scripts; the
// start-up function runs, the frame loop draws the map, and the screenshot shows it.
#include <gtest/gtest.h>

#include "files/imagedecode.h"
#include "support/fixtures.h"
#include "support/mapfiles.h"

using namespace h3test;

namespace {

// The map: 20 x 15 cells of a pattern of tiles 1-4, a 10-cell-wide second layer with
// parallax 0.5 holding tile 5 (left half transparent) in its top row, one entity.
h3::MAPData TownMap() {
  h3::MAPData m = MakeMap(20, 15);
  for (int y = 0; y < 15; y++)
    for (int x = 0; x < 20; x++) m.layers[0].tiles[y * 20 + x] = (uint16_t)(1 + (x + y) % 4);
  m.layers.push_back(MakeLayer(10, 2));
  for (int x = 0; x < 10; x++) m.layers[1].tiles[x] = 5;
  m.layers[1].parallaxx = 0.5;
  m.entities = {MakeEntity(4, 6, "hero.chr")};
  m.rstring = "1,2,E,R";
  m.startfunction = "town_start";
  m.startx = 7;
  m.starty = 2;
  m.music = "town.s3m";  // no such file, and no sound engine: nothing happens
  m.code.clear();  // the program compiles town.hc into it
  return m;
}

const char* kSystem = R"(void autoexec() {
  Log("no map: " + str(GetTile(0, 0, 0)) + " " + str(GetObs(0, 0)) + " " + str(curmap.w) + " [" + curmap.name + "] " + str(layer.lucent[0]));
  Map("town.map");
}
)";

const char* kTown = R"(void town_start() {
  int img, px;
  Log("town start: " + curmap.name + " " + curmap.path + " " + str(curmap.w) + "x" + str(curmap.h) + " " + curmap.rstring);
  SetTile(0, 0, 0, 3);
  SetTile(0, 0, 2, 9);
  Log("tiles: " + str(GetTile(0, 0, 0)) + " " + str(GetTile(1, 0, 0)) + " " + str(GetTile(0, 0, 2)) + " " + str(GetTile(0, 0, -1)));
  Log("parallax: " + str(layer.parallaxx[1]) + " " + str(layer.parallaxy[1]) + " " + str(layer.parallaxx[2]));
  SetZone(1, 1, 1);
  SetObs(2, 2, 2);
  Log("cells: " + str(GetZone(1, 1)) + " " + str(GetObs(2, 2)) + " " + str(GetObs(20, 0)) + " " + str(GetObsPixel(32, 32)) + " " + str(GetObsPixel(40, 32)));
  curmap.rstring = "1,2,e,r";
  Log("rstring: " + curmap.rstring);
  layer.parallaxx[1] = 98304;
  layer.lucent[1] = 40;
  layer.lucent[2] = 7;
  Log("layers: " + str(layer.parallaxx[1]) + " " + str(layer.lucent[1]) + " " + str(layer.lucent[2]) + " " + str(layer.lucent[-1]));
  layer.parallaxx[1] = 32768;
  layer.lucent[1] = 0;
  Log("header: " + str(curmap.startx) + " " + str(curmap.starty) + " " + str(curmap.tileset) + " [" + curmap.music + "]");
  img = NewImage(32, 32);
  RenderMap(16, 0, img);
  px = GetPixel(0, 0, img);
  Log("rendermap: " + str(GetR(px)) + " " + str(GetG(px)) + " " + str(GetB(px)));
  BlitEntityFrame(3, 2, 0, 0, img);
  BlitEntityFrame(0, 0, 1, 0, img);
  px = GetPixel(3, 2, img);
  Log("entity frame: " + str(GetR(px)) + " " + str(GetG(px)) + " " + str(GetB(px)));
  HookRetrace("mark");
}

void mark() {
  RectFill(0, 0, 3, 3, RGB(248, 252, 248), screen);
}
)";

}  // namespace

TEST(MapGame, StartFunctionRunsAndTheFrameLoopDrawsTheMap) {
  ScratchDir dir;
  h3::VSPData vsp = MakeTileset(6);
  PunchTile(vsp, 5, [](int x, int y) { return x >= 8; });
  WriteTileset("tiles.vsp", vsp);
  WriteSprite("hero.chr", MakeSprite(16, 16, 1));
  WriteMapFile("town.map", TownMap());
  WriteFile("system.hc", kSystem);
  WriteFile("town.hc", kTown);
  RunResult r = RunGame(dir.path(), "", "HALDA3_FIXED_TICKS=1 HALDA3_MAX_FRAMES=3 HALDA3_SCREENSHOT=shot.png");
  EXPECT_EQ(r.status, 0) << r.log << r.error;
  // RenderMap from (16, 0): layer 2 (parallax 0.5) shows its pixel 8 there, over layer 1.
  RGB tile2 = TileRGB(5, 8, 0), frame0 = SpriteRGB(0, 0, 0);
  std::string rendermap = "rendermap: " + std::to_string(tile2.r) + " " + std::to_string(tile2.g) + " " + std::to_string(tile2.b);
  std::string framed = "entity frame: " + std::to_string(frame0.r) + " " + std::to_string(frame0.g) + " " + std::to_string(frame0.b);
  for (const std::string& line : std::vector<std::string>{
           "no map: 0 0 0 [] -1",
           "town start: test map town.map 20x15 1,2,E,R",
           "tiles: 3 2 0 0",
           "parallax: 32768 65536 -1",
           "cells: 0 2 1 1 0",
           "rstring: 1,2,E,R",
           "layers: 98304 40 -1 -1",
           "header: 7 2 2 [town.s3m]",
           rendermap,
           framed,
       })
    EXPECT_NE(r.log.find(line + "\n"), std::string::npos) << line << "\n" << r.log;

  std::string png = ReadFile("shot.png");
  h3::DecodedImage img;
  ASSERT_EQ(h3::image_Decode((const unsigned char*)png.data(), png.size(), img), h3::DecodeResult::ok);
  ASSERT_EQ(img.width, 320);
  ASSERT_EQ(img.height, 240);
  ASSERT_FALSE(img.paletted);
  // Expected: layer 1 (cell (0, 0) now tile 3), layer 2's right halves over the top row,
  // the entity's frame at (64, 96), the hook's light square at (0, 0)-(3, 3).
  int wrong = 0;
  for (int y = 0; y < 240; y++)
    for (int x = 0; x < 320; x++) {
      int cx = x / 16, cy = y / 16;
      int tile = cx == 0 && cy == 0 ? 3 : 1 + (cx + cy) % 4;
      RGB want = TileRGB(tile, x % 16, y % 16);
      if (cy == 0 && cx < 10 && x % 16 >= 8) want = TileRGB(5, x % 16, y);
      if (x >= 64 && x < 80 && y >= 96 && y < 112) want = SpriteRGB(0, x - 64, y - 96);
      if (x < 4 && y < 4) want = {248, 252, 248};
      const unsigned char* p = &img.pixels[(y * 320 + x) * 3];
      if (p[0] != want.r || p[1] != want.g || p[2] != want.b) {
        if (wrong++ < 5) ADD_FAILURE() << x << "," << y << ": " << (int)p[0] << " " << (int)p[1] << " " << (int)p[2] << " want " << want.r << " " << want.g << " " << want.b;
      }
    }
  EXPECT_EQ(wrong, 0);
}
