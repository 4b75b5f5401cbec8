// The decoded forms of statements and expressions against the code they came from: code
// reloaded or patched after it ran, die after decoded calls, step limits, and frame reuse.
#include <gtest/gtest.h>

#include <algorithm>

#include "bytecode/plugins.h"
#include "compiler/HCCompiler.h"
#include "runtime/core_access.h"
#include "runtime/hc_asm.h"
#include "support/fixtures.h"

using namespace h3;
using namespace h3test;

namespace {

std::string Message(const std::string& error) { return error.substr(0, error.find(": \n\n")); }

Code SetGlobal(int var, const Code& e) { return Code().B(opASSIGN).B(catARRAY).D(var).B(asgSET).Add(e); }
Code IncGlobal(int var) { return Code().B(opASSIGN).B(catARRAY).D(var).B(asgINC); }
Code CallE(int index, int core = 0) { return Code().B(intUSERFUNC).B(opUSERFUNC).B(core).D(index); }
Func Returns(const std::string& name, int value) {
  return {name, "", -1, [value](Code& c) { c.Add(RetValue(E({Imm(value)}))).Add(Return()); }, 1};
}
// caller(): g = core:index() twice, so its statements are decoded and linked before a reload.
Func Caller(int index, int core) {
  return {"caller", "", -1, [=](Code& c) {
    c.Add(SetGlobal(0, E({CallE(index, core)}))).Add(SetGlobal(0, E({CallE(index, core)}))).Add(Return());
  }};
}

TEST(InterpDecoded, CodeReloadedAtTheSameOffsetsRunsAsNewlyLoaded) {
  ScratchDir dir;
  Interp in(SystemXHC({{"g", {}}}, {}, {Caller(0, 1)}));
  in.core.LoadCore(CodeBlock({Returns("m", 7)}, 1), "a.map", 1, false, false);
  EXPECT_EQ(in.Run("caller"), "");
  EXPECT_EQ(in.core.GetInt("g"), 7);
  in.core.LoadCore(CodeBlock({Returns("m", 9)}, 1), "b.map", 1, false, false);
  EXPECT_EQ(in.Run("caller"), "");
  EXPECT_EQ(in.core.GetInt("g"), 9);
  in.core.UnloadCore(1);
  EXPECT_EQ(Message(in.Run("caller")), "ExecuteUserFunc: HC sys script out of bounds (0/0)");
}

TEST(InterpDecoded, DecodedCallsFollowPatchesAndTheirRemoval) {
  ScratchDir dir;
  Interp in(SystemXHC({{"g", {}}}, {}, {Returns("f", 1), Caller(0, 0)}));
  EXPECT_EQ(in.Run("caller"), "");
  EXPECT_EQ(in.core.GetInt("g"), 1);
  in.core.LoadCore(CodeBlock({Returns("f", 2)}, 2), "p.out", 2, false, true);
  EXPECT_EQ(in.Run("caller"), "");
  EXPECT_EQ(in.core.GetInt("g"), 2);
  int base = in.core.code[2].length();
  in.core.LoadCore(CodeBlock({Returns("F", 3)}, 2, base), "q.out", 2, true, true);
  EXPECT_EQ(in.Run("caller"), "");
  EXPECT_EQ(in.core.GetInt("g"), 3);
  in.core.UnloadCore(2);
  EXPECT_EQ(in.Run("caller"), "");
  EXPECT_EQ(in.core.GetInt("g"), 1);
}

// patch() loads a core-2 f() that returns 2 and redirects the old one to it.
void PatchF(HCPlugins::FunctionContext&) {
  hc->LoadCore(CodeBlock({Returns("f", 2)}, 2), "p.out", 2, false, true);
}

// As the byte walk: f() is looked up when its turn comes, after the patch (folded left to
// right), in an expression the statement loop evaluates itself and in one it does not.
TEST(InterpDecoded, ACallPatchedWhileItsExpressionRunsReachesTheNewFunction) {
  const std::pair<const char*, int> cases[] = {{"patcher(10) + f() * 100", (10 + 2) * 100},
                                               {"patcher(10) + -f() * 100", (10 - 2) * 100}};
  for (const auto& [expr, expected] : cases) {
    ScratchDir dir;
    HCPlugins::registerFunction("patch", {0, "", 5, PatchF});
    WriteFile("system.hc", std::string("int g;\nint f() { return 1; }\nint patcher(int a) { patch(); return a; }\n") +
                               "void autoexec() { g = " + expr + "; }\n");
    {
      HCCompiler compiler(true);
      ASSERT_TRUE(compiler.CompileAll()) << compiler.errmsg;
      compiler.ExportSystemXHC();
    }
    std::string xhc = ReadFile("system.xhc");
    Interp in(Bytes(xhc.begin(), xhc.end()));
    EXPECT_EQ(in.Run("autoexec"), "");
    HCPlugins::reset();
    EXPECT_EQ(in.core.GetInt("g"), expected) << expr;
  }
}

TEST(InterpDecoded, DieAfterADecodedCallStopsTheCaller) {
  ScratchDir dir;
  // inner() calls Map("x") (builtin 93), which sets die; outer's assignment finishes, its
  // next statement (one that cannot call) does not run.
  Interp in(SystemXHC({{"g", {}}}, {}, {
      {"inner", "", -1, [](Code& c) {
         c.Add(RetValue(E({Imm(4)}))).B(opLIBFUNC).B(93).Add(T({Lit("x")})).Add(RetValue(E({Imm(5)}))).Add(Return());
       }},
      {"outer", "", -1, [](Code& c) { c.Add(SetGlobal(0, E({CallE(0)}))).Add(IncGlobal(0)).Add(Return()); }},
  }));
  EXPECT_EQ(in.Run("outer"), "");
  EXPECT_EQ(in.core.GetInt("g"), 4);
  die = false;
}

// A run of f under a step limit: the error it ends with and the value of g after it.
struct LimitedRun {
  Func f;
  long long limit;
  std::string error;
  int g;
};

// Runs each case's f, given after funcs, twice: the second run finds its statements decoded
// and linked.
void ExpectRuns(const std::vector<Func>& funcs, const std::vector<LimitedRun>& cases) {
  for (const LimitedRun& c : cases) {
    ScratchDir dir;
    std::vector<Func> all = funcs;
    all.push_back(c.f);
    Interp in(SystemXHC({{"g", {}}}, {}, all));
    for (int run = 0; run < 2; run++) {
      in.core.SetStepLimit(c.limit);
      in.core.SetInt("g", 0);
      EXPECT_EQ(Message(in.Run("f")), c.error) << c.limit << " run " << run;
      EXPECT_EQ(in.core.GetInt("g"), c.g) << c.limit << " run " << run;
      die = false;
    }
  }
}

// leaf(a) only returns a + 1, so a call of it in a flat expression needs no block of its own;
// it still behaves as one: die keeps it from running, and a step limit counts its statements.
TEST(InterpDecoded, ALeafCallRunsAsItsBlockWould) {
  const Func leaf{"leaf", "1", -1, [](Code& c) {
    c.Add(RetValue(E({Local(0), Cmb(cmbADD), Imm(1)}))).Add(Return());
  }, 1};
  // inner() returns 4, then calls Map("x") (builtin 93), which sets die.
  const Func inner{"inner", "", -1, [](Code& c) {
    c.Add(RetValue(E({Imm(4)}))).B(opLIBFUNC).B(93).Add(T({Lit("x")})).Add(RetValue(E({Imm(5)}))).Add(Return());
  }, 1};
  auto sum = [](Code& first, Code& second) {
    return Func{"f", "", -1, [=](Code& c) {
      c.Add(SetGlobal(0, E({first, Cmb(cmbADD), second}))).Add(Return());
    }};
  };
  Code leaf10 = CallE(0).Add(E({Imm(10)})), leaf20 = CallE(0).Add(E({Imm(20)})), inner_call = CallE(1);
  ExpectRuns({leaf, inner}, {
      {sum(leaf10, leaf20), 0, "", 11 + 21},
      // f's assignment, each leaf's two statements, f's return: 6 statements; the sixth
      // runs out of a limit of 6, the third (the first leaf's return) of a limit of 3.
      {sum(leaf10, leaf20), 7, "", 11 + 21},
      {sum(leaf10, leaf20), 6, "HCCore::ExecuteBlock() - step limit reached", 11 + 21},
      {sum(leaf10, leaf20), 3, "HCCore::ExecuteBlock() - step limit reached", 0},
      // After die the leaf's block does not run: the return register still holds inner's 4.
      {sum(inner_call, leaf10), 0, "", 4 + 4},
  });
}

// Call statements with simple arguments run as the byte walk runs them: the step limit
// counts the callee's statements, and die after one call keeps the next from running.
TEST(InterpDecoded, ACallStatementRunsAsTheByteWalkWould) {
  auto call = [](int index, std::initializer_list<Code> args) {
    Code c = Code().B(opUSERFUNC).B(0).D(index);
    for (const Code& a : args) c.Add(a);
    return c;
  };
  // bump(a): g += a.
  const Func bump{"bump", "1", -1, [](Code& c) {
    c.B(opASSIGN).B(catARRAY).D(0).B(asgADD).Add(E({Local(0)})).Add(Return());
  }};
  // inner(): Map("x") (builtin 93), which sets die.
  const Func inner{"inner", "", -1, [](Code& c) { c.B(opLIBFUNC).B(93).Add(T({Lit("x")})).Add(Return()); }};
  auto body = [](Code first, Code second) {
    return Func{"f", "", -1, [=](Code& c) { c.Add(first).Add(second).Add(Return()); }};
  };
  const Code bump5 = call(0, {E({Imm(5)})}), bump6 = call(0, {E({Imm(2), Cmb(cmbMULT), Imm(3)})});
  ExpectRuns({bump, inner}, {
      {body(bump5, bump6), 0, "", 11},
      // Each call, bump's two statements, f's return: 7 statements; the fifth is the second
      // bump's assignment.
      {body(bump5, bump6), 8, "", 11},
      {body(bump5, bump6), 5, "HCCore::ExecuteBlock() - step limit reached", 5},
      {body(call(1, {}), bump5), 0, "", 0},
  });
}

TEST(InterpDecoded, StepLimitCountsEveryStatement) {
  ScratchDir dir;
  // while (g < 3) g++; as the compiler lays it out: 3 rounds of 3 statements, the last test
  // and the return make 11.
  auto loop = [](Code& c) {
    int top = c.pos();
    c.B(opIF).Add(E({Global(0), Cmb(cmbLESS), Imm(3)}));
    int exit = c.pos();
    c.D(0).Add(IncGlobal(0)).B(opGOTO).D(top);
    c.PatchD(exit, c.pos());
    c.Add(Return());
  };
  struct Case {
    long long limit;
    std::string error;
    int g;
  } cases[] = {{0, "", 3}, {12, "", 3}, {11, "HCCore::ExecuteBlock() - step limit reached", 3},
               {5, "HCCore::ExecuteBlock() - step limit reached", 1}};
  for (const Case& c : cases) {
    Interp in(SystemXHC({{"g", {}}}, {}, {{"loop", "", -1, loop}}));
    in.core.SetStepLimit(c.limit);
    EXPECT_EQ(Message(in.Run("loop")), c.error) << c.limit;
    EXPECT_EQ(in.core.GetInt("g"), c.g) << c.limit;
  }
}

TEST(InterpDecoded, ChainsOfJumpsEndWhereTheLastOneLeads) {
  // g++ then n jumps, each over an invalid opcode (66) to the next, the last to another
  // invalid opcode (77); run twice per case (the second time from linked statements), with
  // longer chains than the loop skips at once.
  for (int n = 1; n <= 6; n++) {
    ScratchDir dir;
    Code code;
    code.Add(IncGlobal(0));
    for (int i = 0; i < n; i++) code.B(opGOTO).D(code.pos() + 5).B(66);
    const int bad = code.pos();
    Interp in(SystemXHC({{"g", {}}}, {}, {{"f", "", -1, [&](Code& c) { c.Add(code).B(77).Add(Return()); }}}));
    const std::string expected = "HCCore::ExecuteBlock() - Invalid opcode! (" + std::to_string(bad) + ": 77)";
    EXPECT_EQ(Message(in.Run("f")), expected) << n;
    EXPECT_EQ(Message(in.Run("f")), expected) << n;
    EXPECT_EQ(in.core.GetInt("g"), 2) << n;
  }
}

TEST(InterpDecoded, OneIndexArrayWritesCheckTheStorageOnly) {
  struct Case {
    int index;
    const char* message;
    int pad;  // the element after the array, where a sum past its end lands
  } cases[] = {
      {2, "", 0},
      {3, "", 7},  // past the array, inside the storage: allowed, as the byte walk allows it
      {4, "WriteInt: bad offset to array globalint (4)", 0},
      {-1, "WriteInt: bad offset to array globalint (-1)", 0},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    // a[i] = 7 with i a local, twice, so the second runs from the linked decoded statement
    Interp in(SystemXHC({{"a", {3}}, {"pad", {}}}, {}, {{"f", "", 1, [&](Code& code) {
      code.B(opASSIGN).B(catLOCAL).D(0).B(asgSET).Add(E({Imm(c.index)}));
      for (int i = 0; i < 2; i++) code.B(opASSIGN).B(catARRAY).D(0).Add(E({Local(0)})).B(asgSET).Add(E({Imm(7)}));
      code.Add(Return());
    }}}));
    EXPECT_EQ(Message(in.Run("f")), c.message) << c.index;
    EXPECT_EQ(in.core.GetInt("pad"), c.pad) << c.index;
  }
}

TEST(InterpDecoded, DeepRecursionThroughAnExpressionOverflowsTheIntStack) {
  ScratchDir dir;
  // r() has 10 locals: depth++; g = r(); the 103rd frame does not fit.
  Interp in(SystemXHC({{"depth", {}}, {"g", {}}}, {}, {{"r", "", 10, [](Code& c) {
    c.Add(IncGlobal(0)).Add(SetGlobal(1, E({CallE(0)}))).Add(Return());
  }, 1}}));
  EXPECT_EQ(in.Run("r"), "HCCore::PushInt() Stack overflow");
  EXPECT_EQ(in.core.GetInt("depth"), 102);
}

TEST(InterpDecoded, StringLocalsStartEmptyWhereAnEarlierFrameLeftText) {
  ScratchDir dir;
  // dirty(): local string 0 = "left"; clean(int a): logs its local string 0 (the int's pair).
  Interp in(SystemXHC({{"g", {}}}, {}, {
      {"dirty", "", 1, [](Code& c) {
         c.B(opASSIGN).B(catSTRLOCAL).D(0).B(asgSET).Add(T({Lit("left")})).Add(Return());
       }},
      {"clean", "1", 1, [](Code& c) {
         c.Add(LogT(T({Lit("["), Code().B(strLOCAL).D(0), Lit("]")}))).Add(Return());
       }},
      {"both", "", -1, [](Code& c) {
         c.B(opUSERFUNC).B(0).D(0).Add(SetGlobal(0, E({CallE(1).Add(E({Imm(5)}))})));
         c.Add(Return());
       }},
  }));
  EXPECT_EQ(in.Run("both"), "");
  EXPECT_EQ(ReadFile("h3.txt"), "[]\n");
}

}  // namespace

