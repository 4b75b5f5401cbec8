// The real program's start-up: configuration, command-line rules and exit statuses.
#include <gtest/gtest.h>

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
    auto r = RunGame(dir.path(), c.args);
    EXPECT_EQ(r.status, 1) << c.name;
    EXPECT_NE(r.log.find(std::string("Exiting: ") + c.message + "\n"), std::string::npos) << c.name << ": " << r.log;
    EXPECT_NE(r.error.find(c.message), std::string::npos) << c.name;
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
