// Int and string expressions from hand-assembled bytes: the left-to-right fold, every
// combiner's edge arithmetic, the unary sources, string operands and their errors.
#include <gtest/gtest.h>

#include "runtime/hc_asm.h"
#include "support/fixtures.h"

using namespace h3;
using namespace h3test;

namespace {

// Runs `return E;` in a function and gives the int register, or the error text.
struct Result {
  // Holds the int return register even when error is not empty, so a test has to look at error
  // before it relies on the value.
  int value;
  std::string error;
};

// The -1 in the function entry gives f no locals beyond its parameters, and it has none here.
// RetValue needs a complete int expression. E(...) closes one with an end byte, while the
// malformed cases pass raw bytes instead.
Result EvalInt(const Code& expr) {
  ScratchDir dir;
  Interp in(SystemXHC({}, {}, {{"f", "", -1, [&](Code& c) { c.Add(RetValue(expr)).Add(Return()); }}}));
  std::string error = in.Run("f");
  return {in.core.int_return, error};
}

// Writes the return opcode by hand and appends expr as it stands, so a test can pass an unclosed
// or unknown operand. Callers that pass no error pointer see a failure only through the text that
// comes back.
std::string EvalString(const Code& expr, std::string* error = nullptr) {
  ScratchDir dir;
  Interp in(SystemXHC({}, {}, {{"f", "", -1, [&](Code& c) { c.B(opRETSTRING).Add(expr).Add(Return()); }}}));
  std::string e = in.Run("f");
  if (error) *error = e;
  return in.core.string_return.c_str();
}

// The first line of an error report (the message before the location).
std::string Message(const std::string& error) { return error.substr(0, error.find(": \n\n")); }

struct IntCase {
  const char* what;
  Code expr;
  int expected;
};

// Each operator is applied to the result so far and the next operand, so 7+3*2 gives 20, not 13.
// Only an intGROUP operand is worked out on its own first.
TEST(InterpExpr, FoldsLeftToRightWithWrappingArithmetic) {
  // Some rows traced: 65536*65537 is 2^32+65536, and the low 32 bits leave 65536. For the bitwise
  // row, 12&10 is 8, 8|1 is 9 and 9^3 is 10. For the comparison row, 3<4 gives 1, 1+3 gives 4 and
  // 4>=5 gives 0. A shift count is cut to 8 bits first, so 256 shifts by 0, while 32 to 255 push
  // every bit out and leave 0, or -1 when a negative number goes right.
  const IntCase cases[] = {
      {"no precedence: (7+3)*2", E({Imm(7), Cmb(cmbADD), Imm(3), Cmb(cmbMULT), Imm(2)}), 20},
      {"division by zero", E({Imm(5), Cmb(cmbDIV), Imm(0)}), 0},
      {"remainder by zero", E({Imm(5), Cmb(cmbMOD), Imm(0)}), 0},
      {"division truncates", E({Imm(-7), Cmb(cmbDIV), Imm(2)}), -3},
      {"remainder has the sign of the left side", E({Imm(-7), Cmb(cmbMOD), Imm(2)}), -1},
      {"INT_MIN / -1", E({Imm(INT32_MIN), Cmb(cmbDIV), Imm(-1)}), INT32_MIN},
      {"INT_MIN % -1", E({Imm(INT32_MIN), Cmb(cmbMOD), Imm(-1)}), 0},
      {"overflow wraps", E({Imm(INT32_MAX), Cmb(cmbADD), Imm(1)}), INT32_MIN},
      {"product keeps the low 32 bits", E({Imm(65536), Cmb(cmbMULT), Imm(65537)}), 65536},
      {"1 << 31", E({Imm(1), Cmb(cmbSHL), Imm(31)}), INT32_MIN},
      {"1 << 32", E({Imm(1), Cmb(cmbSHL), Imm(32)}), 0},
      {"1 << 256 uses the low 8 bits", E({Imm(1), Cmb(cmbSHL), Imm(256)}), 1},
      {"-8 >> 40", E({Imm(-8), Cmb(cmbSHR), Imm(40)}), -1},
      {"8 >> 40", E({Imm(8), Cmb(cmbSHR), Imm(40)}), 0},
      {"-8 >> 1 is arithmetic", E({Imm(-8), Cmb(cmbSHR), Imm(1)}), -4},
      {"comparisons give 0/1", E({Imm(3), Cmb(cmbLESS), Imm(4), Cmb(cmbADD), Imm(3), Cmb(cmbGREATEREQUAL), Imm(5)}), 0},
      {"&& of non-zero values", E({Imm(5), Cmb(cmbLOGAND), Imm(-2)}), 1},
      {"|| of zeros", E({Imm(0), Cmb(cmbLOGOR), Imm(0)}), 0},
      {"bitwise", E({Imm(12), Cmb(cmbAND), Imm(10), Cmb(cmbOR), Imm(1), Cmb(cmbXOR), Imm(3)}), 10},
      {"!5", E({Code().B(intNOT).Add(Imm(5))}), 0},
      {"!0", E({Code().B(intNOT).Add(Imm(0))}), 1},
      {"~0", E({Code().B(intBITNOT).Add(Imm(0))}), -1},
      {"-a+b negates only a", E({Code().B(intNEGATE).Add(Imm(2)), Cmb(cmbADD), Imm(5)}), 3},
      {"-INT_MIN wraps", E({Code().B(intNEGATE).Add(Imm(INT32_MIN))}), INT32_MIN},
      {"group", E({Imm(2), Cmb(cmbMULT), Code().B(intGROUP).Add(E({Imm(3), Cmb(cmbADD), Imm(4)}))}), 14},
  };
  for (const IntCase& c : cases) {
    Result r = EvalInt(c.expr);
    EXPECT_EQ(r.error, "") << c.what;
    EXPECT_EQ(r.value, c.expected) << c.what;
  }
}

// There is no short circuit: 0 && f() is already decided and still calls f, and the fold then goes
// on with 0 || f(), which gives 1. Scripts can depend on the second call's side effects.
TEST(InterpExpr, BothSidesOfLogicalOperatorsRun) {
  ScratchDir dir;
  // f() logs and returns 1; g returns 0 && f() || f()
  Interp in(SystemXHC({}, {}, {
      {"f", "", -1, [](Code& c) { c.Add(LogT(T({Lit("side effect")}))).Add(RetValue(E({Imm(1)}))).Add(Return()); }},
      {"g", "", -1, [](Code& c) {
         // An int source byte comes first, then the call as a statement would encode it: opcode,
         // core number in one byte, function index in four. f is function 0 of core 0.
         Code call = Code().B(intUSERFUNC).B(opUSERFUNC).B(0).D(0);
         c.Add(RetValue(E({Imm(0), Cmb(cmbLOGAND), call, Cmb(cmbLOGOR), call}))).Add(Return());
       }},
  }));
  EXPECT_EQ(in.Run("g"), "");
  EXPECT_EQ(in.core.int_return, 1);
  // Two lines prove two calls, which the return value 1 alone could not show.
  EXPECT_EQ(ReadFile("h3.txt"), "side effect\nside effect\n");
}

// left, right and mid take a complete string expression, with its own end, followed by complete
// int expressions. mid counts from 0, so start 1 and length 3 of "hello" give "ell", and a length
// beyond the text gives the whole text.
TEST(InterpExpr, StringOperands) {
  EXPECT_EQ(EvalString(T({Lit("abc")})), "abc");
  EXPECT_EQ(EvalString(T({Lit("ab"), Lit("cd")})), "abcd");
  EXPECT_EQ(EvalString(T({Code().B(strINT).Add(E({Imm(-42)}))})), "-42");
  EXPECT_EQ(EvalString(T({Code().B(strLEFT).Add(T({Lit("hello")})).Add(E({Imm(2)}))})), "he");
  EXPECT_EQ(EvalString(T({Code().B(strRIGHT).Add(T({Lit("hello")})).Add(E({Imm(3)}))})), "llo");
  EXPECT_EQ(EvalString(T({Code().B(strMID).Add(T({Lit("hello")})).Add(E({Imm(1)})).Add(E({Imm(3)}))})), "ell");
  EXPECT_EQ(EvalString(T({Code().B(strLEFT).Add(T({Lit("hi")})).Add(E({Imm(10)}))})), "hi");
}

struct ErrorCase {
  const char* what;
  Code expr;  // a whole int expression
  const char* message;
};

// The number in each message is the offending byte or index as it was decoded, so these texts also
// show that decoding had not lost its place.
TEST(InterpExpr, MalformedExpressionsAreExecutionErrors) {
  const ErrorCase cases[] = {
      {"unknown int source", Code().B(99), "HCCore::ProcessOperand() - Invalid intsource 99."},
      {"combiner 30", Code().Add(Imm(1)).B(30).Add(Imm(1)).B(cmbEND), "HCCore::ResolveOperand() - unknown Operand combiner (30)"},
      {"local int index 100", E({Local(100)}), "ProcessOperand: bad offset to local ints 100"},
      {"negative local int index", E({Local(-1)}), "ProcessOperand: bad offset to local ints -1"},
      {"global int beyond the table", E({Global(3)}), "HC Execution error: bad global int variable number 3"},
  };
  for (const ErrorCase& c : cases) EXPECT_EQ(Message(EvalInt(c.expr).error), c.message) << c.what;

  std::string error;
  EvalString(Code().B(90), &error);
  EXPECT_EQ(Message(error), "HCCore::ProcessString() - Unknown HC string operand 90");
  EvalString(Code().Add(Lit("a")).B(62), &error);
  EXPECT_EQ(Message(error), "HCCore::ResolveString() - Unknown string operator 62");
  // 40 is the first index past the local strings. The same index is valid for a local int, as the
  // last test of this file checks.
  EvalString(T({Code().B(strLOCAL).D(40)}), &error);
  EXPECT_EQ(Message(error), "HCCore::ProcessString() - bad offset to local strings");
}

// The first function stops after its operand, and the combiner byte that should follow reads as 0,
// which is no combiner. The second has no code at all, so 0 is read as its opcode. That text is
// compared whole because its location part, UNKNOWN, matters too.
TEST(InterpExpr, RunningOffTheEndOfTheBlockIsAnError) {
  ScratchDir dir;
  Interp in(SystemXHC({}, {}, {{"f", "", -1, [](Code& c) { c.B(opRETVALUE).Add(Imm(1)); }}}));
  EXPECT_EQ(Message(in.Run("f")), "HCCore::ResolveOperand() - unknown Operand combiner (0)");
  Interp empty(SystemXHC({}, {}, {{"f", "", -1, nullptr}}));
  EXPECT_EQ(empty.Run("f"), "HCCore::ExecuteBlock() - Invalid opcode! (0: 0): \n\n\tUNKNOWN: 0\n");
}

TEST(InterpExpr, LocalIntFortyIsValidWhereLocalStringFortyIsNot) {
  // Only the absence of an error is checked, at 40 and at 99, the last valid index: 100 is refused
  // in the malformed cases above.
  EXPECT_EQ(EvalInt(E({Local(40)})).error, "");
  EXPECT_EQ(EvalInt(E({Local(99)})).error, "");
}

}  // namespace
