// Maps: the loader's order, fields and messages, the cell accessors, layer drawing through
// the render string with parallax and lucency, and what destroying a map takes with it.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include <sys/stat.h>

#include "compiler/HCCompiler.h"
#include "core/scripthost.h"
#include "core/timer.h"
#include "engine/chr.h"
#include "engine/entity.h"
#include "engine/globals.h"
#include "engine/map.h"
#include "engine/vsp.h"
#include "files/vfile.h"
#include "game/reload.h"
#include "graphics/draw_support.h"
#include "runtime/HCCore.h"
#include "support/fixtures.h"
#include "support/mapfiles.h"

using namespace h3;
using namespace h3test;

namespace {

// Records the calls the map makes into scripts instead of running any.
struct FakeScripts {
  // The records are function statics so that the hooks below, which capture nothing, can reach
  // them and a test can read them without the object.
  static std::vector<std::string>& calls() {
    static std::vector<std::string> c;
    return c;
  }
  static MAP*& mapAtCall() {
    static MAP* m = nullptr;
    return m;
  }
  static int& codeAt() {
    static int at = -1;
    return at;
  }
  // Saves the whole host before replacing three hooks; the destructor puts it back, so a test that
  // stops halfway still leaves the next one the original hooks.
  FakeScripts() : saved(script_host) {
    calls().clear();
    codeAt() = -1;
    // Notes current_map at the moment of the call, which shows whether the map was already
    // installed when its start-up function ran.
    script_host.call = [](const char* name) {
      calls().push_back(name);
      mapAtCall() = current_map;
      return true;
    };
    script_host.depth = [] { return 0; };
    // Reads nothing from the file: the position on entry is where the loader stood, and the test
    // compares it with the offset in the header.
    script_host.loadMapCode = [](VFILE* f) { codeAt() = vtell(f); };
  }
  ~FakeScripts() { script_host = saved; }
  ScriptHost saved;
};

// Fixture for maps written to a scratch folder and loaded back. Load writes a MAPData and builds
// the real MAP from it; Expected draws the same data with a plain pixel loop, so a test compares
// two pictures of one scene made in different ways. Entities, sprites and the render hook are
// globals, hence the resets in both SetUp and TearDown.
class MapTest : public AtDepth {
 protected:
  void SetUp() override {
    AtDepth::SetUp();
    systemtime = 0;
    xwin = ywin = 0;
    renderfunc[0] = 0;
    FreeEntities();
    FreeAllCHRs();
    vsp_ = MakeTileset(10);
    // The predicate picks the pixels that keep their colour; the others become transparent.
    PunchTile(vsp_, 5, [](int x, int y) { return x < 8; });  // left half only
    PunchTile(vsp_, 6, [](int x, int y) { return y < 4; });  // top rows only
    WriteTileset("tiles.vsp", vsp_);
    WriteSprite("hero.chr", MakeSprite(8, 8, 2));
  }
  void TearDown() override {
    // The map goes first, while its entities and their sprites still exist, because its destructor
    // destroys entities itself.
    map_.reset();
    FreeEntities();
    FreeAllCHRs();
    renderfunc[0] = 0;
    AtDepth::TearDown();
  }
  MAP* Load(const MAPData& data, const char* name = "m.map") {
    // The old map must be gone before the new one is built. Its destructor clears current_map and
    // destroys the entities of the whole program, so running it after the assignment would wipe
    // what the new map had just set up. The returned pointer holds until the next Load.
    map_.reset();
    WriteMapFile(name, data);
    map_ = std::make_unique<MAP>(name);
    return map_.get();
  }
  // Three layers: 1 a pattern over 8x6 cells, 2 sparse half-transparent tiles, 3 a 3x2
  // patch of tile 6; render string 1,2,3.
  MAPData Scene() {
    MAPData m = MakeMap(8, 6);
    for (int y = 0; y < 6; y++)
      for (int x = 0; x < 8; x++) m.layers[0].tiles[y * 8 + x] = (uint16_t)(1 + (x + 2 * y) % 4);
    m.layers.push_back(MakeLayer(8, 6));
    for (int i = 0; i < 48; i += 5) m.layers[1].tiles[i] = 5;
    m.layers.push_back(MakeLayer(3, 2, 6));
    m.rstring = "1,2,3";
    return m;
  }

