// The plug-in registry: empty by default; lookups, calls and variable access once filled.
#include <gtest/gtest.h>

#include "bytecode/plugins.h"
#include "compiler/HCCompiler.h"
#include "core/log.h"
#include "runtime/hc_asm.h"
#include "support/fixtures.h"

using namespace h3;

namespace {
// The registry is static state shared by the whole process, so every test must leave it empty.
// Without the reset, a name or id registered by one test would still answer lookups in the next,
// and the empty-registry test would depend on run order.
struct Registry : testing::Test {
  void TearDown() override { HCPlugins::reset(); }
};

// Native code sees only function pointers; these stand in for the interpreter's side.
int next_arg, last_int, stored, popped;
int GetArg(HCCore&) { return next_arg; }
void SetResult(HCCore&, int v) { last_int = v; }
int Pop(HCCore&) { return popped; }
void Twice(HCPlugins::FunctionContext& c) { c.setInt(*c.hc, c.getInt(*c.hc) * 2); }
void ReadScore(HCPlugins::VariableContext& c) { c.setInt(*c.hc, stored); }
void WriteScore(HCPlugins::VariableContext& c) { stored = c.popInt(*c.hc); }
// The contexts only pass the interpreter through to the callbacks.
HCCore* Core() {
  // Built on the first call and kept until exit, so each context gets the same pointer. The
  // callbacks above ignore the core they receive, which is why an empty one will do.
  static HCCore core{HCCore::Empty{}};
  return &core;
}
}  // namespace

TEST_F(Registry, AnEmptyRegistryAnswersThatNoNameIsAPlugin) {
  HCPlugins::Lookup lookup;
  // Preset to a value that is not expected back, so the check below shows that a failed lookup
  // writes kNone instead of leaving the field alone.
  lookup.kind = 9;
  EXPECT_FALSE(HCPlugins::checkIdentifier("Log", lookup));
  EXPECT_EQ(lookup.kind, HCPlugins::kNone);
  EXPECT_EQ(HCPlugins::functionByIndex(0), nullptr);
  EXPECT_EQ(HCPlugins::variableByIndex(-1), nullptr);
}

TEST_F(Registry, FunctionsAndVariablesShareOneIdSpaceAndMatchIgnoringCase) {
  int f = HCPlugins::registerFunction("Twice", {0, "1", 1, Twice});
  int v = HCPlugins::registerVariable("Level", {0, 1, 1, true, false, ReadScore, nullptr});
  EXPECT_NE(f, v);
  // The name was given as "Level" but is kept in lower case, which lets the lookups below succeed
  // with any mix of capitals.
  EXPECT_EQ(HCPlugins::nameOf(v), "level");

  HCPlugins::Lookup lookup;
  ASSERT_TRUE(HCPlugins::checkIdentifier("TWICE", lookup));
  EXPECT_EQ(lookup.kind, HCPlugins::kFunction);
  EXPECT_EQ(lookup.id, f);
  EXPECT_EQ(lookup.argtypes, "1");
  ASSERT_TRUE(HCPlugins::checkIdentifier("level", lookup));
  EXPECT_EQ(lookup.kind, HCPlugins::kVariable);
  EXPECT_EQ(lookup.numindexes, 1);
  EXPECT_FALSE(lookup.writable);
  EXPECT_FALSE(HCPlugins::checkIdentifier("other", lookup));
  EXPECT_EQ(HCPlugins::variableByIndex(f), nullptr);  // a function's id names no variable

  // GetArg returns 21, Twice doubles it and SetResult leaves 42 in last_int. The null members are
  // callbacks that Twice does not call.
  next_arg = 21;
  HCPlugins::FunctionContext context{Core(), GetArg, nullptr, SetResult, nullptr};
  HCPlugins::execFunction(f, context);
  EXPECT_EQ(last_int, 42);
}