TEST(InterpDecoded, LocalBelowImmediateBranchesAsTheSignedComparison) {
  // if (n < k) g = 1; else g = 2; with n a local, run twice (the second time from linked
  // statements), unbounded and with a step limit.
  struct Case {
    int n, k, g;
  } cases[] = {{1, 2, 1}, {2, 2, 2}, {3, 2, 2}, {-1, 0, 1}, {INT32_MIN, INT32_MAX, 1}, {INT32_MAX, INT32_MIN, 2}};
  for (const Case& c : cases) {
    for (long long limit : {0LL, 100LL}) {
      ScratchDir dir;
      Interp in(SystemXHC({{"g", {}}}, {}, {{"f", "", 1, [&](Code& code) {
        code.B(opASSIGN).B(catLOCAL).D(0).B(asgSET).Add(E({Imm(c.n)}));
        code.B(opIF).Add(E({Local(0), Cmb(cmbLESS), Imm(c.k)}));
        const int otherwise = code.pos();
        code.D(0).Add(SetGlobal(0, E({Imm(1)}))).B(opGOTO);
        const int end = code.pos();
        code.D(0);
        code.PatchD(otherwise, code.pos());
        code.Add(SetGlobal(0, E({Imm(2)})));
        code.PatchD(end, code.pos());
        code.Add(Return());
      }}}));
      in.core.SetStepLimit(limit);
      for (int run = 0; run < 2; run++) {
        EXPECT_EQ(in.Run("f"), "") << c.n << " " << c.k;
        EXPECT_EQ(in.core.GetInt("g"), c.g) << c.n << " " << c.k << " limit " << limit;
      }
    }
  }
}

