// The plug-in registry: empty by default; lookups, calls and variable access once filled.
#include <gtest/gtest.h>

#include "core/log.h"
#include "runtime/plugins.h"

using namespace h3;

namespace {
struct Registry : testing::Test {
  void TearDown() override { HCPlugins::clear(); }
};
}  // namespace

TEST_F(Registry, AnEmptyRegistryAnswersThatNoNameIsAPlugin) {
  HCPlugins::Lookup lookup;
  lookup.kind = 9;
  EXPECT_FALSE(HCPlugins::checkIdentifier("Log", lookup));
  EXPECT_EQ(lookup.kind, HCPlugins::kNone);
  EXPECT_EQ(HCPlugins::functionByIndex(0), nullptr);
  EXPECT_EQ(HCPlugins::variableByIndex(-1), nullptr);
}

TEST_F(Registry, FunctionsAndVariablesShareOneIdSpaceAndMatchIgnoringCase) {
  int f = HCPlugins::registerFunction("Twice", "1", 1, [](HCPlugins::FunctionContext& c) {
    c.setInt(c.getInt() * 2);
  });
  int v = HCPlugins::registerVariable("Level", 1, 1, true, false, nullptr, nullptr);
  EXPECT_NE(f, v);

  HCPlugins::Lookup lookup;
  ASSERT_TRUE(HCPlugins::checkIdentifier("TWICE", lookup));
  EXPECT_EQ(lookup.kind, HCPlugins::kFunction);
  EXPECT_EQ(lookup.id, f);
  EXPECT_EQ(lookup.argtypes, "1");
  ASSERT_TRUE(HCPlugins::checkIdentifier("level", lookup));
  EXPECT_EQ(lookup.kind, HCPlugins::kVariable);
  EXPECT_EQ(lookup.indexcount, 1);
  EXPECT_FALSE(lookup.writable);
  EXPECT_FALSE(HCPlugins::checkIdentifier("other", lookup));

  int result = 0;
  HCPlugins::FunctionContext context;
  context.getInt = [] { return 21; };
  context.setInt = [&](int r) { result = r; };
  HCPlugins::execFunction(f, context);
  EXPECT_EQ(result, 42);
}

TEST_F(Registry, VariableAccessRunsReadOrWriteAndRejectsOtherOperations) {
  int stored = 5;
  int v = HCPlugins::registerVariable(
      "score", 1, 0, true, true, [&](HCPlugins::VariableContext& c) { c.setInt(stored); },
      [&](HCPlugins::VariableContext& c) { stored = c.popInt(); });
  int got = 0;
  HCPlugins::VariableContext context;
  context.setInt = [&](int r) { got = r; };
  context.popInt = [] { return 9; };
  HCPlugins::executeVariable(v, context, 0);
  EXPECT_EQ(got, 5);
  HCPlugins::executeVariable(v, context, 1);
  EXPECT_EQ(stored, 9);
  try {
    HCPlugins::executeVariable(v, context, 2);
    FAIL();
  } catch (const FatalError& e) {
    EXPECT_STREQ(e.what(), "Unexpected operation 2 in HCPlugins::readVariable");
  }
}

TEST_F(Registry, UnknownIdsAreErrorsNotCrashes) {
  HCPlugins::FunctionContext fc;
  HCPlugins::VariableContext vc;
  EXPECT_THROW(HCPlugins::execFunction(3, fc), FatalError);
  EXPECT_THROW(HCPlugins::executeVariable(-1, vc, 0), FatalError);
  int f = HCPlugins::registerFunction("f", "", 5, nullptr);
  EXPECT_THROW(HCPlugins::executeVariable(f, vc, 0), FatalError);  // a function, not a variable
}
