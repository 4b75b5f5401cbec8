// The file, string and math builtins as the interpreter calls them: each reads its
// arguments in declaration order and leaves its result in the right return register.
#include <gtest/gtest.h>

#include "bytecode/tables.h"
#include "runtime/hc_asm.h"
#include "support/fixtures.h"

using namespace h3;
using namespace h3test;

namespace {

// The three helpers return a call that is still open: the builtin's number is its last byte, and
// the caller appends the arguments with Add in declaration order. IntLib and StrLib put intLIBFUNC
// or strLIBFUNC first, which makes the call a source inside an int or string expression; Lib
// leaves that byte out, so its call stands as a statement of its own.
Code IntLib(int number) { return Code().B(intLIBFUNC).B(opLIBFUNC).B(number); }
Code StrLib(int number) { return Code().B(strLIBFUNC).B(opLIBFUNC).B(number); }
Code Lib(int number) { return Code().B(opLIBFUNC).B(number); }

// Runs statements followed by one return of the int expression, or of the string expression.
struct Result {
  std::string error;
  int int_value;
  std::string string_value;
};
// Copies both return registers whichever kind of return ran, so a test can check the value it
// returned and also what an earlier statement left in the other register. string_result has to
// match ret: true for a T expression, false for an E expression.
Result RunBody(const Code& statements, const Code& ret, bool string_result) {
  ScratchDir dir;
  Code body = statements;
  body.Add(Code().B(string_result ? opRETSTRING : opRETVALUE).Add(ret)).Add(Return());
  Interp in(SystemXHC({}, {}, {{"f", "", -1, [&](Code& c) { c.Add(body); }}}));
  // Run has to finish before the registers are read, so its error text is kept in a local first;
  // it is empty when the script ran through.
  std::string error = in.Run("f");
  return {error, in.core.int_return, in.core.string_return.std()};
}

}  // namespace

// The arguments are picked so that a wrong order or a dropped one shows. strpos from 3 finds the
// second "l" at 3, where a start of 0 would give 2; pow(2, 10) is 1024, where the reverse would be
// 100; atan2(1, -1) is 135, where the reverse would be -45. Random with 9 before 3 has the fixed
// result 9, so that row does not depend on chance.
TEST(LibHandlers, IntBuiltinsReadTheirArgumentsInOrder) {
  struct Case {
    const char* what;
    Code expr;
    int value;
  } cases[] = {
      {"strpos", E({IntLib(lib_strpos).Add(T({Lit("l")})).Add(T({Lit("hello")})).Add(E({Imm(3)}))}), 3},
      {"strcmp", E({IntLib(lib_strcmp).Add(T({Lit("a")})).Add(T({Lit("")}))}), 97},
      {"GetTokenPos", E({IntLib(lib_GetTokenPos).Add(T({Lit("ab cd ef")})).Add(T({Lit(" ")})).Add(E({Imm(2)})).Add(E({Imm(1)}))}), 6},
      {"TokenCount", E({IntLib(lib_TokenCount).Add(T({Lit(",,a,,b,,")})).Add(T({Lit(",")}))}), 2},
      {"Random", E({IntLib(lib_Random).Add(E({Imm(9)})).Add(E({Imm(3)}))}), 9},
      {"pow", E({IntLib(lib_pow).Add(E({Imm(2)})).Add(E({Imm(10)}))}), 1024},
      {"atan2", E({IntLib(lib_atan2).Add(E({Imm(1)})).Add(E({Imm(-1)}))}), 135},
      {"max", E({IntLib(lib_max).Add(E({Imm(-3)})).Add(E({Imm(2)}))}), 2},
      {"min", E({IntLib(lib_min).Add(E({Imm(-3)})).Add(E({Imm(2)}))}), -3},
      {"sgn", E({IntLib(lib_sgn).Add(E({Imm(-7)}))}), -1},
      {"sin", E({IntLib(lib_sin).Add(E({Imm(450)}))}), 65534},
      {"len", E({IntLib(lib_len).Add(T({Lit("abc"), Lit("de")}))}), 5},
      {"val", E({IntLib(lib_val).Add(T({Lit("  -42abc")}))}), -42},
      {"asc", E({IntLib(lib_asc).Add(T({Lit("A")}))}), 65},
  };
  for (const Case& c : cases) {
    Result r = RunBody(Code(), c.expr, false);
    EXPECT_EQ(r.error, "") << c.what;
    EXPECT_EQ(r.int_value, c.value) << c.what;
  }
}

