// The video layer under SDL's headless driver: modes, the screen handle, windows,
// visibility and the flip onto display surfaces of other sizes and depths.
#include "graphics/video.h"

#include <cstdint>

#include "core/log.h"
#include "files/handles.h"
#include "graphics/draw.h"
#include "input/mouse.h"
#include "support/fixtures.h"
#include "video_support.h"

namespace {

using namespace h3;
using namespace h3test;

class Video : public VideoTest {};

// The display surface's pixel at (x, y), as stored.
uint32_t surface_pixel(int x, int y) {
  SDL_Surface* s = sdl_gameWindow->surface;
  const unsigned char* row = static_cast<const unsigned char*>(s->pixels) + y * s->pitch;
  return s->format->BytesPerPixel == 4 ? reinterpret_cast<const uint32_t*>(row)[x]
                                       : reinterpret_cast<const uint16_t*>(row)[x];
}

TEST_F(Video, AModeMakesTheScreenImageHandleOneAndFillsTheTable) {
  struct Case {
    int bpp;
    int magenta;
    int bytes;
  } cases[] = {{16, 0xF81F, 2}, {32, 0xFF00FF, 4}};  // the headless driver mis-sizes 15-bit surfaces
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bpp);
    vid_Reset();
    sdl_video_init();
    ASSERT_EQ(vid_SetMode(320, 240, c.bpp, 1, 1), 1);
    EXPECT_TRUE(vid_initd);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(ImageForHandle(1), screen);
    EXPECT_EQ(gameWindow->getImage(), screen);
    EXPECT_TRUE(screen->shell);
    EXPECT_EQ(screen->bpp, c.bpp);
    EXPECT_EQ(screen->pitch, 320);
    EXPECT_EQ(screen->clip_x2, 319);
    EXPECT_EQ(screen->clip_y2, 239);
    EXPECT_EQ(vid_bytesperpixel, c.bytes);
    EXPECT_EQ(transColor, c.magenta);
    EXPECT_EQ(vid_xres, 320);
    EXPECT_EQ(gameWindow->getXres(), 320);
    EXPECT_EQ(gameWindow->getWidth(), 320);
    EXPECT_EQ(gameWindow->getHeight(), 240);
    EXPECT_EQ(sdl_gameWindow->surface->format->BitsPerPixel, c.bpp);
  }
}

TEST_F(Video, OnlyDriverOneSetsAMode) {
  EXPECT_EQ(vid_SetMode(320, 240, 16, 1, 0), 0);
  EXPECT_EQ(vid_SetMode(320, 240, 16, 1, 2), 0);
  EXPECT_FALSE(vid_initd);
  EXPECT_EQ(screen, nullptr);
}

TEST_F(Video, TheSameModeTwiceKeepsTheBufferAndTheImage) {
  ASSERT_EQ(vid_SetMode(320, 240, 16, 1, 1), 1);
  image* first = screen;
  void* pixels = screen->data;
  ASSERT_EQ(vid_SetMode(320, 240, 16, 1, 1), 1);
  EXPECT_EQ(screen, first);
  EXPECT_EQ(screen->data, pixels);
}

TEST_F(Video, ADepthChangeRebuildsTheScreenButKeepsTheDisplaySurface) {
  ASSERT_EQ(vid_SetMode(320, 240, 16, 1, 1), 1);
  SDL_Surface* surface = sdl_gameWindow->surface;
  ASSERT_EQ(vid_SetMode(320, 240, 32, 1, 1), 1);
  EXPECT_EQ(screen->bpp, 32);
  EXPECT_EQ(ImageForHandle(1), screen);
  EXPECT_EQ(MakeColor(255, 0, 255), 0xFF00FF);
  EXPECT_EQ(transColor, 0xFF00FF);
  EXPECT_EQ(sdl_gameWindow->surface, surface);
  // A new resolution is a new back buffer too, drawn into right away.
  gameWindow->setResolution(160, 100);
  EXPECT_EQ(screen->width, 160);
  EXPECT_EQ(gameWindow->getXres(), 160);
  EXPECT_EQ(vid_yres, 100);
  Clear(MakeColor(1, 2, 3), screen);
  EXPECT_EQ(ReadPixel(159, 99, screen), MakeColor(1, 2, 3));
}

