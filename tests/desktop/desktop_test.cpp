// The program on a desktop, under an X server with a real window: its size for each
// windowscale and desktop, pictures of it against the game's frame, the mouse mapped back
// to game pixels, Alt+Enter, F12, F5 and the frame cap. scripts/desktop_tests.sh starts the
// server with three screens and runs this program.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "graphics/video_support.h"
#include "support/fixtures.h"
#include "xsupport.h"

using namespace h3test;

namespace {

// A frame with stripes of many colours and one lone pixel, so a shift, a wrong factor or a
// stretched axis shows. Every page it logs what the scripts see of the mouse and the window
// when that changed, and after half a second the number of pages shown in the next second.
// Escape ends it.
const char* kGame = R"(
int lastx, lasty, ww, wh, start, frames, before, counted;
void Pattern()
{
  int i;
  for (i = 0; i < 40; i++) { RectFill(i * 8, 0, i * 8 + 7, 239, MakeColor(i * 6, 250 - (i * 6), i * 37 % 256), screen); }
  for (i = 0; i < 24; i++) { RectFill(0, i * 10, 319, i * 10 + 2, MakeColor(i * 10, i * 5, 255 - (i * 10)), screen); }
  SetPixel(1, 1, MakeColor(255, 255, 255), screen);
}
void autoexec()
{
  Pattern();
  lastx = -1;
  start = timer;
  before = -1;
  while (1)
  {
    ShowPage();
    UpdateControls();
    if (WindowGetWidth(1) != ww || WindowGetHeight(1) != wh)
    {
      ww = WindowGetWidth(1);
      wh = WindowGetHeight(1);
      Log("window " + str(ww) + " " + str(wh));
    }
    if (mouse.x != lastx || mouse.y != lasty)
    {
      lastx = mouse.x;
      lasty = mouse.y;
      Log("mouse " + str(lastx) + " " + str(lasty));
    }
    frames++;
    if (before < 0 && timer >= start + 50) { before = frames; }
    if (counted == 0 && timer >= start + 150) { Log("frames " + str(frames - before)); counted = 1; }
    // A key tapped between two pages may be up again already: lastpressed keeps it.
    if (lastpressed == SCAN_F5) { lastpressed = 0; Log("the script saw F5"); }
    if (lastpressed == SCAN_ESC) { Exit(""); }
  }
}
)";

class Desktop : public testing::Test {
 protected:
  void SetUp() override {
    if (!HaveDisplay()) GTEST_SKIP() << "no X server (DISPLAY is not set)";
  }
  void WriteGame(const std::string& cfg) {
    WriteFile("system.hc", kGame);
    WriteFile("halda.cfg", cfg);
  }
  ScratchDir dir;
};

struct View {
  int x, y, w, h;
};

// Checks that the picture shows `frame` scaled into `view` and black everywhere else, at
// the precision of the X server's pixels.
void ExpectShows(const Picture& pic, const Png& frame, View view) {
  ASSERT_TRUE(pic.ok);
  ASSERT_TRUE(frame.ok);
  int wrong = 0;
  std::string first;
  for (int y = 0; y < pic.height; y++)
    for (int x = 0; x < pic.width; x++) {
      unsigned char want[3] = {0, 0, 0};
      if (x >= view.x && x < view.x + view.w && y >= view.y && y < view.y + view.h) {
        int fx = (x - view.x) * frame.width / view.w, fy = (y - view.y) * frame.height / view.h;
        for (int c = 0; c < 3; c++) want[c] = frame.rgb[((size_t)fy * frame.width + fx) * 3 + c];
      }
      const unsigned char* got = pic.at(x, y);
      for (int c = 0; c < 3; c++)
        if (got[c] >> (8 - pic.bits[c]) != want[c] >> (8 - pic.bits[c])) {
          if (!wrong++)
            first = std::to_string(x) + "," + std::to_string(y) + " channel " + std::to_string(c) + ": " +
                    std::to_string(got[c]) + " for " + std::to_string(want[c]);
          break;
        }
    }
  EXPECT_EQ(wrong, 0) << "first at " << first;
}