// strovr puts "XY" over the "cd" at position 2. GetToken counts from 0 and skips empty tokens, so
// 1 selects "b". chr keeps the low byte: 321 - 256 = 65, which is "A".
TEST(LibHandlers, StringBuiltinsReadTheirArgumentsInOrder) {
  struct Case {
    const char* what;
    Code expr;
    const char* value;
  } cases[] = {
      {"strovr", T({StrLib(lib_strovr).Add(T({Lit("XY")})).Add(T({Lit("abcdef")})).Add(E({Imm(2)}))}), "abXYef"},
      {"strdup", T({StrLib(lib_strdup).Add(T({Lit("ab")})).Add(E({Imm(3)}))}), "ababab"},
      {"GetToken", T({StrLib(lib_GetToken).Add(T({Lit(",,a,,b,,")})).Add(T({Lit(",")})).Add(E({Imm(1)}))}), "b"},
      {"TokenLeft", T({StrLib(lib_TokenLeft).Add(T({Lit("ab cd ef")})).Add(T({Lit(" ")})).Add(E({Imm(2)}))}), "ab cd"},
      {"TokenRight", T({StrLib(lib_TokenRight).Add(T({Lit("ab cd ef")})).Add(T({Lit(" ")})).Add(E({Imm(2)}))}), " ef"},
      {"ToUpper", T({StrLib(lib_ToUpper).Add(T({Lit("aB1")}))}), "AB1"},
      {"ToLower", T({StrLib(lib_ToLower).Add(T({Lit("aB1")}))}), "ab1"},
      {"chr", T({StrLib(lib_chr).Add(E({Imm(321)}))}), "A"},
  };
  for (const Case& c : cases) {
    Result r = RunBody(Code(), c.expr, true);
    EXPECT_EQ(r.error, "") << c.what;
    EXPECT_EQ(r.string_value, c.value) << c.what;
  }
}

// The reads must follow the order of the writes, string first and quad second. FileReadString runs
// as a plain statement, and its text is still in string_return after the int return, which is how
// one run checks both values.
TEST(LibHandlers, FileBuiltinsRoundTripThroughTheInterpreter) {
  // FileOpen gives handle 1 both times: write a string and a quad, close, read both back.
  Code statements;
  statements.Add(Lib(lib_FileOpen).Add(T({Lit("t.bin")})).Add(E({Imm(2)})));
  statements.Add(Lib(lib_FileWriteString).Add(E({Imm(1)})).Add(T({Lit("abc")})));
  statements.Add(Lib(lib_FileWriteQuad).Add(E({Imm(1)})).Add(E({Imm(-5)})));
  // The close frees handle 1, which the second FileOpen then hands out again; the reads below rely
  // on that number.
  statements.Add(Lib(lib_FileClose).Add(E({Imm(1)})));
  statements.Add(Lib(lib_FileOpen).Add(T({Lit("t.bin")})).Add(E({Imm(1)})));
  statements.Add(Lib(lib_FileReadString).Add(E({Imm(1)})));
  Result r = RunBody(statements, E({IntLib(lib_FileReadQuad).Add(E({Imm(1)}))}), false);
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(r.int_value, -5);
  EXPECT_EQ(r.string_value, "abc");
}

TEST(LibHandlers, HandleErrorsCarryTheLocation) {
  Result r = RunBody(Lib(lib_FileClose).Add(E({Imm(51)})), E({Imm(0)}), false);
  // rfind with position 0 matches only at the start, so this pins the message up to the tab and
  // leaves the location text after it open.
  EXPECT_EQ(r.error.rfind("hc_FileClose() - uhh, given file handle is not a valid file handle.: \n\n\t", 0), 0u) << r.error;
}