TEST_F(Video, TheGameWindowIsWindowOneAndNoOtherCanBeMade) {
  EXPECT_EQ(vid_findAuxWindow(1), gameWindow);
  EXPECT_EQ(gameWindow->getHandle(), 1);
  EXPECT_EQ(gameWindow->getImageHandle(), 1);
  EXPECT_EQ(vid_findAuxWindow(2), nullptr);
  EXPECT_EQ(vid_findAuxWindow(0), nullptr);
  EXPECT_EQ(FatalMessage([] { vid_createAuxWindow("more"); }), "Creating new windows is not implemented.");
}

TEST_F(Video, BackBuffersOfNoSizeAreFatal) {
  EXPECT_EQ(FatalMessage([] { vid_SetMode(0, 240, 16, 1, 1); }), "Couldn't make back buffer of 0x240 at 16 bpp");
  EXPECT_EQ(FatalMessage([] { vid_SetMode(320, -5, 32, 1, 1); }), "Couldn't make back buffer of 320x-5 at 32 bpp");
}

TEST_F(Video, WindowedModesFallBackToSixteenBitsOnOddDesktops) {
  struct Case {
    int desktop, used;
  } cases[] = {{8, 16}, {24, 16}, {0, 16}, {15, 15}, {16, 16}, {32, 32}};
  for (const Case& c : cases) EXPECT_EQ(vid_WindowedDepth(c.desktop), c.used) << c.desktop;
}

TEST_F(Video, AHiddenWindowIsNotFlippedUntilShownAgain) {
  ASSERT_EQ(vid_SetMode(320, 240, 16, 1, 1), 1);
  PutPixel(5, 5, 0x1234, screen);
  Flip();
  EXPECT_EQ(surface_pixel(5, 5), 0x1234u);
  gameWindow->setVisibility(false);
  PutPixel(5, 5, 0x4321, screen);
  Flip();
  EXPECT_EQ(surface_pixel(5, 5), 0x1234u);
  gameWindow->setVisibility(true);
  Flip();
  EXPECT_EQ(surface_pixel(5, 5), 0x4321u);
}

