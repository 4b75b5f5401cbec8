// The demo run as the real program: its title ends by itself headless, its menu follows the
// controls (keys pressed from a timer hook, one change per game tick), Continue loads a save.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/fixtures.h"

using namespace h3test;

namespace {
const std::string kDemo = std::string(H3_TEST_DATA) + "/../../demo/";

void CopyDemo() {
  for (const char* f : {"system.hc", "title.hc", "game.hc", "halda.cfg", "title_bg.png", "logo.png", "glow.png",
                        "menufont.png", "theme.mod", "move.wav", "select.wav"})
    WriteFile(f, ReadFile(kDemo + f));
}

// A system.hc that runs the title screen while press() holds keys at the given ticks.
void WriteDriver(const std::string& presses) {
  WriteFile("system.hc", "#include \"title.hc\"\n#include \"game.hc\"\nvoid press()\n{\n" + presses +
                             "}\nvoid autoexec()\n{\n  HookTimer(\"press\");\n  TitleScreen();\n}\n");
}

std::string Hold(const char* key, int from, int to) {
  return std::string("  if (timer == ") + std::to_string(from) + ") { key[" + key + "] = 128; }\n  if (timer == " +
         std::to_string(to) + ") { key[" + key + "] = 0; }\n";
}

std::string LogAfterCompile(const std::string& log) {
  size_t stats = log.find("total lines\n");
  return stats == std::string::npos ? log : log.substr(stats + 13);
}
}  // namespace

TEST(Demo, RunsHeadlessUntilTheFrameLimit) {
  ScratchDir dir;
  CopyDemo();
  RunResult r = RunGame(dir.path(), "", "HALDA3_FIXED_TICKS=1 HALDA3_MAX_FRAMES=40");
  EXPECT_EQ(r.status, 0) << r.log;
  // Each run counts itself in demo.sav before the title screen.
  EXPECT_EQ(LogAfterCompile(r.log), "halda3 demo, run 1\n");
  EXPECT_EQ(ReadFile("demo.sav"), "1\r\n");
  RunResult again = RunGame(dir.path(), "", "HALDA3_FIXED_TICKS=1 HALDA3_MAX_FRAMES=2");
  EXPECT_EQ(LogAfterCompile(again.log), "halda3 demo, run 2\n");
}

TEST(Demo, TheMenuFollowsTheControls) {
  struct Case {
    const char* what;
    std::string presses;
    const char* log;
  } cases[] = {
      {"Continue without a saved game stays on the title", Hold("SCAN_DOWN", 5, 8) + Hold("SCAN_ENTER", 10, 12),
       "selected Continue\n"},
      {"down four times wraps round to the second item",
       Hold("SCAN_DOWN", 5, 8) + Hold("SCAN_DOWN", 10, 12) + Hold("SCAN_DOWN", 14, 16) + Hold("SCAN_DOWN", 18, 20) +
           Hold("SCAN_ENTER", 24, 26),
       "selected Continue\n"},
      {"up from the top is Quit, which ends the program", Hold("SCAN_UP", 5, 8) + Hold("SCAN_ENTER", 10, 12),
       "selected Quit\n"},
      {"a held key moves once", Hold("SCAN_DOWN", 5, 30) + Hold("SCAN_ENTER", 32, 34), "selected Continue\n"},
      {"escape leaves", Hold("SCAN_DOWN", 5, 8) + Hold("SCAN_ESC", 10, 12), "escape\n"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    CopyDemo();
    WriteDriver(c.presses);
    RunResult r = RunGame(dir.path(), "", "HALDA3_FIXED_TICKS=1 HALDA3_MAX_FRAMES=60");
    EXPECT_EQ(r.status, 0) << c.what << "\n" << r.log;
    EXPECT_EQ(LogAfterCompile(r.log), c.log) << c.what;
  }
}

// Continue on the title loads game.sav: the map, the hero's cell and facing, and the chest
// flag, which the house shows as the open chest (the tile after the closed one).
TEST(Demo, ContinueLoadsTheSavedGame) {
  ScratchDir dir;
  ASSERT_EQ(system(("'" + kDemo + "../scripts/demo_game.sh' copy .").c_str()), 0);
  WriteFile("game.sav", "house.map\r\n12\r\n9\r\n4\r\n1\r\n2\r\n");
  WriteDriver(Hold("SCAN_DOWN", 5, 8) + Hold("SCAN_ENTER", 10, 12) +
              "  if (timer == 40) { Log(\"hero \" + str(entity.x[hero]) + \",\" + str(entity.y[hero]) + \" facing \" + "
              "str(entity.face[hero]) + \", chest tile \" + str(GetTile(15, 10, 1)) + \", chats \" + str(elderchats)); }\n");
  RunResult r = RunGame(dir.path(), "", "HALDA3_FIXED_TICKS=1 HALDA3_MAX_FRAMES=60");
  EXPECT_EQ(r.status, 0) << r.log;
  EXPECT_EQ(r.log.substr(std::min(r.log.find("selected"), r.log.size())),
            "selected Continue\n"
            "loaded the game: house.map cell 12,9, lantern 1\n"
            "arrived at The elder's house (house.map), cell 12,9\n"
            "hero 192,144 facing 4, chest tile 24, chats 2\n");
}
