// Entity drawing at both depths: the frame chosen (idle by facing, walking strand, special
// frame), its placement by hot spot and camera, transparency, and the depth order.
#include <gtest/gtest.h>

#include "engine/chr.h"
#include "engine/entity.h"
#include "engine/frameloop.h"
#include "engine/globals.h"
#include "graphics/draw_support.h"
#include "graphics/image.h"
#include "support/fixtures.h"
#include "support/mapfiles.h"

using namespace h3;
using namespace h3test;

namespace {

int SpriteColour(int frame, int x, int y) {
  RGB c = SpriteRGB(frame, x, y);
  return MakeColor(c.r, c.g, c.b);
}

class EntityDraw : public AtDepth {
 protected:
  void SetUp() override {
    AtDepth::SetUp();
    saved_screen_ = screen;
    screen_ = Filled(96, 80, 0);
    screen = screen_.get();
    xwin = ywin = 0;
    // 16x32 frames, hot box at (2, 4) in the frame; the frame's top-left pixel is
    // transparent. Idle frames 1 down, 2 up, 3 left, 4 right; walking right shows 5 then 6.
    CHRData c = MakeSprite(16, 32, 7);
    c.hotx = 2;
    c.hoty = 4;
    c.hotw = c.hoth = 8;
    c.idle[0] = 1, c.idle[1] = 2, c.idle[2] = 3, c.idle[3] = 4;
    c.strands[3] = "F5W2F6W2";
    for (int f = 0; f < 7; f++) SetSpritePixel(c, f, 0, 0, {255, 0, 255});
    WriteSprite("walker.chr", c);
  }
  void TearDown() override {
    FreeEntities();
    FreeAllCHRs();
    screen = saved_screen_;
    xwin = ywin = 0;
    AtDepth::TearDown();
  }
  // Whether frame f is drawn with the hot box's top-left at screen (x, y).
  void ExpectFrameAt(int f, int x, int y) {
    EXPECT_EQ(ReadPixel(x - 2, y - 4, screen), 0) << "transparent corner";
    EXPECT_EQ(ReadPixel(x - 1, y - 4, screen), SpriteColour(f, 1, 0));
    EXPECT_EQ(ReadPixel(x, y, screen), SpriteColour(f, 2, 4));
    EXPECT_EQ(ReadPixel(x + 13, y + 27, screen), SpriteColour(f, 15, 31));
    EXPECT_EQ(ReadPixel(x + 14, y + 27, screen), 0) << "right of the frame";
  }

  ScratchDir dir_;
  Image screen_;
  image* saved_screen_ = nullptr;
};

}  // namespace

TEST_P(EntityDraw, ChoosesTheFrameAndPlacesItByHotSpotAndCamera) {
  struct Case {
    const char* what;
    int face, specframe;
    bool walking;
    int ticks;  // walking animation ticks before the draw
    int frame;
  } cases[] = {
      {"idle down", 2, 0, false, 0, 1},     {"idle up", 1, 0, false, 0, 2},
      {"idle left", 3, 0, false, 0, 3},     {"idle right", 4, 0, false, 0, 4},
      {"idle, facing outside 1-4", 0, 0, false, 0, 1},
      {"walking, first frame of the strand", 4, 0, true, 1, 5},
      {"walking, second frame", 4, 0, true, 3, 6},
      {"walking, the strand wraps", 4, 0, true, 5, 5},
      {"special frame while standing", 4, 6, false, 0, 6},
      {"special frame while walking", 4, 3, true, 3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Clear(0, screen);
    int n = AllocateEntity(40, 30, "walker.chr");
    Entity* e = entity[n];
    e->setface(c.face);
    e->specframe = c.specframe;
    if (c.walking) {
      e->set_waypoint(80, 30);
      for (int i = 0; i < c.ticks; i++) e->move_tick();
    }
    xwin = 10;
    ywin = 5;
    e->draw();
    EXPECT_EQ(e->frame, c.frame);
    ExpectFrameAt(c.frame, e->getx() - 10, e->gety() - 5);
    FreeEntities();
  }
}

TEST_P(EntityDraw, LowerEntitiesAreDrawnOverHigherOnesAndTiesByNumber) {
  int a = AllocateEntity(40, 40, "walker.chr");  // lowest: drawn last
  int b = AllocateEntity(40, 30, "walker.chr");
  int c = AllocateEntity(40, 30, "walker.chr");  // same y as b, higher number: over b
  entity[a]->setface(1);
  entity[b]->setface(3);
  entity[c]->setface(4);
  RenderEntities();
  EXPECT_EQ(ReadPixel(40, 30, screen), SpriteColour(4, 2, 4)) << "c over b";
  EXPECT_EQ(ReadPixel(40, 40, screen), SpriteColour(2, 2, 4)) << "a over both";
  entity[a]->visible = false;
  Clear(0, screen);
  RenderEntities();
  EXPECT_EQ(ReadPixel(40, 40, screen), SpriteColour(4, 2, 14)) << "a hidden";
}

INSTANTIATE_TEST_SUITE_P(Depths, EntityDraw, testing::Values(16, 32), DepthName);

// Destroying an entity unlinks it from its chain, so neither neighbour keeps a pointer to it.
TEST(EntityChain, ADestroyedEntityLeavesNoPointerBehind) {
  ScratchDir dir;
  UseDepth(16);
  WriteSprite("s.chr", MakeSprite());
  Entity* leader = new Entity(0, 0, "s.chr");
  Entity* middle = new Entity(0, 0, "s.chr");
  Entity* tail = new Entity(0, 0, "s.chr");
  middle->stalk(leader);
  tail->stalk(middle);
  delete leader;
  EXPECT_EQ(middle->leader, nullptr);
  EXPECT_EQ(middle->follower, tail);
  delete middle;
  EXPECT_EQ(tail->leader, nullptr);
  delete tail;
  FreeAllCHRs();
}