TEST_F(Desktop, TheWindowIsTheGameScaledByWindowscale) {
  struct Case {
    int screen;
    const char* cfg;
    int w, h;
  } cases[] = {
      {0, "", 960, 720},                          // 1280x800: 3 fits
      {0, "windowscale 2\n", 640, 480},
      {0, "windowscale 1\n", 320, 240},
      {1, "", 1280, 960},                         // 1920x1080: 4
      {1, "windowscale 0\nxres 640\nyres 480\n", 1280, 960},
      {2, "", 640, 480},                          // 800x600 at 16 bits: 2
      {2, "xres 400\nyres 300\n", 800, 600},      // exactly the desktop
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "screen " << c.screen << ": " << c.cfg);
    WriteGame(c.cfg);
    Game game(dir.path(), c.screen);
    ASSERT_TRUE(game.found()) << game.log();
    ASSERT_FALSE(game.window().empty());
    int w, h;
    game.Size(w, h);
    EXPECT_EQ(w, c.w);
    EXPECT_EQ(h, c.h);
    EXPECT_EQ(game.WaitForLog("window "), "window " + std::to_string(c.w) + " " + std::to_string(c.h));
    EXPECT_EQ(game.Quit(), 0) << game.log();
  }
}

TEST_F(Desktop, TheWindowShowsTheFrameScaledAndF12SavesTheFrame) {
  struct Case {
    int screen, factor;
  } cases[] = {{0, 3}, {2, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "screen " << c.screen);
    remove("screenshot-0001.png");
    WriteGame("");
    Game game(dir.path(), c.screen);
    ASSERT_TRUE(game.found()) << game.log();
    game.Xdo("key F12");
    ASSERT_EQ(game.WaitForLog("Screenshot "), "Screenshot screenshot-0001.png") << game.log();
    Png frame = ReadPng("screenshot-0001.png");
    ASSERT_EQ(frame.width, 320);
    ASSERT_EQ(frame.height, 240);
    ExpectShows(game.Shot(), frame, {0, 0, 320 * c.factor, 240 * c.factor});
    EXPECT_EQ(game.Quit(), 0) << game.log();
  }
}

TEST_F(Desktop, AltEnterSwitchesToFullScreenAndBackUnseenByTheScripts) {
  WriteGame("");
  Game game(dir.path(), 0);
  ASSERT_TRUE(game.found()) << game.log();
  game.Xdo("key F12");
  ASSERT_FALSE(game.WaitForLog("Screenshot ").empty());
  Png frame = ReadPng("screenshot-0001.png");
  game.Xdo("mousemove --window " + game.window() + " 151 92");
  EXPECT_EQ(game.WaitForLog("mouse 50 30"), "mouse 50 30") << game.log();

  game.Xdo("key alt+Return");
  int w = 0, h = 0;
  for (int tries = 0; tries < 50 && w != 1280; tries++) {
    game.Size(w, h);
    if (w != 1280) usleep(100000);
  }
  EXPECT_EQ(w, 1280);
  EXPECT_EQ(h, 800);
  ExpectShows(game.Shot(true), frame, {160, 40, 960, 720});  // 3 fits, centred
  game.Xdo("mousemove 461 222");                             // screen pixels: game (100, 60)
  EXPECT_EQ(game.WaitForLog("mouse 100 60"), "mouse 100 60") << game.log();
  game.Xdo("mousemove 5 795");  // over the border: the nearest edge
  EXPECT_EQ(game.WaitForLog("mouse 0 239"), "mouse 0 239") << game.log();

  game.Xdo("key alt+Return");
  for (int tries = 0; tries < 50 && w != 960; tries++) {
    game.Size(w, h);
    if (w != 960) usleep(100000);
  }
  EXPECT_EQ(w, 960);
  EXPECT_EQ(h, 720);
  ExpectShows(game.Shot(), frame, {0, 0, 960, 720});
  EXPECT_EQ(game.Quit(), 0);
  std::string log = game.log();
  EXPECT_EQ(log.find("window "), log.rfind("window ")) << "the scripts saw the window change:\n" << log;
  EXPECT_EQ(log.find("selected"), std::string::npos);
}

