// A session played in a real window and recorded (keys and the mouse through xdotool, the
// clock in real time), then replayed headless: the same log and the same last frame.
#include <gtest/gtest.h>

#include <string>

#include "graphics/video_support.h"
#include "support/fixtures.h"
#include "xsupport.h"

using namespace h3test;

namespace {

// Everything the game shows and logs hangs on the input, the clock and the random numbers:
// a square moved by the arrow keys leaves a trail coloured by the timer, and each key, each
// mouse move and click is logged with the timer and a random draw. S sleeps; Escape ends it.
const char* kGame = R"(
int x, y, lastx, lasty, lastl;
void autoexec()
{
  Log("window shown");
  Log("first draw " + str(Random(0, 1000000)));
  x = 160;
  y = 120;
  lastx = -1;
  while (1)
  {
    ShowPage();
    if (key[SCAN_RIGHT]) { x++; }
    if (key[SCAN_LEFT]) { x--; }
    if (key[SCAN_DOWN]) { y++; }
    if (key[SCAN_UP]) { y--; }
    RectFill(x, y, x + 3, y + 3, MakeColor(timer * 7 % 256, timer * 3 % 256, 255 - (timer % 256)), screen);
    RectFill(0, 0, 60, 10, 0, screen);
    PrintString(1, 1, screen, 0, str(timer));
    if (lastpressed)
    {
      Log("key " + str(lastpressed) + " at " + str(timer) + " draw " + str(Random(0, 1000)));
      if (lastpressed == SCAN_ESC) { Exit(""); }
      if (lastpressed == SCAN_S) { Sleep(120); Log("slept until " + str(timer)); }
      lastpressed = 0;
    }
    if (mouse.x != lastx || mouse.y != lasty)
    {
      lastx = mouse.x;
      lasty = mouse.y;
      Log("mouse " + str(lastx) + " " + str(lasty) + " at " + str(timer));
    }
    if (mouse.l != lastl)
    {
      lastl = mouse.l;
      Log("button " + str(lastl) + " at " + str(timer));
      SetPixel(mouse.x, mouse.y, MakeColor(255, 255, 255), screen);
    }
  }
}
)";

TEST(ReplayOnADesktop, ASessionRecordedInAWindowReplaysHeadlessToTheSameLogAndFrame) {
  if (!HaveDisplay()) GTEST_SKIP() << "no X server (DISPLAY is not set)";
  ScratchDir dir;
  WriteFile("system.hc", kGame);
  WriteFile("halda.cfg", "maxfps 60\n");
  std::string recorded_log;
  {
    // Screen 2 is at 16 bits, the depth a headless window has, so the frames compare exactly.
    Game game(dir.path(), 2, "HALDA3_RECORD=session.rec HALDA3_SCREENSHOT=live.png");
    ASSERT_TRUE(game.found()) << game.log();
    game.Xdo("keydown Right sleep 0.3 keyup Right");
    game.Xdo("key Down Down s");
    game.Xdo("keydown Down sleep 0.2 keydown Left sleep 0.2 keyup Down keyup Left");
    game.Xdo("mousemove --window " + game.window() + " 201 121");
    EXPECT_FALSE(game.WaitForLog("mouse 100 60").empty()) << game.log();
    game.Xdo("mousedown 1 sleep 0.2 mouseup 1");
    game.Xdo("type hello");
    ASSERT_FALSE(game.WaitForLog("key 24").empty()) << game.log();  // the o
    EXPECT_EQ(game.Quit(), 0) << game.log();
    recorded_log = game.log();
  }
  // The session really was played: the keys, the sleep, the pointer and the click are there.
  for (const char* line : {"key 77 at", "key 31 at", "slept until", "key 75 at", "mouse 100 60", "button 1", "button 0",
                           "key 24 at", "key 1 at"})
    EXPECT_NE(recorded_log.find(line), std::string::npos) << line << " is not in\n" << recorded_log;

  std::string recording = ReadFile("session.rec");
  remove("h3.txt");
  RunResult replay = RunGame(dir.path(), "", "HALDA3_REPLAY=session.rec HALDA3_SCREENSHOT=replayed.png");
  EXPECT_EQ(replay.status, 0) << replay.error;
  EXPECT_EQ(replay.log, recorded_log) << "the recording:\n" << recording;
  Png live = ReadPng("live.png"), replayed = ReadPng("replayed.png");
  ASSERT_TRUE(live.ok);
  ASSERT_TRUE(replayed.ok);
  EXPECT_EQ(live.width, replayed.width);
  EXPECT_TRUE(live.rgb == replayed.rgb) << "the last frames differ";
  // Replayed again, it writes the same recording it read.
  RunResult again = RunGame(dir.path(), "", "HALDA3_REPLAY=session.rec HALDA3_RECORD=again.rec");
  EXPECT_EQ(again.status, 0) << again.error;
  EXPECT_EQ(ReadFile("again.rec"), recording);
}

}  // namespace
