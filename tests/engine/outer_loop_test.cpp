// The outer loop over maps: which map runs first (the command line, else autoexec's Map),
// what autoexec does after Map, and maps that hand over to the next one.
#include <gtest/gtest.h>

#include "engine/mapgame.h"

using namespace h3test;

namespace {

// t.map and u.map, each logging its name when it starts; u's start-up function ends the run.
struct TwoMaps : MapGame {
  TwoMaps() {
    map_hc = "void start() { mark(\"t start\"); Map(\"u.map\"); mark(\"t after Map\"); }\n";
    h3::MAPData u = MakeMap(20, 15);
    u.startfunction = "ustart";
    more_maps["u.map"] = {u, "void ustart() { mark(\"u start\"); Exit(\"\"); }\n"};
  }
  RunResult RunWith(const std::string& autoexec, const std::string& args, const std::string& cfg_text = "") {
    Run();  // writes the folder
    WriteFile("system.hc", std::string(kMapPrelude) + "void autoexec() {\n" + autoexec + "\n}\n");
    if (!cfg_text.empty()) WriteFile("halda.cfg", cfg_text);
    return RunGame(dir.path(), args, "HALDA3_FIXED_TICKS=1 HALDA3_MAX_FRAMES=50");
  }
  ScratchDir dir;
};

TEST(OuterLoop, TheFirstMapComesFromTheCommandLineElseFromAutoexec) {
  struct Case {
    const char* autoexec;
    const char* args;
    const char* cfg;
    const char* marked;
  } cases[] = {
      // Map abandons the rest of autoexec; the named map runs first.
      {"mark(\"auto\"); Map(\"t.map\"); mark(\"auto after Map\");", "", "", "auto;t start;u start;"},
      // The command line's map runs after autoexec, which goes on to its end.
      {"mark(\"auto\"); mark(\"auto end\");", "t.map", "", "auto;auto end;t start;u start;"},
      {"mark(\"auto\"); Map(\"u.map\");", "t.map", "", "auto;u start;"},
      // startmap never chooses a map, and neither does a second argument.
      {"mark(\"auto\");", "", "startmap t.map\n", "auto;"},
      {"mark(\"auto\");", "t.map u.map", "", "auto;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.autoexec) + " / " + c.args + " / " + c.cfg);
    TwoMaps game;
    RunResult r = game.RunWith(c.autoexec, c.args, c.cfg);
    EXPECT_EQ(r.status, 0) << r.log << r.error;
    EXPECT_EQ(Marked(r), c.marked) << r.log;
  }
}

}  // namespace