// Int-only functions run in a loop of their own (recursion, mutual recursion, statements
// without a return value, globals); the same program under a step limit, which makes every
// call through the statement loop, gives the same values. A builtin anywhere below a call
// keeps it out of that loop, and the stacks still end deep recursion.
TEST(InterpDecoded, IntOnlyFunctionsComputeWhatTheStatementLoopComputes) {
  ScratchDir dir;
  WriteFile("system.hc",
            "int g; int h; int r1; int r2; int r3; int r4; int r5; int r6;\n"
            "int fib(int n) { if (n < 2) return n; return fib(n - 1) + fib(n - 2); }\n"
            "int even(int n) { if (n == 0) return 1; return odd(n - 1); }\n"
            "int odd(int n) { if (n == 0) return 0; return even(n - 1); }\n"
            "int sum3(int a, int b, int c) { int t; string unused; t = a * 100 + b * 10 + c; g += t; return t; }\n"
            "int twice(int a) { return a * 2; }\n"
            "int loop(int n) { int i; int s; while (i < n) { s += sum3(i, i + 1, i % 3) - fib(i % 5); "
            "s -= twice(i); i++; }\n  for (i = 0; i < 3; i++) { h--; g -= 1; } return s; }\n"
            "int noret(int n) { g = n; }\n"
            "int viaret(int n) { h = noret(n) + 1; twice(n); return h + noret(2); }\n"
            "int logs(int n) { Log(\"logged\"); return n; }\n"
            "int mixed(int n) { return fib(n) + deeper(n); }\n"
            "int deeper(int n) { if (n > 0) return deeper(n - 1); return logs(3); }\n"
            "int deep(int n) { if (n < 1) return 0; return deep(n - 1) + 1; }\n"
            "void autoexec() { r1 = fib(15); r2 = even(11) * 10 + odd(7); r3 = loop(20); r4 = viaret(5);\n"
            "  r5 = mixed(6); r6 = deep(300); }\n"
            "void toodeep() { r6 = deep(2000); }\n");
  {
    HCCompiler compiler(true);
    ASSERT_TRUE(compiler.CompileAll()) << compiler.errmsg;
    compiler.ExportSystemXHC();
  }
  std::string xhc = ReadFile("system.xhc");
  const char* const globals[] = {"g", "h", "r1", "r2", "r3", "r4", "r5", "r6"};
  std::vector<int> values[2];
  for (int limited = 0; limited < 2; limited++) {
    Interp in(Bytes(xhc.begin(), xhc.end()));
    if (limited) in.core.SetStepLimit(100000000);
    ASSERT_EQ(in.Run("autoexec"), "");
    for (const char* name : globals) values[limited].push_back(in.core.GetInt(name));
    std::vector<std::string> pure = HCCoreTestAccess::PureFunctions(in.core);
    std::sort(pure.begin(), pure.end());
    // Under a step limit every call runs through the statement loop.
    const std::vector<std::string> all = {"deep", "even", "fib", "loop", "noret", "odd", "sum3", "twice", "viaret"};
    EXPECT_EQ(pure, limited ? std::vector<std::string>() : all);
    EXPECT_EQ(in.Run("toodeep"), "HCCore::PushInt() Stack overflow");
    EXPECT_EQ(in.core.call_top, nullptr);
  }
  EXPECT_EQ(values[0], values[1]);
  EXPECT_EQ(values[0][2], 610);
  EXPECT_EQ(values[0][3], 0 * 10 + 1);
  EXPECT_EQ(values[0][6], 8 + 3);
  EXPECT_EQ(values[0][7], 300);
}

