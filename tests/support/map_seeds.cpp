// Writes the seed inputs of the tileset, sprite and map fuzz targets through the engine's
// writers, plus a game folder whose map the program compiles a script into.
// Usage: map_seeds SEEDS_DIR GAME_DIR (tests/fuzz/make_seeds.sh runs it).
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "support/mapfiles.h"

using namespace h3;
using namespace h3test;

namespace {

MAPData SeedMap() {
  MAPData m = MakeMap(12, 9);
  for (size_t i = 0; i < m.layers[0].tiles.size(); i++) m.layers[0].tiles[i] = (uint16_t)(i % 7);
  m.layers.push_back(MakeLayer(6, 4, 5));
  m.layers[1].parallaxx = 0.5;
  m.layers[1].parallaxy = 2.0;
  m.layers[1].lucent = 30;
  m.rstring = "1,E,2,R";
  m.obstructions[14] = 1;
  m.obstructions[15] = 3;
  m.zonemap[20] = 1;
  m.zones.resize(2);
  strcpy(m.zones[1].event, "zone_event");
  m.zones[1].chance = 128;
  m.zones[1].adjacent = 1;
  for (int code = 0; code < 5; code++) {
    MAPEntityData e = MakeEntity(code * 2, 3, "hero.chr");
    e.movecode = code;
    e.face = code;
    e.x1 = 0, e.y1 = 0, e.x2 = 5, e.y2 = 5;
    e.movescript = "L2R2U1D1W10B";
    e.script = "talk";
    m.entities.push_back(e);
  }
  m.startfunction = "town_start";
  return m;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: map_seeds SEEDS_DIR GAME_DIR\n");
    return 2;
  }
  std::string seeds = argv[1], game = argv[2];
  for (const char* sub : {"/vsp", "/chr", "/map"}) mkdir((seeds + sub).c_str(), 0755);

  VSPData plain = MakeTileset(3, 2);
  WriteVSP(plain, (seeds + "/vsp/plain").c_str());
  VSPData animated = MakeTileset(8, 0);
  animated.animations = {Anim(0, 3, 1, 0), Anim(4, 6, 2, 1), Anim(1, 7, 0, 2), Anim(2, 5, 1, 3), Anim(7, 7, 1, 9)};
  WriteVSP(animated, (seeds + "/vsp/animated").c_str());

  CHRData walker = MakeSprite(16, 24, 3);
  walker.hotx = 2, walker.hoty = 8, walker.hotw = 12, walker.hoth = 16;
  walker.strands[0] = "F0W5F1W5F2W5";
  walker.strands[1] = "f2 w3 F 1W 10";
  walker.strands[2] = "W3F1W1";
  walker.strands[3] = "";
  walker.strands[4] = "F2W1";
  WriteCHR(walker, (seeds + "/chr/walker24").c_str());
  CHRData wide = MakeSprite(8, 8, 2);
  wide.bpp = 32;
  wide.pixels.assign(2 * 8 * 8 * 4, 0);
  for (int f = 0; f < 2; f++)
    for (int y = 0; y < 8; y++)
      for (int x = 0; x < 8; x++) SetSpritePixel(wide, f, x, y, SpriteRGB(f, x, y));
  WriteCHR(wide, (seeds + "/chr/sprite32").c_str());

  // The map target mounts its own tiles.vsp and hero.chr under these names.
  MAPData m = SeedMap();
  WriteMAP(m, (seeds + "/map/plain").c_str());
  MAPData tiny = MakeMap(1, 1);
  tiny.zones.clear();
  WriteMAP(tiny, (seeds + "/map/tiny").c_str());

  // The folder the program compiles town.hc into town.map in.
  m.code.clear();
  WriteMAP(m, (game + "/town.map").c_str());
  WriteVSP(MakeTileset(8), (game + "/tiles.vsp").c_str());
  WriteCHR(MakeSprite(), (game + "/hero.chr").c_str());
  return 0;
}