  // The expected picture, pixel by pixel from the layer data: the first layer drawn opaque,
  // later ones with their transparent pixels skipped and blended at their lucency.
  // viewx: layers whose view starts at a given pixel column instead of the parallax one.
  Image Expected(const MAPData& m, const std::vector<int>& order, int camx, int camy, int w, int h,
                 std::map<int, int> viewx = {}) {
    Image img = Filled(w, h, MakeColor(1, 2, 3));
    bool first = true;
    for (int l : order) {
      const MAPLayerData& layer = m.layers[l];
      // The camera is scaled by the layer's rate and cut to whole pixels: 100 at rate 0.5 starts
      // at column 50.
      int lx = viewx.count(l) ? viewx[l] : (int)((double)(float)camx * layer.parallaxx);
      int ly = (int)((double)(float)camy * layer.parallaxy);
      for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
          int px = lx + x, py = ly + y;
          // Shift and mask round down for negative pixels too: -20 is pixel 12 of cell -2, where
          // division would give cell -1.
          int cx = px >> 4, cy = py >> 4;
          int tile = cx >= 0 && cy >= 0 && cx < layer.w && cy < layer.h ? layer.tiles[cy * layer.w + cx] : 0;
          // Tile 0 is a hole in later layers but a picture in the first, which is why a first
          // layer smaller than the view still covers it.
          if (!first && tile == 0) continue;
          size_t at = (size_t)tile * kTileBytes + ((py & 15) * 16 + (px & 15)) * 3;
          int c = MakeColor(vsp_.tiles[at], vsp_.tiles[at + 1], vsp_.tiles[at + 2]);
          if (first) {
            PutPixel(x, y, c, img.get());
          } else if (c != transColor) {
            PutPixel(x, y, Blend(c, ReadPixel(x, y, img.get()), layer.lucent), img.get());
          }
        }
      first = false;
    }
    return img;
  }
  // One pixel of c drawn over d by the transparent tile member at that lucency.
  int Blend(int c, int d, int lucent) {
    // The blend comes from the real tile routine rather than from a second formula, so its
    // rounding matches at both depths. A comparison built on it proves which pixels are blended
    // and at what lucency, not the blend arithmetic. c must not be transColor, which the routine
    // would skip; Expected sorts that out beforehand.
    if (!lucent) return c;
    auto key = std::make_tuple(c, d, lucent);
    auto found = blends_.find(key);
    if (found != blends_.end()) return found->second;
    std::vector<uint32_t> tile(256, (uint32_t)c);
    std::vector<uint16_t> tile16(256, (uint16_t)c);
    Image dest = Filled(16, 16, d);
    SetLucent(lucent);
    TBlitTile(0, 0, GetParam() == 32 ? (const void*)tile.data() : (const void*)tile16.data(), dest.get());
    // Lucency is global and would tint whatever is drawn next.
    SetLucent(0);
    return blends_[key] = ReadPixel(0, 0, dest.get());
  }

  VSPData vsp_;
  std::unique_ptr<MAP> map_;
  std::map<std::tuple<int, int, int>, int> blends_;
  // Built with the fixture and so before SetUp runs, whose tileset and sprite are written into it.
  ScratchDir dir_;
};

}  // namespace

