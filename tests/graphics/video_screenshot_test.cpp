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

TEST(ScreenshotFrames, ThePageNumberGoesBeforeTheExtension) {
  struct Case {
    const char *base, *name;
  } cases[] = {
      {"shot.png", "shot-120.png"}, {"out/shot", "out/shot-120"},         {"a.b/shot", "a.b/shot-120"},
      {"x.tar.png", "x.tar-120.png"}, {".png", ".png-120"},
  };
  for (const Case& c : cases) EXPECT_EQ(screenshot_FrameName(c.base, 120), c.name) << c.base;
}

TEST(ScreenshotFrames, ChosenPagesAreWrittenBesidesTheLastAndBadListsAreRefused) {
  ScratchDir dir;
  // Page n (counted from the compile picture, page 1) is filled with grey n * 10.
  WriteFile("system.hc", R"(
void autoexec()
{
  int page;
  page = 1;
  while (1)
  {
    page++;
    RectFill(0, 0, 319, 239, MakeColor(page * 10, page * 10, page * 10), screen);
    ShowPage();
  }
}
)");
  WriteFile("halda.cfg", "windowmode 0\n");  // 32 bits: the greys come out exact
  RunResult r = RunGame(dir.path(), "", "HALDA3_SCREENSHOT=out.png HALDA3_SCREENSHOT_FRAMES=5,3,5,9 HALDA3_MAX_FRAMES=6");
  EXPECT_EQ(r.status, 0) << r.error;
  for (auto [name, grey] : {std::pair<const char*, int>{"out-3.png", 30}, {"out-5.png", 50}, {"out.png", 60}}) {
    Png shot = ReadPng(name);
    ASSERT_TRUE(shot.ok) << name;
    EXPECT_EQ(shot.rgb[0], grey) << name;
  }
  EXPECT_FALSE(FileExists("out-9.png"));  // the run ended before it
  EXPECT_FALSE(FileExists("out-6.png"));

  struct Bad {
    const char* env;
    const char* error;
  } bad[] = {
      {"HALDA3_SCREENSHOT=out.png HALDA3_SCREENSHOT_FRAMES=3,,4",
       "HALDA3_SCREENSHOT_FRAMES=3,,4: \"\" is not a page number (1 or more)\n"},
      {"HALDA3_SCREENSHOT=out.png HALDA3_SCREENSHOT_FRAMES=0", "HALDA3_SCREENSHOT_FRAMES=0: \"0\" is not a page number (1 or more)\n"},
      {"HALDA3_SCREENSHOT=out.png HALDA3_SCREENSHOT_FRAMES=12a",
       "HALDA3_SCREENSHOT_FRAMES=12a: \"12a\" is not a page number (1 or more)\n"},
      {"HALDA3_SCREENSHOT_FRAMES=4", "HALDA3_SCREENSHOT_FRAMES needs HALDA3_SCREENSHOT, whose name the screenshots take\n"},
  };
  for (const Bad& b : bad) {
    RunResult failed = RunGame(dir.path(), "", b.env);
    EXPECT_EQ(failed.status, 1) << b.env;
    EXPECT_EQ(failed.error, b.error);
  }
}

}  // namespace
