// HALDA3_SCREENSHOT: the last frame flipped, written as a PNG when the video layer closes,
// read back and compared pixel for pixel; also from the real program.
#include <cstdlib>

#include "core/log.h"
#include "engine/page.h"
#include "game/startup.h"
#include "graphics/draw.h"
#include "graphics/screenshot.h"
#include "graphics/video.h"
#include "support/fixtures.h"
#include "video_support.h"

namespace {

using namespace h3;
using namespace h3test;

class Screenshot : public VideoTest {
 protected:
  void SetUp() override {
    VideoTest::SetUp();
    setenv("HALDA3_SCREENSHOT", "shot.png", 1);
  }
  void TearDown() override {
    unsetenv("HALDA3_SCREENSHOT");
    VideoTest::TearDown();
  }
  ScratchDir dir;
};

// A picture with every channel varying, so a wrong layout or byte order shows.
void draw_pattern() {
  for (int y = 0; y < screen->height; y++)
    for (int x = 0; x < screen->width; x++) PutPixel(x, y, MakeColor(x * 4 & 255, y * 8 & 255, (x + y) & 255), screen);
}

void expect_png_is_screen(const Png& png, const std::vector<int>& colours) {
  ASSERT_TRUE(png.ok);
  ASSERT_EQ(png.width, screen->width);
  ASSERT_EQ(png.height, screen->height);
  for (int i = 0; i < png.width * png.height; i++) {
    int r, g, b;
    GetColor(colours[i], r, g, b);
    ASSERT_EQ(png.rgb[i * 3], r) << "pixel " << i;
    ASSERT_EQ(png.rgb[i * 3 + 1], g) << "pixel " << i;
    ASSERT_EQ(png.rgb[i * 3 + 2], b) << "pixel " << i;
  }
}

std::vector<int> screen_colours() {
  std::vector<int> c;
  for (int y = 0; y < screen->height; y++)
    for (int x = 0; x < screen->width; x++) c.push_back(ReadPixel(x, y, screen));
  return c;
}

TEST_F(Screenshot, TheLastFrameFlippedIsWrittenAtBothDepths) {
  for (int bpp : {16, 32}) {
    SCOPED_TRACE(bpp);
    vid_Reset();
    sdl_video_init();
    ASSERT_EQ(vid_SetMode(64, 40, bpp, 1, 1), 1);
    draw_pattern();
    std::vector<int> shown = screen_colours();
    ShowPage();
    Clear(MakeColor(255, 255, 255), screen);  // drawn after the last flip: never shown
    vid_Close();
    expect_png_is_screen(ReadPng("shot.png"), shown);
  }
}

TEST_F(Screenshot, AFatalErrorWritesItToo) {
  ASSERT_EQ(vid_SetMode(32, 16, 16, 1, 1), 1);
  draw_pattern();
  std::vector<int> shown = screen_colours();
  Flip();
  EXPECT_THROW(err("Something broke"), FatalError);
  expect_png_is_screen(ReadPng("shot.png"), shown);
}

TEST_F(Screenshot, WithoutAFlipTheScreenAsItIsIsWritten) {
  ASSERT_EQ(vid_SetMode(20, 10, 32, 1, 1), 1);
  draw_pattern();
  vid_Close();
  expect_png_is_screen(ReadPng("shot.png"), screen_colours());
}

TEST_F(Screenshot, NothingIsWrittenWhenNotAskedFor) {
  unsetenv("HALDA3_SCREENSHOT");
  ASSERT_EQ(vid_SetMode(20, 10, 16, 1, 1), 1);
  Flip();
  vid_Close();
  EXPECT_FALSE(FileExists("shot.png"));
}

// The program shows the compile picture first; ended after that frame, its screenshot must
// be exactly what the same drawing gives here, in the mode the configuration chose.
TEST_F(Screenshot, TheProgramWritesTheFrameItShowedInTheModeItChose) {
  struct Case {
    const char* cfg;
    int width, height, bpp;
  } cases[] = {
      {"", 320, 240, 16},  // windowed: the headless desktop's 8 bits fall back to 16
      {"windowmode 0\n", 320, 240, 32},
      {"windowmode\n", 320, 240, 32},  // a key with no value reads as 0: full screen
      {"xres 200\nyres 100\n", 200, 100, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cfg);
    WriteFile("halda.cfg", c.cfg);
    WriteFile("system.hc", "void autoexec() {}\n");
    remove("shot.png");
    RunResult r = RunGame(dir.path(), "", "HALDA3_SCREENSHOT=shot.png HALDA3_MAX_FRAMES=1");
    EXPECT_EQ(r.status, 0) << r.log << r.error;
    Png png = ReadPng("shot.png");
    ASSERT_TRUE(png.ok) << r.log;

    vid_Reset();
    sdl_video_init();
    ASSERT_EQ(vid_SetMode(c.width, c.height, c.bpp, 1, 1), 1);
    DisplayCompileImage();
    std::vector<int> shown = screen_colours();
    expect_png_is_screen(png, shown);
    int lit = 0;
    for (int colour : shown) lit += colour != 0;
    EXPECT_GT(lit, c.width * c.height / 4) << "the picture itself, not only the black around it";
  }
}

// The screenshot key's files: the last frame flipped, under the first free number, named
// in the log; a kept frame of another depth gives way to the screen as it is.
TEST_F(Screenshot, TheKeyWritesTheLastFrameUnderTheNextFreeNumber) {
  unsetenv("HALDA3_SCREENSHOT");
  screenshot_keep = log_on = true;
  struct Restore {
    ~Restore() { screenshot_keep = log_on = false; }
  } restore;
  ASSERT_EQ(vid_SetMode(48, 30, 16, 1, 1), 1);
  draw_pattern();
  std::vector<int> shown = screen_colours();
  Flip();
  Clear(MakeColor(255, 255, 255), screen);  // drawn after the flip: not in the screenshot
  WriteFile("screenshot-0002.png", "taken");
  EXPECT_EQ(screenshot_TakeNumbered(), "screenshot-0001.png");
  EXPECT_EQ(screenshot_TakeNumbered(), "screenshot-0003.png");
  EXPECT_EQ(ReadFile("screenshot-0002.png"), "taken");
  expect_png_is_screen(ReadPng("screenshot-0001.png"), shown);
  expect_png_is_screen(ReadPng("screenshot-0003.png"), shown);
  std::string log = ReadFile("h3.txt");
  EXPECT_NE(log.find("screenshot-0001.png"), std::string::npos) << log;
  EXPECT_NE(log.find("screenshot-0003.png"), std::string::npos) << log;

  ASSERT_EQ(vid_SetMode(48, 30, 32, 1, 1), 1);
  draw_pattern();
  EXPECT_EQ(screenshot_TakeNumbered(), "screenshot-0004.png");
  expect_png_is_screen(ReadPng("screenshot-0004.png"), screen_colours());
}

}  // namespace
