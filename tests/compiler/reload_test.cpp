// Run-time recompilation: code evaluated at once in core 2, a file's functions added to the
// system code with calls of the old ones redirected, and the refusals in release mode.
#include <gtest/gtest.h>

#include "compile_support.h"
#include "core/log.h"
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

}  // namespace