TEST_F(Registry, VariableAccessRunsReadOrWriteAndRejectsOtherOperations) {
  int v = HCPlugins::registerVariable("score", {0, 1, 0, true, true, ReadScore, WriteScore});
  HCPlugins::VariableContext context{Core(), SetResult, nullptr, Pop, nullptr, {}};
  stored = 5;
  // Operation 0 runs the read handler, which passes stored to SetResult. Operation 1 below runs
  // the write handler, which takes 9 from Pop into stored.
  HCPlugins::executeVariable(v, context, 0);
  EXPECT_EQ(last_int, 5);
  popped = 9;
  HCPlugins::executeVariable(v, context, 1);
  EXPECT_EQ(stored, 9);
  try {
    HCPlugins::executeVariable(v, context, 2);
    // Reached only if operation 2 did not throw; without it a missing error would let the test
    // pass.
    FAIL();
  } catch (const FatalError& e) {
    EXPECT_STREQ(e.what(), "Unexpected operation 2 in HCPlugins::readVariable");
  }
}

TEST_F(Registry, UnknownIdsAndMissingOperationsAreErrorsNotCrashes) {
  // Contexts without callbacks are enough, because the error has to be thrown before any handler
  // could use one.
  HCPlugins::FunctionContext fc{};
  HCPlugins::VariableContext vc{};
  EXPECT_THROW(HCPlugins::execFunction(3, fc), FatalError);
  EXPECT_THROW(HCPlugins::executeVariable(-1, vc, 0), FatalError);
  // It has a read handler but no write handler, so operation 1 finds nothing to run.
  int readonly = HCPlugins::registerVariable("ro", {0, 1, 0, true, false, ReadScore, nullptr});
  EXPECT_THROW(HCPlugins::executeVariable(readonly, vc, 1), FatalError);
}

namespace {
int score_value;
// Adding the first index to the value makes the index visible in the result: with 19 stored,
// score[5] reads 24.
void ReadScoreVar(HCPlugins::VariableContext& c) { c.setInt(*c.hc, score_value + (c.indexes.empty() ? 0 : c.indexes[0])); }
void WriteScoreVar(HCPlugins::VariableContext& c) { score_value = c.popInt(*c.hc); }
void Greet(HCPlugins::FunctionContext& c) {
  string who = c.getString(*c.hc);
  c.setString(*c.hc, string(("hi " + std::string(who.c_str())).c_str()));
}
}  // namespace

// The hooks end to end: a registered function and variable are recognised by the compiler,
// emitted as plug-in codes and run by the interpreter through the contexts.
TEST_F(Registry, ScriptsCallRegisteredPlugins) {
  h3test::ScratchDir dir;
  HCPlugins::registerFunction("Twice", {0, "1", 1, Twice});
  HCPlugins::registerFunction("greet", {0, "3", 3, Greet});
  HCPlugins::registerVariable("score", {0, 1, 1, true, true, ReadScoreVar, WriteScoreVar});
  // twice(4) + 1 stores 9, and += reads that 9 through index 0 and writes 19. The greeting and
  // score[5] then log "hi you 24".
  h3test::WriteFile("system.hc",
                    "void autoexec()\n{\n  score[0] = twice(4) + 1;\n  score[0] += 10;\n"
                    "  Log(greet(\"you\") + \" \" + str(score[5]));\n}\n");
  {
    // The inner block ends the compiler's life before its exported system.xhc is read back.
    HCCompiler compiler(true);
    ASSERT_TRUE(compiler.CompileAll()) << compiler.errmsg;
    compiler.ExportSystemXHC();
  }
  std::string xhc = h3test::ReadFile("system.xhc");
  h3test::Interp in(h3test::Bytes(xhc.begin(), xhc.end()));
  EXPECT_EQ(in.Run("autoexec"), "");
  EXPECT_EQ(score_value, 19);
  EXPECT_NE(h3test::ReadFile("h3.txt").find("hi you 24"), std::string::npos);
}