// The back buffer appears at the largest whole factor that fits, centred with a black
// border; on a display smaller than the game it shrinks to fit, keeping its shape.
TEST_F(Video, FlipScalesTheBackBufferIntoTheLargestWholeFactorThatFits) {
  ASSERT_EQ(vid_SetMode(320, 240, 32, 1, 1), 1);
  for (int y = 0; y < 240; y++)
    for (int x = 0; x < 320; x++) PutPixel(x, y, x << 8 | y, screen);
  struct Case {
    int w, h;
    vid_View view;
  } cases[] = {
      {640, 480, {0, 0, 640, 480}},     {960, 720, {0, 0, 960, 720}},   {1280, 800, {160, 40, 960, 720}},
      {500, 300, {90, 30, 320, 240}},   {700, 1000, {30, 260, 640, 480}}, {160, 120, {0, 0, 160, 120}},
      {100, 300, {0, 112, 100, 75}},    {1, 1, {0, 0, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    gameWindow->setSize(c.w, c.h);
    ASSERT_EQ(gameWindow->getWidth(), c.w);
    vid_View v = vid_GameView();
    EXPECT_EQ(v.x, c.view.x);
    EXPECT_EQ(v.y, c.view.y);
    EXPECT_EQ(v.w, c.view.w);
    EXPECT_EQ(v.h, c.view.h);
    // Paint the whole surface first: the border must be drawn black, not left alone.
    SDL_FillRect(sdl_gameWindow->surface, nullptr, 0x123456);
    Flip();
    for (int y = 0; y < c.h; y += 7)
      for (int x = 0; x < c.w; x += 5) {
        bool inside = x >= v.x && x < v.x + v.w && y >= v.y && y < v.y + v.h;
        uint32_t want = 0;
        if (inside) want = (uint32_t)((x - v.x) * 320 / v.w << 8 | (y - v.y) * 240 / v.h);
        ASSERT_EQ(surface_pixel(x, y), want) << x << "," << y;
      }
    int lx = v.x + v.w - 1, ly = v.y + v.h - 1;  // the view's last pixel shows the buffer's last
    EXPECT_EQ(surface_pixel(lx, ly), (uint32_t)((v.w - 1) * 320 / v.w << 8 | (v.h - 1) * 240 / v.h));
  }
  // The back buffer shrinks under a larger display: still only its own pixels are read.
  gameWindow->setSize(320, 240);
  gameWindow->setResolution(32, 24);
  Clear(0x00FF00, screen);
  Flip();
  EXPECT_EQ(surface_pixel(319, 239), 0x00FF00u);
}

// The first window's factor: windowscale when it is 1 or more (at most 8), else the
// largest whole factor the desktop holds, and 1 when the desktop is unknown or too small.
TEST_F(Video, TheFirstWindowIsScaledByWindowscaleOrToFitTheDesktop) {
  struct Case {
    int setting, xres, yres, desktop_w, desktop_h, factor;
  } cases[] = {
      {0, 320, 240, 1280, 800, 3}, {0, 320, 240, 1920, 1080, 4}, {0, 320, 240, 800, 600, 2},
      {0, 400, 300, 800, 600, 2},  {0, 320, 240, 300, 200, 1},   {0, 320, 240, 0, 0, 1},
      {2, 320, 240, 1280, 800, 2}, {5, 320, 240, 800, 600, 5},   {9, 320, 240, 0, 0, 8},
  };
  for (const Case& c : cases)
    EXPECT_EQ(vid_ScaleFor(c.setting, c.xres, c.yres, c.desktop_w, c.desktop_h), c.factor)
        << c.setting << " " << c.xres << "x" << c.yres << " on " << c.desktop_w << "x" << c.desktop_h;

  windowscale = 3;
  EXPECT_EQ(vid_SetMode(320, 240, 16, 1, 1), 1);
  windowscale = 0;
  EXPECT_EQ(gameWindow->getWidth(), 960);
  EXPECT_EQ(gameWindow->getHeight(), 720);
  EXPECT_EQ(gameWindow->getXres(), 320);
  PutPixel(10, 20, 0x1234, screen);
  PutPixel(11, 20, 0x4321, screen);
  Flip();
  for (int dy = 0; dy < 3; dy++)
    for (int dx = 0; dx < 3; dx++) {
      EXPECT_EQ(surface_pixel(30 + dx, 60 + dy), 0x1234u);
      EXPECT_EQ(surface_pixel(33 + dx, 60 + dy), 0x4321u);
    }
  // Later modes keep the window; the new buffer is shown in it at the factor that fits.
  ASSERT_EQ(vid_SetMode(640, 480, 16, 1, 1), 1);
  EXPECT_EQ(gameWindow->getWidth(), 960);
  vid_View v = vid_GameView();
  EXPECT_EQ(v.w, 640);
  EXPECT_EQ(v.x, 160);
}

// Full screen covers the desktop with the game at the largest factor that fits; the
// back buffer, the resolution and the window size scripts read stay as they were, and a
// size set meanwhile is the window's on the way back.
TEST_F(Video, FullScreenKeepsWhatScriptsSee) {
  vid_desktop_w = 800;
  vid_desktop_h = 600;
  struct Restore {
    ~Restore() { vid_desktop_w = vid_desktop_h = 0; }
  } restore;
  EXPECT_FALSE(vid_SetFullScreen(true));  // no surface yet
  ASSERT_EQ(vid_SetMode(320, 240, 16, 1, 1), 1);
  ASSERT_EQ(gameWindow->getWidth(), 640);  // the factor that fits the desktop
  image* kept = screen;
  PutPixel(0, 0, 0x1234, screen);
  ASSERT_TRUE(vid_SetFullScreen(true));
  EXPECT_FALSE(vid_SetFullScreen(true));
  EXPECT_EQ(sdl_gameWindow->surface->w, 800);
  EXPECT_TRUE(sdl_gameWindow->surface->flags & SDL_FULLSCREEN);
  EXPECT_EQ(screen, kept);
  EXPECT_EQ(gameWindow->getWidth(), 640);
  EXPECT_EQ(gameWindow->getXres(), 320);
  // Shown at once, twice as big, in the middle.
  EXPECT_EQ(surface_pixel(80, 60), 0x1234u);
  EXPECT_EQ(surface_pixel(81, 61), 0x1234u);
  EXPECT_EQ(surface_pixel(79, 59), 0u);
  mouse_set(100, 50);
  int rx, ry;
  SDL_GetMouseState(&rx, &ry);
  EXPECT_EQ(rx, 280);
  EXPECT_EQ(ry, 160);
  EXPECT_EQ(mouse_x, 100);
  EXPECT_EQ(mouse_y, 50);
  SDL_WarpMouse(5, 599);  // over the border: the nearest edge of the game
  mouse_Update();
  EXPECT_EQ(mouse_x, 0);
  EXPECT_EQ(mouse_y, 239);

  gameWindow->setSize(500, 400);
  EXPECT_EQ(sdl_gameWindow->surface->w, 800);
  EXPECT_EQ(gameWindow->getWidth(), 500);
  vid_ToggleFullScreen();
  EXPECT_FALSE(sdl_gameWindow->fullscreen);
  EXPECT_EQ(sdl_gameWindow->surface->w, 500);
  EXPECT_FALSE(sdl_gameWindow->surface->flags & SDL_FULLSCREEN);
  EXPECT_EQ(surface_pixel(90, 80), 0x1234u);
}

TEST_F(Video, FlipConvertsWhenTheDepthChangedUnderTheSurface) {
  ASSERT_EQ(vid_SetMode(320, 240, 16, 1, 1), 1);
  ASSERT_EQ(vid_SetMode(320, 240, 32, 1, 1), 1);
  ASSERT_EQ(sdl_gameWindow->surface->format->BitsPerPixel, 16);
  PutPixel(10, 20, MakeColor(255, 128, 8), screen);
  Flip();
  EXPECT_EQ(surface_pixel(10, 20), (uint32_t)((31 << 11) | (32 << 5) | 1));
}

TEST_F(Video, AResizeEventMakesANewSurfaceAndKeepsTheBackBuffer) {
  ASSERT_EQ(vid_SetMode(320, 240, 16, 1, 1), 1);
  image* kept = screen;
  SDL_ResizeEvent e = {};
  e.type = SDL_VIDEORESIZE;
  e.w = 640;
  e.h = 480;
  handleResize(e);
  EXPECT_EQ(gameWindow->getWidth(), 640);
  EXPECT_EQ(screen, kept);
  EXPECT_EQ(gameWindow->getXres(), 320);
}

TEST_F(Video, TheMouseIsScaledBetweenWindowAndGamePixels) {
  ASSERT_EQ(vid_SetMode(320, 240, 16, 1, 1), 1);
  gameWindow->setSize(640, 480);
  mouse_set(100, 50);
  int rx, ry;
  SDL_GetMouseState(&rx, &ry);
  EXPECT_EQ(rx, 200);
  EXPECT_EQ(ry, 100);
  EXPECT_EQ(mouse_x, 100);
  EXPECT_EQ(mouse_y, 50);
  mouse_set(-10, 5000);  // off the window: pinned, never wrapped
  SDL_GetMouseState(&rx, &ry);
  EXPECT_EQ(rx, 0);
  EXPECT_EQ(ry, 479);
}

}  // namespace
