// The breakpoint: paused game clock, Escape to leave, and the stack-trace window's drawing.
#include <gtest/gtest.h>

#include "bytecode/plugins.h"
#include "bytecode/tables.h"
#include "compiler/HCCompiler.h"
#include "core/timer.h"
#include "game/startup.h"
#include "graphics/draw_support.h"
#include "input/keyboard.h"
#include "runtime/debugger.h"
#include "runtime/hc_asm.h"
#include "support/fixtures.h"

using namespace h3;
using namespace h3test;

namespace {
class Breakpoint : public AtDepth {
 protected:
  void SetUp() override {
    AtDepth::SetUp();
    saved_screen_ = screen;
    screen_ = Filled(320, 240, MakeColor(0, 0, 90));
    screen = screen_.get();
  }
  void TearDown() override {
    screen = saved_screen_;
    timer_fixed_ticks = 0;
    keys[SCAN_ESC] = 0;
    AtDepth::TearDown();
  }
  Image screen_;
  image* saved_screen_ = nullptr;
};
}  // namespace

TEST_P(Breakpoint, EscapeHeldReturnsAfterOneFrameWithTheGameClockUnmoved) {
  ScratchDir dir;
  // main calls inner, inner hits the breakpoint and logs afterwards.
  Interp in(SystemXHC({}, {}, {{"main", "", -1, [](Code& c) { c.B(opUSERFUNC).B(0).D(1).Add(Return()); }},
                               {"inner", "", -1, [](Code& c) {
                                  c.B(opLIBFUNC).B(lib_DebugBreakpoint).Add(LogT(T({Lit("after")}))).Add(Return());
                                }}}));
  timer_fixed_ticks = 5;  // each page show would advance the clocks
  systemtime = 1000;
  hctimer = 50;
  keys[SCAN_ESC] = 128;
  EXPECT_EQ(in.Run("main"), "");
  EXPECT_EQ(systemtime, 1000);
  EXPECT_EQ(hctimer, 50);
  EXPECT_EQ(keys[SCAN_ESC], 0) << "the game must not see the Escape that ended the pause";
  EXPECT_FALSE(engine_paused);
  EXPECT_NE(ReadFile("h3.txt").find("after"), std::string::npos);
}

TEST_P(Breakpoint, TheWindowIsDrawnOverTheFrameThatWasShowing) {
  ScratchDir dir;
  Interp in(SystemXHC({}, {}, {{"outer", "", -1, [](Code& c) { c.B(opUSERFUNC).B(0).D(1).Add(Return()); }},
                               {"leaf", "", -1, [](Code& c) { c.B(opLIBFUNC).B(lib_DebugBreakpoint).Add(Return()); }}}));
  keys[SCAN_ESC] = 128;
  EXPECT_EQ(in.Run("outer"), "");
  EXPECT_EQ(in.core.call_top, nullptr);
  // The black frame and the title bar's gradient of the window at (3, 3)-(180, 80).
  EXPECT_EQ(ReadPixel(3, 3, screen), 0);
  EXPECT_EQ(ReadPixel(4, 4, screen), Window::mix(1, 177));
  EXPECT_EQ(ReadPixel(179, 4, screen), Window::mix(176, 177));
  // Below the title bar: white at 50 % over the frame that was showing.
  int blend = ((MakeColor(255, 255, 255) & tmask) + (MakeColor(0, 0, 90) & tmask)) >> 1;
  EXPECT_EQ(ReadPixel(170, 75, screen), blend);
  EXPECT_EQ(ReadPixel(200, 100, screen), MakeColor(0, 0, 90)) << "drawn outside the window";
  EXPECT_EQ(alpha, 0);
}

INSTANTIATE_TEST_SUITE_P(Depths, Breakpoint, testing::Values(16, 32), DepthName);

TEST(StackTrace, ListsEachRunningFunctionWithWhereItStands) {
  ScratchDir dir;
  Interp in(SystemXHC({}, {}, {{"outer", "", -1, [](Code& c) { c.Add(Return()); }},
                               {"inner", "", -1, [](Code& c) { c.Add(Return()); }}}));
  const HCCore::CallFrame outer{0, 0, 0, 0, nullptr}, inner{0, 1, 0, 7, &outer};
  in.core.call_top = &inner;
  std::vector<std::string> lines = StackTraceLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].substr(0, 8), "inner - ");
  EXPECT_EQ(lines[1], "outer - offset 7");
  in.core.call_top = nullptr;
}

namespace {
std::vector<std::string> seen_lines;
void Where(HCPlugins::FunctionContext&) { seen_lines = StackTraceLines(); }
}  // namespace

// Compiled source: each function is named with the line of the statement it is running,
// also when more statements follow the call.
TEST(StackTrace, NamesTheLineOfEachRunningCall) {
  ScratchDir dir;
  HCPlugins::registerFunction("where", {0, "", 5, Where});
  WriteFile("system.hc",
            "void leaf()\n{\n  where();\n  Log(\"a\");\n}\n"
            "void middle()\n{\n  Log(\"m\");\n  leaf();\n  Log(\"b\");\n}\n"
            "void autoexec()\n{\n  middle();\n  Log(\"c\");\n}\n");
  {
    HCCompiler compiler(true);
    ASSERT_TRUE(compiler.CompileAll()) << compiler.errmsg;
    compiler.ExportSystemXHC();
  }
  std::string xhc = ReadFile("system.xhc");
  Interp in(Bytes(xhc.begin(), xhc.end()));
  hcc = new HCCompiler(true);  // the source lines come from the compiler's record
  code_listener = hcc;
  EXPECT_EQ(in.Run("autoexec"), "");
  delete hcc;
  hcc = nullptr;
  code_listener = nullptr;
  HCPlugins::reset();
  EXPECT_EQ(seen_lines, (std::vector<std::string>{"leaf - system.hc(3)", "middle - system.hc(9)",
                                                   "autoexec - system.hc(14)"}));
}
