// Every fixed-size buffer and table of the compiler ends in a compile error at its limit,
// never in an overrun: names, macros, dimensions, locals, nesting, token and source sizes.
#include <gtest/gtest.h>

#include "compile_support.h"

using namespace h3test;

namespace {

// Drives the compiler to its limits with sources generated by Repeat and Numbered. The table test
// compiles one source per case and compares the whole message, often in pairs of the largest input
// that passes and the smallest that fails. The other tests aim at input that grows while it is
// processed: include chains, macro expansion and nested for loops. Each of these must end as an
// ordinary failed compile with its message in error().
std::string Repeat(const std::string& s, int n) {
  std::string r;
  for (int i = 0; i < n; i++) r += s;
  return r;
}

// The separator goes in front of each item but the first: "int p", "", 3 and ", " give int p0, int
// p1, int p2.
std::string Numbered(const std::string& before, const std::string& after, int n, const char* sep) {
  std::string r;
  for (int i = 0; i < n; i++) r += (i ? sep : "") + before + std::to_string(i) + after;
  return r;
}

struct LimitCase {
  const char* what;
  std::string source;
  std::string error;  // empty: compiles
};

TEST(Limits, AreCompileErrorsWithClearMessages) {
  ScratchDir dir;
  // A member of a struct instance is named instance_member. 38 + 1 + 39 characters make 78, the
  // longest name allowed; b40 brings it to 79.
  std::string a38 = Repeat("a", 38), b39 = Repeat("b", 39), b40 = Repeat("b", 40);
  // Some limits count more than the case shows. 1946 new macros pass, so 102 of the 2048 places
  // are taken beforehand. For the initializer, x, = and the 1020 characters up to the final 11
  // make 1022, the maximum in the message; one more digit fails. Parameters and locals share one
  // limit, so 30 + 31 is refused like 61 parameters.
  const LimitCase cases[] = {
      {"macro value of 2048", "#define V " + Repeat("x", 2048) + "\n", ""},
      {"macro value of 2049", "#define V " + Repeat("x", 2049) + "\n",
       "system.hc(1) : error: '#define' : macro values must be 2048 characters or less (found 2049 characters)"},
      {"macro name of 256", "#define " + Repeat("M", 256) + " 1\n", ""},
      {"1946 new macros beside the predefined ones", Numbered("#define M", " 1\n", 1946, ""), ""},
      {"1947 new macros", Numbered("#define M", " 1\n", 1947, ""),
       "system.hc(1948) : fatal error: too many macros. only 2048 macros are allowed."},
      {"identifier of 256", "int " + Repeat("i", 256) + ";",
       "system.hc(1) : error: identifier is longer than 255 characters"},
      {"include name of 256", "#include \"" + Repeat("f", 256) + "\"\n",
       "system.hc(1) : error: '#include' : file name is longer than 255 characters"},
      {"8 dimensions", "int a[1][1][1][1][1][1][1][1];", ""},
      {"9 dimensions", "int a[1][1][1][1][1][1][1][1][1];", "system.hc(1): a has more than 8 dimensions"},
      {"9 member dimensions", "struct S { int m[1][1][1][1][1][1][1][1][1]; }",
       "system.hc(1): m has more than 8 dimensions"},
      {"8 member dimensions in an instance array", "struct S { int m[1][1][1][1][1][1][1][1]; }\nS v[2];",
       "system.hc(2): v.m has more than 8 dimensions"},
      {"60 parameters", "void f(" + Numbered("int p", "", 60, ", ") + ") { }", ""},
      {"61 parameters", "void f(" + Numbered("int p", "", 61, ", ") + ") { }",
       "system.hc(1): f has more than 60 local variables"},
      {"30 parameters and 31 locals", "void f(" + Numbered("int p", "", 30, ", ") + ") { int " +
                                          Numbered("l", "", 31, ", ") + "; }",
       "system.hc(1): f has more than 60 local variables"},
      {"flattened member name of 79", "struct S { int " + b39 + "; }\nS " + a38 + ";", ""},
      {"flattened member name of 80", "struct S { int " + b40 + "; }\nS " + a38 + ";",
       "system.hc(2): identifier name " + a38 + "_" + b40 + " is too long. (max: 78 characters)"},
      {"initializer text of 1023", "int x =" + Repeat("1+", 509) + "11;", ""},
      {"initializer text of 1024", "int x =" + Repeat("1+", 509) + "111;",
       "system.hc(1): the initializer of x is too long. (max: 1022 characters with the name)"},
      {"250 nested parentheses", "int f() { return " + Repeat("(", 250) + "1" + Repeat(")", 250) + "; }", ""},
      {"300 nested parentheses", "int f() { return " + Repeat("(", 300) + "1" + Repeat(")", 300) + "; }",
       "system.hc(1): statements or expressions nested more than 256 deep"},
      {"300 unary operators", "int f() { return " + Repeat("- ", 300) + "1; }",
       "system.hc(1): statements or expressions nested more than 256 deep"},
      {"number of 2050 digits", "int f() { return " + Repeat("1", 2050) + "; }", ""},
      {"number of 2051 digits", "int f() { return " + Repeat("1", 2051) + "; }",
       "system.hc(1): token is longer than 2050 characters"},
  };
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.what);
    Compilation r = CompileSystem(c.source);
    // A case that compiles yields an empty string, so one comparison catches both an unexpected
    // success and a wrong message.
    EXPECT_EQ(r.ok ? "" : r.error(), c.error);
  }
}

TEST(Limits, IncludeChainsEndAtTheirDepthLimit) {
  ScratchDir dir;
  for (int i = 0; i < 70; i++) WriteFile("f" + std::to_string(i) + ".hc", "#include \"f" + std::to_string(i + 1) + ".hc\"\n");
  // Ends the chain, so the depth is the only thing to fail on. system.hc is file 1 and f0 file 2,
  // which makes f62 the 64th; its include of f63 is refused.
  WriteFile("f70.hc", "");
  Compilation r = CompileSystem("#include \"f0.hc\"\n");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error(), "f62.hc(1) : fatal error: '#include' : files nested more than 64 deep");
}

TEST(Limits, MacroExpansionCannotGrowTheSourceWithoutBound) {
  ScratchDir dir;
  // Eight W of 2048 characters on 4200 lines expand to 68812800 characters, just over the limit of
  // 67108864, from a source of about 70 KB.
  std::string text = "#define W " + std::string(2048, 'w') + "\n" + Repeat("W W W W W W W W\n", 4200);
  Compilation r = CompileSystem(text);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error().rfind("system.hc(", 0), 0u);
  EXPECT_NE(r.error().find("fatal error: the preprocessed source is larger than 67108864 bytes"), std::string::npos);
}

// A for whose step holds another for compiles the inner body twice; nested, that doubles
// the code at every level.
TEST(Limits, CodeThatDoublesPerLevelStopsAtTheCodeLimit) {
  ScratchDir dir;
  std::string text = "int i;\nvoid f() {\n";
  // Thirty doublings give 2^30 copies of the innermost statement, far beyond the 16777216 (2^24)
  // bytes allowed, while the nesting stays below its own limit of 256. The limit has to stop the
  // compile while code is being emitted, not after all the copies are made.
  const int levels = 30;
  for (int k = 0; k < levels; k++) text += "for (i = 0; i < 1; for (i = 0; i < 1; i++) ";
  text += "i++;\n}\n";
  Compilation r = CompileSystem(text);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error().find("the compiled code is larger than 16777216 bytes"), std::string::npos) << r.error();
}

}  // namespace