// A full-screen game (windowmode 0) opens on the whole desktop; scripts see the window it
// would have, and Alt+Enter gives that window.
TEST_F(Desktop, AFullScreenGameOpensOnTheWholeDesktop) {
  WriteGame("windowmode 0\n");
  Game game(dir.path(), 0);
  ASSERT_TRUE(game.found()) << game.log();
  EXPECT_EQ(game.WaitForLog("window "), "window 960 720");
  game.Xdo("key F12");
  ASSERT_FALSE(game.WaitForLog("Screenshot ").empty()) << game.log();
  ExpectShows(game.Shot(true), ReadPng("screenshot-0001.png"), {160, 40, 960, 720});
  game.Xdo("key alt+Return");
  std::string found;
  for (int tries = 0; tries < 50 && found.empty(); tries++) {
    found = Shell("DISPLAY=" + ScreenDisplay(0) + " xdotool search --onlyvisible --class halda3 2>/dev/null");
    if (found.empty()) usleep(100000);
  }
  ASSERT_FALSE(found.empty());
  std::string size = Shell("DISPLAY=" + ScreenDisplay(0) + " xdotool getwindowgeometry " + found.substr(0, found.find('\n')));
  EXPECT_NE(size.find("Geometry: 960x720"), std::string::npos) << size;
  EXPECT_EQ(game.Quit(), 0);
}

TEST_F(Desktop, AResizedWindowKeepsWholeFactorsWithABlackBorder) {
  WriteGame("");
  Game game(dir.path(), 0);
  ASSERT_TRUE(game.found()) << game.log();
  game.Xdo("key F12");
  ASSERT_FALSE(game.WaitForLog("Screenshot ").empty());
  Png frame = ReadPng("screenshot-0001.png");
  game.Xdo("windowsize --sync " + game.window() + " 1000 500");
  EXPECT_EQ(game.WaitForLog("window 1000"), "window 1000 500") << game.log();
  ExpectShows(game.Shot(), frame, {180, 10, 640, 480});  // 2 fits
  game.Xdo("mousemove --window " + game.window() + " 201 51");
  EXPECT_EQ(game.WaitForLog("mouse 10 20"), "mouse 10 20") << game.log();
  EXPECT_EQ(game.Quit(), 0);
}

TEST_F(Desktop, TheFrameCapHoldsTheRateWithinTenPercent) {
  for (int fps : {30, 60}) {
    SCOPED_TRACE(fps);
    WriteGame("maxfps " + std::to_string(fps) + "\n");
    Game game(dir.path(), 0);
    ASSERT_TRUE(game.found()) << game.log();
    std::string line = game.WaitForLog("frames ");
    ASSERT_FALSE(line.empty()) << game.log();
    int frames = atoi(line.c_str() + 7);
    EXPECT_GE(frames, fps * 9 / 10);
    EXPECT_LE(frames, fps * 11 / 10);
    EXPECT_EQ(game.Quit(), 0);
  }
}

// No map loads in these games, so F5 finds nothing to reload; it is the program's outside
// release mode and the scripts' in it.
TEST_F(Desktop, F5IsTheReloadKeyOutsideReleaseMode) {
  WriteGame("");
  {
    Game game(dir.path(), 0);
    ASSERT_TRUE(game.found()) << game.log();
    game.Xdo("key F5");
    EXPECT_EQ(game.WaitForLog("F5: "), "F5: no map is loaded, nothing to reload") << game.log();
    EXPECT_EQ(game.Quit(), 0);
    EXPECT_EQ(game.log().find("the script saw F5"), std::string::npos);
  }
  WriteFile("halda.cfg", "releasemode 1\n");  // runs the system.xhc compiled just now
  Game game(dir.path(), 0);
  ASSERT_TRUE(game.found()) << game.log();
  game.Xdo("key F5");
  EXPECT_EQ(game.WaitForLog("the script saw F5"), "the script saw F5") << game.log();
  EXPECT_EQ(game.Quit(), 0);
  EXPECT_EQ(game.log().find("F5: "), std::string::npos);
}

}  // namespace