// An error deep in calls the statement loop makes itself (a builtin in each keeps them out of
// the int-only loop) unwinds every waiting call: the debugger sees none afterwards, and the
// same interpreter runs the next script from a clean state.
TEST(InterpDecoded, AnErrorInCallsTheLoopMakesItselfUnwindsThemAll) {
  ScratchDir dir;
  WriteFile("system.hc",
            "int arr[2]; int g; int bad;\n"
            "int descend(int n) { Log(str(n)); if (n < 1) return arr[n + bad]; return descend(n - 1) + 1; }\n"
            "void fails() { bad = 5; g = descend(4); }\n"
            "void works() { bad = 0; g = descend(3) * 10; }\n");
  {
    HCCompiler compiler(true);
    ASSERT_TRUE(compiler.CompileAll()) << compiler.errmsg;
    compiler.ExportSystemXHC();
  }
  std::string xhc = ReadFile("system.xhc");
  Interp in(Bytes(xhc.begin(), xhc.end()));
  const std::string error = in.Run("fails");
  EXPECT_EQ(Message(error), "Bad offset on reading array arr (5/2)");
  EXPECT_NE(error.find("\tdescend - "), std::string::npos) << error;
  EXPECT_EQ(in.core.call_top, nullptr);
  EXPECT_TRUE(HCCoreTestAccess::PureFunctions(in.core).empty());
  in.core.int_sp = in.core.string_sp = in.core.int_base = in.core.string_base = 0;
  EXPECT_EQ(in.Run("works"), "");
  EXPECT_EQ(in.core.GetInt("g"), 30);
}

// A loop's step and test run as one handler once the loop has run; a step limit set later
// still counts them as two statements.
TEST(InterpDecoded, AStepAndTestRunTogetherAreStillTwoStatementsUnderALimit) {
  ScratchDir dir;
  WriteFile("system.hc", "int g;\nvoid loop() { int i; while (i < 5) { g = i; i++; } }\n");
  {
    HCCompiler compiler(true);
    ASSERT_TRUE(compiler.CompileAll()) << compiler.errmsg;
    compiler.ExportSystemXHC();
  }
  std::string xhc = ReadFile("system.xhc");
  Interp in(Bytes(xhc.begin(), xhc.end()));
  ASSERT_EQ(in.Run("loop"), "");
  EXPECT_EQ(in.core.GetInt("g"), 4);
  // Each round: the test, g = i, i++ and the jump back; the seventh statement is the second i++.
  in.core.SetStepLimit(7);
  EXPECT_EQ(Message(in.Run("loop")), "HCCore::ExecuteBlock() - step limit reached");
  EXPECT_EQ(in.core.GetInt("g"), 1);
  in.core.SetStepLimit(0);
  ASSERT_EQ(in.Run("loop"), "");
  EXPECT_EQ(in.core.GetInt("g"), 4);
}
