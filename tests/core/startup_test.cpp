// The real program's start-up: configuration, command-line rules and exit statuses.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "support/fixtures.h"

using h3test::RunGame;
using h3test::ScratchDir;
using h3test::WriteFile;

TEST(Startup, NoConfigIsANormalEnd) {
  ScratchDir dir;
  WriteFile("h3.txt", "previous run\n");
  h3test::WriteEmptyGame();
  auto r = RunGame(dir.path());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.log.find("previous run"), std::string::npos);
  EXPECT_EQ(r.log.find("Exiting"), std::string::npos);
}

TEST(Startup, FatalErrorsExitWithStatusOneAndLogTheirMessage) {
  struct Case {
    const char* name;
    std::string cfg;
    std::string args;
    const char* message;
  } cases[] = {
      {"key too big", std::string(25, 'k') + " 1\n", "", "cfg_Init(), key too big"},
      {"map name too long", "", std::string(255, 'm'), "Mapname arguement too long!"},
      {"edit code in release mode", "editcode 1\nreleasemode 1\n", "", "Cannot edit code in release mode."},
      {"edit code full screen", "editcode 1\nwindowmode 0\n", "", "Cannot edit code in full-screen mode."},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    if (!c.cfg.empty()) WriteFile("halda.cfg", c.cfg);
    // All come before anything is logged or shown; the screenshot harness adds nothing.
    auto r = RunGame(dir.path(), c.args, "HALDA3_SCREENSHOT=shot.png");
    EXPECT_EQ(r.status, 1) << c.name;
    EXPECT_EQ(r.log, std::string("Exiting: ") + c.message + "\n") << c.name;
    EXPECT_EQ(r.error, std::string(c.message) + "\n") << c.name;
  }
}

TEST(Startup, MapNameOf254CharactersAndExtraArgumentsAreAccepted) {
  ScratchDir dir;
  h3test::WriteEmptyGame();
  auto exact = RunGame(dir.path(), std::string(254, 'm'));
  EXPECT_EQ(exact.log.find("Mapname arguement too long!"), std::string::npos);
  auto two = RunGame(dir.path(), std::string(300, 'a') + " " + std::string(300, 'b'));
  EXPECT_EQ(two.status, 0);
  EXPECT_EQ(two.log.find("Mapname"), std::string::npos);
}

TEST(Startup, NonPositiveGamerateFallsBackWithAWarning) {
  ScratchDir dir;
  WriteFile("halda.cfg", "gamerate 0\n");
  h3test::WriteEmptyGame();
  auto r = RunGame(dir.path());
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.log.find("gamerate"), std::string::npos);
}

// The desktop keys of halda.cfg: windowscale sizes the first window (here, headless, only
// as set; 0 finds no desktop to fit), out-of-range values warn and keep 0.
TEST(Startup, WindowscaleSizesTheFirstWindow) {
  struct Case {
    const char* cfg;
    const char* size;
    bool warned;
  } cases[] = {
      {"", "320 240", false},
      {"windowscale 3\n", "960 720", false},
      {"windowscale 2\nxres 200\nyres 100\n", "400 200", false},
      {"windowscale 0\n", "320 240", false},
      {"windowscale 9\n", "320 240", true},
      {"windowscale -1\n", "320 240", true},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    WriteFile("halda.cfg", c.cfg);
    WriteFile("system.hc",
              "void autoexec() { Log(\"size \" + str(WindowGetWidth(1)) + \" \" + str(WindowGetHeight(1))); }\n");
    auto r = RunGame(dir.path());
    EXPECT_EQ(r.status, 0) << r.log;
    EXPECT_NE(r.log.find(std::string("size ") + c.size + "\n"), std::string::npos) << c.cfg << r.log;
    EXPECT_EQ(r.log.find("windowscale") != std::string::npos, c.warned) << c.cfg << r.log;
  }
}

// maxfps makes page shows wait (the compile picture, then 20 pages at 20 a second: about a
// second), but never
// under fixed ticks, where 200 pages at 2 a second would take 100 seconds.
TEST(Startup, MaxfpsPacesPagesExceptUnderFixedTicks) {
  ScratchDir dir;
  WriteFile("system.hc", "void autoexec() { while (1) { ShowPage(); } }\n");
  auto seconds = [&](const char* cfg, const char* env) {
    WriteFile("halda.cfg", cfg);
    auto start = std::chrono::steady_clock::now();
    auto r = RunGame(dir.path(), "", env);
    EXPECT_EQ(r.status, 0) << r.log;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  EXPECT_GE(seconds("maxfps 20\n", "HALDA3_MAX_FRAMES=21"), 0.95);
  EXPECT_LT(seconds("maxfps 2\n", "HALDA3_FIXED_TICKS=1 HALDA3_MAX_FRAMES=200"), 50.0);
}

// The lines of the log that a script wrote with a marker, in order.
static std::string Marked(const std::string& log) {
  std::string out;
  size_t at = 0;
  while ((at = log.find("@ ", at)) != std::string::npos) {
    size_t end = log.find('\n', at);
    out += log.substr(at + 2, end - at - 2) + ";";
    at = end;
  }
  return out;
}

// Deterministic time: the compile picture is the first page shown, every page adds n ticks,
// Sleep adds ms x gamerate / 1000, and the n-th page ends the program normally.
TEST(Startup, FixedTicksAndMaxFramesMakeRunsRepeatable) {
  ScratchDir dir;
  WriteFile("system.hc",
            "void autoexec() {\n"
            "  Log(\"@ start \" + str(systemtime) + \" \" + str(timer));\n"
            "  Sleep(250);\n"
            "  Log(\"@ slept \" + str(systemtime));\n"
            "  while (1) { ShowPage(); Log(\"@ page \" + str(systemtime)); }\n"
            "}\n");
  struct Case {
    const char* cfg;
    const char* env;
    const char* lines;
  } cases[] = {
      {"", "HALDA3_FIXED_TICKS=3 HALDA3_MAX_FRAMES=3", "start 3 3;slept 28;page 31;"},
      {"gamerate 50\n", "HALDA3_FIXED_TICKS=2 HALDA3_MAX_FRAMES=2", "start 2 2;slept 14;"},
      // Release mode runs the system.xhc compiled above and shows no compile picture: the
      // clock starts at 0 and every page is the game's.
      {"releasemode 1\n", "HALDA3_FIXED_TICKS=1 HALDA3_MAX_FRAMES=2", "start 0 0;slept 25;page 26;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cfg);
    WriteFile("halda.cfg", c.cfg);
    auto r = RunGame(dir.path(), "", c.env);
    EXPECT_EQ(r.status, 0) << r.log << r.error;
    EXPECT_EQ(Marked(r.log), c.lines) << r.log;
    EXPECT_EQ(r.log.find("Exiting"), std::string::npos);
  }
}

TEST(Startup, LogConsoleEchoesEveryLogLine) {
  ScratchDir dir;
  WriteFile("system.hc", "void autoexec() { Log(\"@ hello\"); Exit(\"stop\"); }\n");
  // Also the warnings about halda.cfg's own values, whichever key comes first in the file.
  for (const char* cfg : {"logconsole\n", "gamerate 0\nlogconsole\n"}) {
    SCOPED_TRACE(cfg);
    WriteFile("halda.cfg", cfg);
    auto r = RunGame(dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.log.find("@ hello\nExiting: stop\n"), std::string::npos) << r.log;
    EXPECT_EQ(r.out, r.log);
  }
}
