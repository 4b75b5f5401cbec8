// The entity grid answers every point query as a scan of the whole table does (the lowest
// number whose box holds the point), through moves, chains, boxes off the map and new maps.
#include <gtest/gtest.h>

#include <random>

#include "engine/chr.h"
#include "engine/entity.h"
#include "engine/globals.h"
#include "engine/map.h"
#include "engine/player.h"
#include "graphics/draw_support.h"
#include "support/fixtures.h"
#include "support/mapfiles.h"

using namespace h3;
using namespace h3test;

namespace {

int ScanAt(int x, int y, bool obstructing) {
  for (int n = 0; n < entities; n++) {
    const Entity* e = entity[n];
    if (obstructing && !e->obstruct) continue;
    if (x >= e->getx() && x < e->getx() + e->hotw && y >= e->gety() && y < e->gety() + e->hoth) return n;
  }
  return -1;
}

// Every pixel of the map and a border around it.
void ExpectSameAnswers(const char* when) {
  int w = current_map->w * 16, h = current_map->h * 16, wrong = 0;
  for (int y = -24; y < h + 24; y++)
    for (int x = -24; x < w + 24; x++) {
      if (EntityAt(x, y) != ScanAt(x, y, false) || EntityObsAt(x, y) != ScanAt(x, y, true)) wrong++;
      if (wrong == 1) {
        ADD_FAILURE() << when << ": first difference at " << x << "," << y;
        wrong++;
      }
    }
  EXPECT_EQ(wrong, 0) << when;
}

// Random rectangles: AreaObstructed against ObstructAt of every pixel.
void ExpectSameAreas(std::mt19937& rng, const char* when) {
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  int w = current_map->w * 16, h = current_map->h * 16;
  for (int i = 0; i < 400; i++) {
    int x = pick(-20, w), y = pick(-20, h), aw = pick(0, 40), ah = pick(0, 40);
    bool any = false;
    for (int j = 0; j < ah && !any; j++)
      for (int k = 0; k < aw && !any; k++) any = ObstructAt(x + k, y + j);
    ASSERT_EQ(AreaObstructed(x, y, aw, ah), any) << when << ": " << x << "," << y << " " << aw << "x" << ah;
  }
}

// A map whose obstruction cells hold every kind of tile, free ones most often (tile 4 and
// up are beyond the tileset: blocked everywhere).
void WriteMap(const char* name, int w, int h, std::mt19937& rng) {
  MAPData m = MakeMap(w, h);
  for (auto& o : m.obstructions) o = rng() % 3 ? 0 : (unsigned char)(rng() % 6);
  WriteMapFile(name, m);
}

}  // namespace

TEST(EntityGrid, AnswersAsTheFullScanDoes) {
  ScratchDir dir;
  UseDepth(16);
  WriteTileset("tiles.vsp", MakeTileset(4));
  const char* sprites[] = {"a.chr", "b.chr", "c.chr", "d.chr", "e.chr"};
  const int sizes[][2] = {{16, 16}, {5, 7}, {40, 3}, {1, 1}, {0, 4}};
  for (int i = 0; i < 5; i++) {
    CHRData c = MakeSprite(16, 16);
    c.hotw = sizes[i][0];
    c.hoth = sizes[i][1];
    WriteSprite(sprites[i], c);
  }
  std::mt19937 rng(7);
  WriteMap("g.map", 8, 6, rng);
  WriteMap("h.map", 5, 9, rng);

  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  new MAP("g.map");
  for (int i = 0; i < 60; i++) {
    int n = AllocateEntity(pick(-40, 160), pick(-40, 130), sprites[pick(0, 4)]);
    entity[n]->obstruct = pick(0, 1);
  }
  ExpectSameAnswers("after spawning");
  ExpectSameAreas(rng, "after spawning");
  for (int round = 0; round < 5; round++) {
    for (int i = 0; i < 40; i++) {
      Entity* e = entity[pick(0, entities - 1)];
      switch (pick(0, 3)) {
        case 0: e->setxy(pick(-40, 160), pick(-40, 130)); break;
        case 1:
          e->set_waypoint(e->getx() + pick(-20, 20), e->gety() + pick(-20, 20));
          for (int s = pick(1, 30); s > 0; s--) e->move_tick();
          break;
        case 2: e->stalk(entity[pick(0, entities - 1)]); break;
        case 3: e->obstruct = !e->obstruct; break;
      }
    }
    ExpectSameAnswers("after moves");
    ExpectSameAreas(rng, "after moves");
  }

  delete current_map;  // the map's end empties the table
  EXPECT_EQ(entities, 0);
  new MAP("h.map");  // another size: the buckets are laid out again
  for (int i = 0; i < 30; i++) AllocateEntity(pick(-20, 100), pick(-20, 160), sprites[pick(0, 4)]);
  ExpectSameAnswers("on the next map");
  delete current_map;
  // A crowd on one spot, more than a cell holds in place; the first ones leave, so the
  // answers come from the entries beyond.
  new MAP("h.map");
  for (int i = 0; i < 20; i++) entity[AllocateEntity(20, 40, sprites[i % 2])]->obstruct = i % 3 == 0;
  ExpectSameAnswers("a crowd");
  for (int i = 0; i < 15; i++) entity[i]->setxy(pick(0, 60), 100 + pick(0, 30));
  ExpectSameAnswers("the crowd spread");
  ExpectSameAreas(rng, "the crowd spread");
  delete current_map;
  FreeAllCHRs();
}

// ObstructAt joins the obstruction layer and the obstructing entities; without a map every
// pixel counts as outside it, which is blocked.
TEST(EntityGrid, ObstructAtCountsTheLayerAndObstructingEntities) {
  ScratchDir dir;
  UseDepth(16);
  WriteTileset("tiles.vsp", MakeTileset(4));
  WriteSprite("s.chr", MakeSprite());
  MAPData m = MakeMap(4, 4);
  m.obstructions[1 * 4 + 1] = 2;  // left half of cell (1, 1)
  WriteMapFile("o.map", m);
  EXPECT_TRUE(ObstructAt(5, 5));
  new MAP("o.map");
  int n = AllocateEntity(40, 0, "s.chr");
  struct Case {
    int x, y;
    bool obstructing;  // the entity's flag
    bool blocked;
  } cases[] = {
      {16, 16, false, true}, {23, 31, false, true}, {24, 16, false, false}, {0, 0, false, false},
      {-1, 0, false, true},  {64, 0, false, true},  {45, 5, false, false},  {45, 5, true, true},
  };
  for (const Case& c : cases) {
    entity[n]->obstruct = c.obstructing;
    EXPECT_EQ(ObstructAt(c.x, c.y), c.blocked) << c.x << "," << c.y;
  }
  delete current_map;
  FreeAllCHRs();
}