TEST_P(MapTest, LoadsTheFieldsLayersZonesAndEntitiesInFileOrder) {
  FakeScripts scripts;
  MAPData m = Scene();
  m.name = "Town";
  m.music = "town.s3m";  // no such file: no sound engine, not an error
  m.startfunction = "town_start";
  m.startx = 3;
  // The largest 16-bit value has to come back as 65535 and not as -1.
  m.starty = 65535;
  m.layers[1].parallaxx = 0.5;
  // Both rates are sums of powers of two, so the doubles can be compared exactly after the round
  // trip.
  m.layers[1].parallaxy = -2.25;
  m.layers[1].lucent = 40;
  // In rows of 8, index 9 is cell (1, 1) and zone index 10 below is cell (2, 1).
  m.obstructions[9] = 2;
  m.zonemap[10] = 1;
  m.zones.resize(2);
  strcpy(m.zones[1].name, "door");
  strcpy(m.zones[1].event, "enter_door");
  m.zones[1].chance = 255;
  m.zones[1].spare = 9;
  m.zones[1].adjacent = 1;
  MAPEntityData a = MakeEntity(2, 3, "hero.chr");
  a.face = 0;  // read as down
  a.obstructable = 5;
  a.facesplayer = 1;
  a.speed = 250;
  a.movecode = 2;
  a.x1 = 1, a.y1 = 2, a.x2 = 3, a.y2 = 4;
  a.wanderdelay = 30;
  a.script = "talk";
  MAPEntityData b = MakeEntity(1, 1, "HERO.CHR");
  b.face = 3;
  b.obstruct = 1;
  b.movecode = 7;  // unknown: motionless
  b.movescript = "L1";
  m.entities = {a, b};
  std::vector<unsigned char> bytes = WriteMAP(m);
  int codeofs = bytes[10] | bytes[11] << 8 | bytes[12] << 16 | bytes[13] << 24;
  EXPECT_EQ(codeofs, (int)bytes.size() - 4) << "byte 10 holds the code block's offset";
  // Parallax factors are doubles stored high word first: 1.0 is 00 00 F0 3F 00 00 00 00.
  EXPECT_EQ(0, memcmp(&bytes[kMapHeaderSize + 256], "\x00\x00\xF0\x3F\x00\x00\x00\x00", 8));

  MAP* map = Load(m, "Maps_M.map");
  EXPECT_STREQ(map->path, "maps_m.map");
  EXPECT_STREQ(map->name, "Town");
  EXPECT_STREQ(map->tilesetfile, "tiles.vsp");
  EXPECT_STREQ(map->music, "town.s3m");
  EXPECT_STREQ(map->rstring, "1,2,3");
  EXPECT_EQ(map->startx, 3);
  EXPECT_EQ(map->starty, 65535);
  EXPECT_EQ(map->w, 8);
  EXPECT_EQ(map->h, 6);
  ASSERT_EQ(map->layercount, 3);
  EXPECT_EQ(map->layers[1]->parallaxx, 0.5);
  EXPECT_EQ(map->layers[1]->parallaxy, -2.25);
  EXPECT_EQ(map->layers[1]->lucent, 40);
  EXPECT_EQ(map->layers[2]->w, 3);
  EXPECT_EQ(map->layers[0]->GetTile(1, 1), 4);
  EXPECT_EQ(map->obstruct(1, 1), 2);
  EXPECT_EQ(map->zone(2, 1), 1);
  ASSERT_EQ(map->zonecount, 2);
  EXPECT_STREQ(map->zones[1].event, "enter_door");
  EXPECT_EQ((std::vector<int>{map->zones[1].chance, map->zones[1].spare, map->zones[1].adjacent}),
            (std::vector<int>{255, 9, 1}));
  EXPECT_EQ(map->tileset->tilecount, 10);

  ASSERT_EQ(entities, 2);
  EXPECT_EQ(map->mapentitycount, 2);
  Entity* e = entity[0];
  EXPECT_EQ(e->getx(), 32);
  EXPECT_EQ(e->gety(), 48);
  EXPECT_EQ(e->face, 2);
  EXPECT_TRUE(e->obstructable);
  EXPECT_FALSE(e->obstruct);
  EXPECT_TRUE(e->facesplayer);
  EXPECT_EQ(e->speed, 250);
  EXPECT_EQ(e->movecode, 2);
  EXPECT_EQ((std::vector<int>{e->wanderx1, e->wandery1, e->wanderx2, e->wandery2}), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(e->wanderdelay, 30);
  EXPECT_STREQ(e->script.c_str(), "talk");
  EXPECT_EQ(entity[1]->face, 3);
  EXPECT_TRUE(entity[1]->obstruct);
  EXPECT_EQ(entity[1]->movecode, 0);
  EXPECT_EQ(entity[1]->chr, e->chr) << "one sprite for both spellings";

  // The code block is loaded from its offset, then the start-up function runs on this map.
  EXPECT_EQ(FakeScripts::codeAt(), codeofs);
  EXPECT_EQ(FakeScripts::calls(), std::vector<std::string>{"town_start"});
  EXPECT_EQ(FakeScripts::mapAtCall(), map);
  EXPECT_EQ(current_map, map);
}

TEST_P(MapTest, DestroyingTheMapDestroysEveryEntityAndLeavesNoCurrentMap) {
  MAPData m = MakeMap(4, 4);
  m.entities = {MakeEntity(1, 1, "hero.chr")};
  Load(m);
  AllocateEntity(0, 0, "hero.chr");  // spawned by a script
  ASSERT_EQ(entities, 2);
  map_.reset();
  EXPECT_EQ(entities, 0);
  EXPECT_EQ(current_map, nullptr);
}

TEST_P(MapTest, ZoneNumbersWithoutARecordReadAsZoneZero) {
  MAPData m = MakeMap(3, 1);
  m.zones.resize(2);
  // Two records make 0 and 1 valid, 2 is the first number past them and 65535 the largest that
  // fits.
  m.zonemap = {1, 2, 65535};
  MAP* map = Load(m);
  EXPECT_EQ(map->zone(0, 0), 1);
  EXPECT_EQ(map->zone(1, 0), 0);
  EXPECT_EQ(map->zone(2, 0), 0);
}

TEST_P(MapTest, AccessorsOutsideTheMapReadTheOutsideValueAndIgnoreWrites) {
  MAPData m = MakeMap(4, 3);
  m.obstructions[0] = 3;
  m.obstructions[1] = 2;  // left half blocked
  m.zones.resize(5);
  MAP* map = Load(m);
  EXPECT_EQ(map->obstruct(0, 0), 3);
  // Outside the map counts as blocked, so its edge acts as a wall, while zones there read as 0.
  EXPECT_EQ(map->obstruct(4, 0), 1);
  EXPECT_EQ(map->obstruct(0, 3), 1);
  EXPECT_EQ(map->obstruct(-1, 0), 1);
  EXPECT_EQ(map->zone(-1, 0), 0);
  EXPECT_EQ(map->zone(0, 3), 0);

  map->SetZone(0, 0, 5);  // 5 zones: numbers 0-4
  EXPECT_EQ(map->zone(0, 0), 0);
  map->SetZone(0, 0, 4);
  EXPECT_EQ(map->zone(0, 0), 4);
  // Neither a cell past the right edge nor a negative number may change the 4 stored before.
  map->SetZone(4, 0, 1);
  map->SetZone(0, 0, -1);
  EXPECT_EQ(map->zone(0, 0), 4);

  map->SetObs(2, 2, 4);  // the tileset has obstruction tiles 0-3
  EXPECT_EQ(map->obstruct(2, 2), 0);
  map->SetObs(2, 2, 3);
  EXPECT_EQ(map->obstruct(2, 2), 3);
  map->SetObs(-1, 2, 1);

  // Pixels: cell (1, 0) is blocked left of x = 8 within the cell.
  EXPECT_EQ(map->obstructpixel(16 + 7, 5), 1);
  EXPECT_EQ(map->obstructpixel(16 + 8, 5), 0);
  EXPECT_EQ(map->obstructpixel(40, 20), 0);
  // Integer division would turn pixel -1 into cell 0, so negative pixels have to be caught before
  // it.
  EXPECT_EQ(map->obstructpixel(-1, 0), 1);
  EXPECT_EQ(map->obstructpixel(0, -1), 1);
  // The first pixels past the edges: 4 cells x 16 = 64 across and 3 x 16 = 48 down.
  EXPECT_EQ(map->obstructpixel(64, 0), 1);
  EXPECT_EQ(map->obstructpixel(0, 48), 1);

  Layer& l = *map->layers[0];
  l.SetTile(1, 2, 0x12345);
  EXPECT_EQ(l.GetTile(1, 2), 0x2345) << "the low 16 bits are kept";
  l.SetTile(4, 0, 7);
  l.SetTile(0, -1, 7);
  EXPECT_EQ(l.GetTile(4, 0), 0);
  EXPECT_EQ(l.GetTile(0, -1), 0);
}

TEST_P(MapTest, EmptyLayersLoadAndReadAsOutside) {
  MAPData m = MakeMap(0, 0);
  // The map's size is that of its first layer, so this one leaves it 0 x 0; the render string does
  // not name it either.
  m.layers.push_back(MakeLayer(2, 2, 3));
  MAP* map = Load(m);
  EXPECT_EQ(map->w, 0);
  EXPECT_EQ(map->h, 0);
  EXPECT_EQ(map->obstruct(0, 0), 1);
  EXPECT_EQ(map->zone(0, 0), 0);
  EXPECT_EQ(map->obstructpixel(0, 0), 1);
  Image dest = Filled(32, 32, 0);
  map->render(0, 0, dest.get());  // layer 1 is all outside: tile 0 everywhere
  EXPECT_TRUE(Pixels(dest.get()) == Pixels(Expected(m, {0}, 0, 0, 32, 32).get()));
}

TEST_P(MapTest, RenderStringOrdersTheLayersFirstOpaqueLaterTransparent) {
  MAPData m = Scene();
  m.layers[1].tiles[7] = 6;
  // Render strings count layers from 1, order from 0. A leading zero or space does not spoil a
  // number, so "02" and " 2" both mean layer 2, and the empty token in "1,,2" is passed over.
  struct Case {
    const char* rstring;
    std::vector<int> order;  // layers from 0
    int camx, camy;
  } cases[] = {
      {"1,2,3", {0, 1, 2}, 0, 0},
      {"1,2,3", {0, 1, 2}, 5, 7},
      {"1,2,3", {0, 1, 2}, -20, -3},
      {"2,1", {1, 0}, 3, 0},
      {"3,1", {2, 0}, 0, 0},  // a smaller first layer draws tile 0 outside its area
      {"1,,2", {0, 1}, 0, 0},
      {"0,1,99,x,-2, 2", {0, 1}, 9, 9},  // tokens naming no layer are skipped
      {"3", {2}, 24, 0},
      {"02,1", {1, 0}, 0, 0},
  };
  for (const Case& c : cases) {
    m.rstring = c.rstring;
    MAP* map = Load(m);
    // The first layer covers the whole view, so a pixel that render leaves out keeps this colour
    // and shows up as a difference.
    Image dest = Filled(64, 48, MakeColor(1, 2, 3));
    map->render(c.camx, c.camy, dest.get());
    Image want = Expected(m, c.order, c.camx, c.camy, 64, 48);
    EXPECT_TRUE(Pixels(dest.get()) == Pixels(want.get())) << c.rstring << " at " << c.camx << "," << c.camy;
  }
}

TEST_P(MapTest, TranslucentLayersBlendAndTheLucencyIsOffAfterwards) {
  MAPData m = Scene();
  for (int lucent : {30, 50}) {
    m.layers[1].lucent = lucent;
    m.layers[0].lucent = 70;  // the first layer drawn is opaque whatever its lucency
    MAP* map = Load(m);
    Image dest = Filled(48, 32, 0);
    map->render(2, 3, dest.get());
    EXPECT_EQ(alpha, 0);
    Image want = Expected(m, {0, 1, 2}, 2, 3, 48, 32);
    EXPECT_TRUE(Pixels(dest.get()) == Pixels(want.get())) << lucent;
  }
}

TEST_P(MapTest, ParallaxScrollsTheLayerAtItsRateAndChangingItDoesNotJump) {
  MAPData m = Scene();
  m.layers[1].parallaxx = 0.5;
  m.rstring = "1,2";
  MAP* map = Load(m);
  Layer& l = *map->layers[1];
  Image dest = Filled(64, 48, 0);
  map->render(100, 0, dest.get());
  EXPECT_TRUE(Pixels(dest.get()) == Pixels(Expected(m, {0, 1}, 100, 0, 64, 48).get())) << "view starts at 50";

  // The setter works from the camera in xwin. The view stood at 100 x 0.5 = 50; at rate 1.0 it
  // would jump to 100, so xshift becomes 50 - 100 = -50.
  xwin = 100;
  l.SetParallaxX(1.0);
  EXPECT_EQ(l.xshift, -50);
  // m still holds rate 0.5, so the start column is passed in: 100 - 50 = 50 here, and 110 - 50 =
  // 60 below.
  map->render(100, 0, dest.get());
  EXPECT_TRUE(Pixels(dest.get()) == Pixels(Expected(m, {0, 1}, 100, 0, 64, 48, {{1, 50}}).get())) << "no jump";
  map->render(110, 0, dest.get());
  EXPECT_TRUE(Pixels(dest.get()) == Pixels(Expected(m, {0, 1}, 110, 0, 64, 48, {{1, 60}}).get()))
      << "10 more pixels of camera move the layer 10 pixels";

  xwin = 0;
  l.SetParallaxY(0.0);
  EXPECT_EQ(l.yshift, 0);
}

TEST_P(MapTest, EntitiesAndTheRenderHookGoWhereTheRenderStringSays) {
  FakeScripts scripts;
  MAPData m = MakeMap(4, 3);
  for (auto& t : m.layers[0].tiles) t = 2;
  m.entities = {MakeEntity(1, 1, "hero.chr")};
  strcpy(renderfunc, "hook");
  image* oldscreen = screen;
  Image shot = Filled(64, 48, 0);
  screen = shot.get();
  RGB hero = SpriteRGB(0, 0, 0), tile = TileRGB(2, 0, 0);
  for (const char* rs : {"1,E,R", "E,1"}) {
    m.rstring = rs;
    MAP* map = Load(m);
    // Drops whatever loading recorded, so that the list holds render's calls alone.
    FakeScripts::calls().clear();
    map->render(0, 0, screen);
    bool over = std::string(rs) == "1,E,R";
    // The entity's cell (1, 1) begins at pixel (16, 16). Drawn after layer 1 the sprite shows
    // there; drawn before it, the opaque layer hides it.
    EXPECT_EQ(ReadPixel(16, 16, screen), over ? MakeColor(hero.r, hero.g, hero.b) : MakeColor(tile.r, tile.g, tile.b)) << rs;
    EXPECT_EQ(FakeScripts::calls(), over ? std::vector<std::string>{"hook"} : std::vector<std::string>{}) << rs;
  }
  screen = oldscreen;
}

INSTANTIATE_TEST_SUITE_P(Depths, MapTest, testing::Values(16, 32), DepthName);

// The loader's messages, one broken file each.
TEST(MapFile, BrokenFilesEndWithTheirMessage) {
  UseDepth(16);
  ScratchDir dir;
  FreeEntities();
  FreeAllCHRs();
  WriteTileset("tiles.vsp", MakeTileset(4));
  WriteSprite("hero.chr", MakeSprite());
  // Works on a copy, so good stays whole for the next case. It overwrites size bytes with the low
  // end of v: four bytes of -1 at 1574 set both width and height to 65535.
  auto patched = [](std::vector<unsigned char> b, size_t at, int v, int size = 4) {
    memcpy(&b[at], &v, (size_t)size);
    return b;
  };
  // Changes the data before it is written, so the file is well formed apart from that one
  // disagreement or absent name, where patched damages finished bytes.
  auto with = [](std::function<void(MAPData&)> change) {
    MAPData d = MakeMap(4, 3);
    d.entities = {MakeEntity(0, 0, "hero.chr")};
    change(d);
    return WriteMAP(d);
  };
  std::vector<unsigned char> good = with([](MAPData&) {});
  // Positions in the good file: the layer's size at 1574, its block at 1579; counts from
  // the end: code (4 bytes), one entity record, the entity count, one zone, the zone count.
  size_t entitycount = good.size() - 4 - kEntityRecordSize - 4;
  // Counted back past the one zone record and the count's own four bytes; the cut at zonecount +
  // 300 keeps the count but leaves 296 bytes, too few for the record.
  size_t zonecount = entitycount - kZoneRecordSize - 4;
  struct Case {
    const char* name;
    std::vector<unsigned char> bytes;
    std::string message;
  } cases[] = {
      {"sixth signature byte", patched(good, 5, 'X', 1), "MAP::MAP() - m.map is not a valid mapfile!"},
      {"signature", patched(good, 0, 'h', 1), "MAP::MAP() - m.map is not a valid mapfile!"},
      {"version", patched(good, 6, 3), "MAP::MAP() - m.map is not the correct MAP format version!"},
      {"no layers", with([](MAPData& d) { d.layers.clear(); }), "MAP::MAP() - m.map has no layers"},
      {"negative layer count", patched(good, 1298, -1), "MAP::MAP() - m.map has no layers"},
      {"layers beyond the file", patched(good, 1298, 1000000),
       "MAP::MAP() - m.map: 1000000 layers run past the end of the file"},
      {"layer wider than its block", patched(good, 1574, 5, 2), "cvread(): block sizes do not match"},
      {"layer of 65535 x 65535", patched(good, 1574, -1), "cvread(): block sizes do not match"},
      {"layer block too short", with([](MAPData& d) { d.layers[0].tiles.pop_back(); }),
       "cvread(): block sizes do not match"},
      {"layer block past the end", patched(good, 1583, 1 << 30),
       "cvread(): m.map: compressed block of 1073741824 bytes runs past the end of the file"},
      {"obstruction block", with([](MAPData& d) { d.obstructions.push_back(0); }), "cvread(): block sizes do not match"},
      {"zone block", with([](MAPData& d) { d.zonemap.pop_back(); }), "cvread(): block sizes do not match"},
      {"zones beyond the file", patched(good, zonecount, 5000), "MAP::MAP() - m.map: 5000 zones run past the end of the file"},
      {"negative zone count", patched(good, zonecount, -1), "MAP::MAP() - m.map: -1 zones run past the end of the file"},
      {"entities beyond the file", patched(good, entitycount, 2),
       "MAP::MAP() - m.map: 2 entities run past the end of the file"},
      {"tileset missing", with([](MAPData& d) { d.tilesetfile = "nothere.vsp"; }),
       "VSP::VSP() - couldn't find VSP file nothere.vsp"},
      {"sprite missing", with([](MAPData& d) { d.entities[0].chrfile = "ghost.chr"; }),
       "CHR::CHR(), couldn't open ghost.chr"},
      {"file cut in the zones", std::vector<unsigned char>(good.begin(), good.begin() + (long)zonecount + 300),
       "MAP::MAP() - m.map: 1 zones run past the end of the file"},
  };
  for (const Case& c : cases) {
    WriteFile("m.map", Bytes(c.bytes));
    // A constructor that does not finish gets no destructor call, so the clearing checked below
    // cannot come from ~MAP.
    EXPECT_EQ(FatalMessage([] { MAP m("m.map"); }), c.message) << c.name;
    EXPECT_EQ(current_map, nullptr) << c.name;
    EXPECT_EQ(entities, 0) << c.name;
  }
  EXPECT_EQ(FatalMessage([] { MAP m("none.map"); }), "MAP::MAP() - could not load map none.map");
  FreeAllCHRs();
}

TEST(MapFile, ADamagedCodeBlockIsTheCodeLoadersError) {
  UseDepth(16);
  ScratchDir dir;
  WriteTileset("tiles.vsp", MakeTileset(4));
  MAPData m = MakeMap(2, 2);
  m.code = {9, 0, 0, 0};  // nine functions in four bytes
  WriteMapFile("m.map", m);
  // No FakeScripts here: the block goes through the real code loader, which gets an empty core of
  // its own. core is local, so hc is put back before it dies.
  HCCore core(HCCore::Empty{});
  HCCore* saved = hc;
  hc = &core;
  EXPECT_EQ(FatalMessage([] { MAP map("m.map"); }),
            "HCCore::LoadCore() - m.map is damaged: impossible number of functions (9)");
  hc = saved;
}

TEST(MapFile, AFileNameLongerThanThePathFieldIsRefused) {
  UseDepth(16);
  ScratchDir dir;
  WriteTileset("tiles.vsp", MakeTileset(4));
  // Split into a folder and a name because Linux allows at most 255 bytes in a single name: 200 +
  // 1 + 54 + 4 = 259.
  std::string folder(200, 'd'), name = folder + "/" + std::string(54, 'm') + ".map";  // 259 characters
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  WriteMapFile(name, MakeMap(2, 2));
  EXPECT_EQ(FatalMessage([&] { MAP map(name.c_str()); }), "MAP::MAP() - map name too long: " + name);
  std::string fits = folder + "/" + std::string(50, 'm') + ".map";  // 255 characters
  WriteMapFile(fits, MakeMap(2, 2));
  MAP map(fits.c_str());
  EXPECT_EQ(std::string(map.path), fits);
}

TEST(MapFile, ReloadingTheMapRecompilesTheLoadedMapsScript) {
  UseDepth(16);
  ScratchDir dir;
  WriteTileset("tiles.vsp", MakeTileset(4));
  WriteMapFile("town.map", MakeMap(2, 2));
  WriteFile("system.hc", "void autoexec() { }\n");
  WriteFile("town.hc", "void first() { }\n");
  HCCompiler cc(true);
  ASSERT_TRUE(cc.CompileAll()) << cc.errmsg;
  cc.ExportSystemXHC();
  // Puts the code of first() into town.map, so the later search for "second" cannot succeed on the
  // old contents.
  ASSERT_TRUE(cc.CompileMaps()) << cc.errmsg;
  HCCore* saved = hc;
  hc = new HCCore();
  {
    // The inner block ends the map before hc is deleted, so it does not outlive the core its code
    // was loaded into.
    MAP map("town.map");
    WriteFile("town.hc", "void second() { }\n");
    // Cleared first so that the check below sees what ReloadMap sets; cleared again at the end
    // because other tests share these globals.
    done = die = false;
    ReloadMap(cc);  // finds town.hc through the loaded map's path
    EXPECT_TRUE(done && die);
    EXPECT_NE(ReadFile("town.map").find("second"), std::string::npos);
  }
  done = die = false;
  delete hc;
  hc = saved;
}
