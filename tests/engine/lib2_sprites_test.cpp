// Script sprites: slot handling and drawing at page show, in both pixel formats.
#include <gtest/gtest.h>

#include "engine/globals.h"
#include "engine/sprites.h"
#include "files/handles.h"
#include "graphics/draw_support.h"

using namespace h3;
using namespace h3test;

namespace {
// Gives a test a black 64 x 48 screen, the camera at (0, 0), a restarted handle table and no
// sprites. Tests fill slots of the global table by hand, call RenderSprites and read pixels back
// with At.
class Sprites : public AtDepth {
 protected:
  void SetUp() override {
    AtDepth::SetUp();
    Handle::init();
    Handle::forceAlloc(Handle::kImage, 2);
    saved_screen_ = screen;
    screen_ = Filled(64, 48, MakeColor(0, 0, 0));
    screen = screen_.get();
    xwin = ywin = 0;
    ResetSprites();
  }
  void TearDown() override {
    ResetSprites();
    // The global has to point back before the fixture goes, or it would be left aimed at the freed
    // screen_.
    screen = saved_screen_;
    xwin = ywin = 0;
    AtDepth::TearDown();
  }
  // A 2x2 image of colour c with its bottom-right pixel transparent, under a new handle.
  int Sprite2x2(int c) {
    // x && y holds at (1, 1) alone, so the other three pixels carry c.
    images_.push_back(Painted(2, 2, [&](int x, int y) { return x && y ? transColor : c; }));
    return HandleForImage(images_.back().get());
  }
  int At(int x, int y) { return ReadPixel(x, y, screen); }

  Image screen_;
  image* saved_screen_ = nullptr;
  // Owns the pixels behind the handles, so they last until the sprites are drawn.
  std::vector<Image> images_;
};
}  // namespace

TEST_P(Sprites, MapCoordinatesMoveWithTheCameraScreenCoordinatesDoNot) {
  int red = MakeColor(255, 0, 0), green = MakeColor(0, 255, 0);
  xwin = 100;
  ywin = 50;
  // A third field of 0 means map coordinates: 120 - 100 = 20 and 60 - 50 = 10 on screen.
  sprites[0] = {120, 60, 0, Sprite2x2(red)};
  sprites[1] = {30, 20, 1, Sprite2x2(green)};
  RenderSprites();
  EXPECT_EQ(At(20, 10), red);
  EXPECT_EQ(At(30, 20), green);
  EXPECT_EQ(At(31, 21), MakeColor(0, 0, 0)) << "transparent pixel drawn";
}

TEST_P(Sprites, HigherSlotsCoverLowerOnesAndFreeSlotsDrawNothing) {
  int red = MakeColor(255, 0, 0), blue = MakeColor(0, 0, 255);
  sprites[3] = {5, 5, 1, Sprite2x2(red)};
  sprites[7] = {5, 5, 1, Sprite2x2(blue)};
  sprites[9] = {0, 0, 1, 0};  // free slot: its position means nothing
  RenderSprites();
  EXPECT_EQ(At(5, 5), blue);
  EXPECT_EQ(At(0, 0), MakeColor(0, 0, 0));
}

TEST_P(Sprites, LucencyIsSetAnewForEverySpriteAndOffAfterwards) {
  int white = MakeColor(255, 255, 255);
  sprites[0] = {0, 0, 1, Sprite2x2(white), 0, 0, 50};
  sprites[1] = {10, 0, 1, Sprite2x2(white), 0, 0, 0};
  // A leftover lucency that slot 1, with lucency 0, must not pick up.
  SetLucent(30);
  RenderSprites();
  EXPECT_EQ(At(0, 0), (white & tmask) >> 1);  // the 50 % blend of white over black
  EXPECT_EQ(At(10, 0), white);
  EXPECT_EQ(alpha, 0);
}

TEST_P(Sprites, BlendModesAndTheAlphaMapWins) {
  int grey = MakeColor(64, 64, 64);
  // On 128, adding 64 gives 192 and subtracting it 64; the tolerance of 8 covers the coarser
  // channels of the 16-bit depth.
  Clear(MakeColor(128, 128, 128), screen);
  sprites[0] = {0, 0, 1, Sprite2x2(grey), 0, 1};    // additive
  sprites[1] = {4, 0, 1, Sprite2x2(grey), 0, -1};   // subtractive
  int opaque_alpha = Sprite2x2(MakeColor(255, 255, 255));
  sprites[2] = {8, 0, 1, Sprite2x2(grey), opaque_alpha, 1};  // alpha map, addsub ignored
  RenderSprites();
  int r, g, b;
  GetColor(At(0, 0), r, g, b);
  EXPECT_NEAR(r, 192, 8);
  GetColor(At(4, 0), r, g, b);
  EXPECT_NEAR(r, 64, 8);
  EXPECT_EQ(At(8, 0), grey);
}

TEST_P(Sprites, GetSpriteFindsTheLowestFreeSlot) {
  EXPECT_EQ(GetSprite(), 0);
  // A slot is taken once its image handle is not 0; the colour 0 here is just black.
  sprites[0].image = Sprite2x2(0);
  EXPECT_EQ(GetSprite(), 1);
  for (Sprite& s : sprites) s.image = sprites[0].image;
  EXPECT_EQ(GetSprite(), -1);
  ResetSprites();
  EXPECT_EQ(GetSprite(), 0);
  EXPECT_EQ(sprites[255].x, 0);
}

INSTANTIATE_TEST_SUITE_P(Depths, Sprites, testing::Values(16, 32), DepthName);
