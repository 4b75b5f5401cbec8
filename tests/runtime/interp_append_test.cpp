// Strings that grow in place (s = s + ...): every case gives what the same value built as a
// new string gives, and only the cases that cannot tell the difference are appended in place.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "compiler/HCCompiler.h"
#include "runtime/core_access.h"
#include "runtime/hc_asm.h"
#include "support/fixtures.h"

using namespace h3;
using namespace h3test;

namespace {

const char* const kGlobals =
    "string s; string u; string a[3]; string grid[2][2]; int i; string result;\n"
    "struct Person { string name; int n; }\nPerson p;\nPerson ps[2];\n"
    "string f() { s = \"changed\"; return \"F\"; }\n"
    "string g() { i = 2; return \"G\"; }\n";
const char* const kInit =
    "  s = \"ab\"; u = \"U\"; a[0] = \"zero\"; a[1] = \"one\"; a[2] = \"two\"; grid[1][0] = \"g\"; i = 1;\n"
    "  p.name = \"pn\"; ps[1].name = \"ps\"; t = \"q\";\n";

// Compiles the globals and the functions and loads them.
struct Program {
  explicit Program(const std::string& functions) {
    WriteFile("system.hc", std::string(kGlobals) + functions);
    HCCompiler compiler(true);
    ok = compiler.CompileAll();
    error = compiler.errmsg;
    if (ok) compiler.ExportSystemXHC();
  }
  bool ok;
  std::string error;
};

std::unique_ptr<Interp> Load() {
  std::string xhc = ReadFile("system.xhc");
  return std::make_unique<Interp>(Bytes(xhc.begin(), xhc.end()));
}

TEST(InterpAppend, EveryAppendGivesWhatTheFoldGives) {
  struct Case {
    const char* target;
    const char* value;     // starts with the target
    const char* expected;  // the target afterwards
    bool in_place;
    const char* read = nullptr;  // where the result is read when not at the target
  } cases[] = {
      {"s", "s + \"c\" + str(i * 5) + left(\"xyz\", 2) + u", "abc5xyU", true},
      {"t", "t + mid(\"abcdef\", i, 2) + s + str(i == 1)", "qbcab1", true},
      {"a[i]", "a[i] + \"!\" + str(i) + t", "one!1q", true},
      {"grid[i][i - 1]", "grid[i][i - 1] + \"x\"", "gx", true},
      {"p.name", "p.name + \"-\" + str(p.n)", "pn-0", true},
      {"ps[i].name", "ps[i].name + \"+\"", "ps+", true},
      // A later operand reads the target: it sees the value before the assignment.
      {"s", "s + \"-\" + s", "ab-ab", false},
      {"t", "t + right(t, 1) + t", "qqq", false},
      {"s", "s + mid(s, 1, 1)", "abb", false},
      // A call changes the target: the value folded first is kept, a later read sees the change.
      {"s", "s + f() + s", "abFchanged", false},
      // The element is chosen before the value; the call moves the index.
      {"a[i]", "a[i] + g() + a[i]", "oneGtwo", false, "a[1]"},
      // Other elements of the array may be the target.
      {"a[i]", "a[i] + a[0]", "onezero", false},
      {"a[i]", "a[i] + s", "oneab", false},
      {"a[i]", "a[i - 1] + \"x\"", "zerox", false},
      // Only an expression that starts with its target.
      {"s", "u + s", "Uab", false},
      {"s", "s", "ab", true},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    // Once as written, once built as a new string (the value no longer starts with the target).
    const std::string body = std::string(" { string t;\n") + kInit;
    const std::string assign = std::string("  ") + c.target + " = ";
    const std::string read = std::string("  result = ") + (c.read ? c.read : c.target) + ";\n";
    Program program("void in_place()" + body + assign + c.value + ";\n" + read + "}\n" + "void built()" + body +
                    assign + "\"\" + " + c.value + ";\n" + read + "}\n");
    ASSERT_TRUE(program.ok) << program.error;
    auto in = Load();
    ASSERT_EQ(in->Run("built"), "");
    EXPECT_EQ(in->core.GetStr("result").std(), c.expected) << c.value << " (built)";
    EXPECT_EQ(HCCoreTestAccess::Appends(in->core), 0);
    ASSERT_EQ(in->Run("in_place"), "");
    EXPECT_EQ(in->core.GetStr("result").std(), c.expected) << c.value;
    EXPECT_EQ(HCCoreTestAccess::Appends(in->core), c.in_place ? 1 : 0) << c.value;
  }
}

// Built in place a piece at a time, a long text has every piece where it belongs, in a
// global and in a local, also when the statement is run under a step limit.
TEST(InterpAppend, LongTextsKeepEveryPiece) {
  ScratchDir dir;
  Program program(
      "int n;\n"
      "void build() { string t; int k; while (k < 300000) { t = t + str(k % 10); s = s + \"ab\" + str(k % 10); "
      "k++; }\n"
      "  n = len(t); u = mid(t, 123456, 6) + mid(s, 270000, 6); result = right(t, 3); }\n");
  ASSERT_TRUE(program.ok) << program.error;
  for (long long limit : {0LL, 100000000LL}) {
    auto in = Load();
    in->core.SetStepLimit(limit);
    ASSERT_EQ(in->Run("build"), "");
    EXPECT_EQ(in->core.GetInt("n"), 300000);
    EXPECT_EQ(in->core.GetStr("u").std(), "678901ab0ab1");
    EXPECT_EQ(in->core.GetStr("result").std(), "789");
    EXPECT_EQ(in->core.GetStr("s").length(), 900000);
  }
}

// An append that fails part way (an operand's error, memory running out) leaves the target
// as it was before the statement.
TEST(InterpAppend, AFailedAppendLeavesTheTargetAsItWas) {
  ScratchDir dir;
  Program program("int arr[2]; int k;\nvoid bad() { s = \"keep\"; k = 5; s = s + \"lost\" + str(arr[k]); }\n");
  ASSERT_TRUE(program.ok) << program.error;
  auto in = Load();
  EXPECT_EQ(in->Run("bad").substr(0, 25), "Bad offset on reading arr");
  EXPECT_EQ(in->core.GetStr("s").std(), "keep");
  EXPECT_EQ(HCCoreTestAccess::Appends(in->core), 1);
}

TEST(InterpAppend, RunningOutOfMemoryIsAnErrorAndKeepsTheTarget) {
#ifdef H3_ASAN
  GTEST_SKIP() << "the sanitizer's allocator aborts instead of throwing";
#else
  ScratchDir dir;
  Program program(
      "int appended;\n"
      "void grow() { string t; t = \"0123456789abcdef\"; while (len(t) < 16777216) t = t + t;\n"
      "  while (1) { s = s + t; appended++; } }\n");
  ASSERT_TRUE(program.ok) << program.error;
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    rlimit limit = {1024u << 20, 1024u << 20};
    setrlimit(RLIMIT_AS, &limit);
    auto in = Load();
    std::string error = in->Run("grow");
    bool message = error.rfind("HCCore::ResolveString() - not enough memory for the string", 0) == 0;
    const int appended = in->core.GetInt("appended");
    const std::string& s = in->core.string_storage[in->core.global_strings[0].offset].std();  // no copy
    bool kept = appended > 0 && s.size() == (size_t)appended << 24;
    _exit(message && kept && HCCoreTestAccess::Appends(in->core) == 1 ? 0 : 2);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
#endif
}

}  // namespace
