// Run-time recompilation: code evaluated at once in core 2, a file's functions added to the
// system code with calls of the old ones redirected, and the refusals in release mode.
#include <gtest/gtest.h>

#include "compile_support.h"
#include "core/log.h"
#include "engine/globals.h"
#include "game/reload.h"
#include "game/startup.h"
#include "runtime/HCCore.h"

using namespace h3;
using namespace h3test;

namespace {

class Reload : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile("system.hc", "int counter;\nvoid autoexec() { }\nint twice(int n) { return n * 2; }\n");
    ASSERT_TRUE(cc.CompileAll()) << cc.errmsg;
    cc.ExportSystemXHC();
    hc = new HCCore();
  }
  void TearDown() override {
    delete hc;
    hc = nullptr;
    releasemode = false;
  }
  ScratchDir dir;
  HCCompiler cc{true};
};

TEST_F(Reload, EvalRunsCodeAtOnceAndCleansUp) {
  RunEval(cc, "counter = twice(21);");
  EXPECT_EQ(hc->GetInt("counter"), 42);
  EXPECT_FALSE(FileExists("__temp_eval.hc"));
  EXPECT_FALSE(FileExists("__temp_eval.hc.out"));
  RunEval(cc, "counter = nosuch;");
  EXPECT_STREQ(cc.errmsg, "__temp_eval.hc(1): Could not resolve identifier nosuch!");
  EXPECT_EQ(hc->GetInt("counter"), 42);
  EXPECT_FALSE(FileExists("__temp_eval.hc"));
}

TEST_F(Reload, ReloadedFunctionsReplaceTheOldOnes) {
  WriteFile("extra.hc", "int twice(int n) { return n * 3; }\nvoid more() { counter = twice(counter); }\n");
  RunReload(cc, "extra.hc");
  EXPECT_STREQ(cc.errmsg, "");
  EXPECT_FALSE(FileExists("extra.hc.out"));
  hc->SetInt("counter", 2);
  EXPECT_TRUE(hc->ExecuteFunctionString("more"));
  EXPECT_EQ(hc->GetInt("counter"), 6);
  RunEval(cc, "counter = twice(1);");
  EXPECT_EQ(hc->GetInt("counter"), 3);
  // Without a map loaded there is no map script to reload.
  RunReload(cc, "(Current Map HC)");
  ReloadMap(cc);
}

TEST_F(Reload, IsRefusedInReleaseMode) {
  releasemode = true;
  struct Case {
    void (*run)(HCCompiler&);
    const char* error;
  } cases[] = {
      {[](HCCompiler& c) { ReloadMap(c); }, "Can't reload map in release mode!"},
      {[](HCCompiler& c) { RunReload(c, "x.hc"); }, "Can't reload code in release mode!"},
      {[](HCCompiler& c) { RunEval(c, "x = 1;"); }, "Can't eval code in release mode!"},
  };
  for (const Case& k : cases) {
    try {
      k.run(cc);
      ADD_FAILURE() << k.error;
    } catch (const FatalError& e) {
      EXPECT_STREQ(e.what(), k.error);
    }
  }
}

// The reload key recompiles the loaded map's script into its map file and ends the frame
// loop so the map starts again; a compile error leaves the map file and the running code
// alone and is logged and written to standard error.
TEST_F(Reload, TheReloadKeyRecompilesTheLoadedMap) {
  log_on = true;
  hcc = &cc;
  static int stand_in;  // no map engine here: any map will do as "loaded"
  static const char* (*saved_path)() = hcc_map_path;
  hcc_map_path = [] { return "town.map"; };
  struct Restore {
    ~Restore() {
      log_on = die = done = false;
      hcc = nullptr;
      hcc_map_path = saved_path;
      current_map = nullptr;
    }
  } restore;

  ReloadKey();
  EXPECT_NE(ReadFile("h3.txt").find("F5: no map is loaded"), std::string::npos);
  EXPECT_FALSE(die);

  current_map = reinterpret_cast<MAP*>(&stand_in);
  std::string head("MAPHEAD\0\0\0\x0e\0\0\0", 14);  // the code block starts at byte 14
  WriteFile("town.map", head);
  WriteFile("town.hc", "void town_start() { counter = 7; }\n");
  ReloadKey();
  EXPECT_TRUE(die);
  EXPECT_TRUE(done);
  std::string rebuilt = ReadFile("town.map");
  EXPECT_EQ(rebuilt.substr(0, 14), head);
  EXPECT_NE(rebuilt.find("town_start"), std::string::npos);

  die = done = false;
  WriteFile("town.hc", "void town_start() { nosuch = 7; }\n");
  testing::internal::CaptureStderr();
  ReloadKey();
  std::string error = testing::internal::GetCapturedStderr();
  EXPECT_EQ(error, "town.hc(1): \"nosuch\" is not a recognized keyword or identifier!\n");
  EXPECT_FALSE(die);
  EXPECT_FALSE(done);
  EXPECT_EQ(ReadFile("town.map"), rebuilt);
  std::string log = ReadFile("h3.txt");
  EXPECT_NE(log.find("F5: reloading town\n"), std::string::npos) << log;
  EXPECT_NE(log.find("F5: the map keeps its old code: town.hc(1): \"nosuch\" is not a recognized keyword or identifier!\n"),
            std::string::npos)
      << log;
}

}  // namespace
