// The exact bytecode of expressions, statements, struct members and global initializers.
#include <gtest/gtest.h>

#include "compile_support.h"
#include "bytecode/tables.h"

using namespace h3;
using namespace h3test;

namespace {

// GoogleTest builds a new fixture for each test, so each one gets its own scratch directory for as
// long as its body runs.
class Codegen : public ::testing::Test {
 protected:
  ScratchDir dir;
};

// One expression and the code expected for it alone. The loops add the return opcode in front and
// opRETURN behind.
struct ExprCase {
  const char* expr;
  Code code;  // the E, cmbEND included
};

// Globals x, y, z, a, b are positions 0..4; m is 5 (3 by 4), e is 6 (size 0).
const char kIntPrelude[] = "int x, y, z, a, b; int m[3][4]; int e[0];\nint g(int n) { return n; }\n";

// A global int is addressed as an array element even when it is a scalar, which simply has no
// index expressions. For an array the caller appends one expression per dimension, each closed by
// its own cmbEND.
Code Var(int pos) { return Code{intARRAY} << D(pos); }

// The right operand of a comparison or logical operator is wrapped in intGROUP and cmbEND, so its
// arithmetic is finished before the operator applies: x < y + 1 compares x with the whole sum. The
// left side needs no group because it is already the running value.
TEST_F(Codegen, IntExpressionsFoldLeftToRightWithGroupsForTheUpperLevels) {
  // Arithmetic and bit operators share one level, so x + y * z means (x + y) * z: 1, 2 and 3 give
  // 9, not 7. The logical operators also share one, making a || b && x the same as (a || b) && x.
  // Inside an expression a single = compares, just like ==. A literal above the int range is held
  // at 2147483647.
  const ExprCase cases[] = {
      {"x + y * z", Var(0) << cmbADD << Var(1) << cmbMULT << Var(2) << cmbEND},
      {"x < y + 1 && z", Var(0) << cmbLESS << intGROUP << Var(1) << cmbADD << Imm(1) << cmbEND << cmbLOGAND
                                << intGROUP << Var(2) << cmbEND << cmbEND},
      {"a || b && x", Var(3) << cmbLOGOR << intGROUP << Var(4) << cmbEND << cmbLOGAND << intGROUP << Var(0)
                             << cmbEND << cmbEND},
      {"a < b < x", Var(3) << cmbLESS << intGROUP << Var(4) << cmbEND << cmbLESS << intGROUP << Var(0)
                           << cmbEND << cmbEND},
      {"(5)", Code{intGROUP} << Imm(5) << cmbEND << cmbEND},
      {"-5", Code{intNEGATE} << Imm(5) << cmbEND},
      {"-a+b", Code{intNEGATE} << Var(3) << cmbADD << Var(4) << cmbEND},
      {"!x", Code{intNOT} << Var(0) << cmbEND},
      {"~-x", Code{intBITNOT, intNEGATE} << Var(0) << cmbEND},
      {"a == b", Var(3) << cmbEQUAL << intGROUP << Var(4) << cmbEND << cmbEND},
      {"a = b", Var(3) << cmbEQUAL << intGROUP << Var(4) << cmbEND << cmbEND},
      {"a != b >= 1", Var(3) << cmbNOTEQUAL << intGROUP << Var(4) << cmbEND << cmbGREATEREQUAL << intGROUP
                             << Imm(1) << cmbEND << cmbEND},
      {"x << 2 >> 1 % 3 / y - z & a | b ^ 1",
       Var(0) << cmbSHL << Imm(2) << cmbSHR << Imm(1) << cmbMOD << Imm(3) << cmbDIV << Var(1) << cmbSUB
              << Var(2) << cmbAND << Var(3) << cmbOR << Var(4) << cmbXOR << Imm(1) << cmbEND},
      {"'A'", Imm(65) << cmbEND},
      {"$FF + '\\n' + 2147483648", Imm(255) << cmbADD << Imm(10) << cmbADD << Imm(2147483647) << cmbEND},
      {"m[1][y]", Var(5) << Imm(1) << cmbEND << Var(1) << cmbEND << cmbEND},
      {"e", Code{intGLOBAL} << D(6) << cmbEND},
      {"systemtime", Code{intHVAR0} << D(hv_systemtime) << cmbEND},
      {"key[SCAN_ESC]", Code{intHVAR1} << D(hv_key) << Imm(1) << cmbEND << cmbEND},
      {"ENTITY.X[0]", Code{intHVAR1} << D(hv_entity_x) << Imm(0) << cmbEND << cmbEND},
      {"g(7)", Code{intUSERFUNC, opUSERFUNC, 0} << D(0) << Imm(7) << cmbEND << cmbEND},
      {"MakeColor(1, 2, 3)", Code{intLIBFUNC, opLIBFUNC, lib_MakeColor} << Imm(1) << cmbEND << Imm(2) << cmbEND
                                                                        << Imm(3) << cmbEND << cmbEND},
      // Commas between call arguments are optional.
      {"MakeColor(1 2 3)", Code{intLIBFUNC, opLIBFUNC, lib_MakeColor} << Imm(1) << cmbEND << Imm(2) << cmbEND
                                                                      << Imm(3) << cmbEND << cmbEND},
  };
  // In m[1][y] the first two cmbEND close the index expressions and the third closes the whole
  // expression. The zero-sized e takes no index and is therefore addressed with intGLOBAL.
  for (const ExprCase& c : cases) {
    SCOPED_TRACE(c.expr);
    // The prelude is compiled afresh for each case, so the positions in the expected code do not
    // depend on earlier cases.
    Bytes body = BodyOf(std::string(kIntPrelude) + "int t() { return " + c.expr + "; }");
    // This opRETURN belongs to the return statement itself and is not the one that closes the
    // function.
    EXPECT_CODE(body, Code{opRETVALUE} << c.code << opRETURN);
  }
}

// Strings s (position 0) and u (1, an array of 3); int x.
const char kStringPrelude[] = "int x; string s, u[3];\nstring h(string p) { return p; }\n";

// Strings are numbered apart from ints: in the prelude above, both x and s have position 0.
Code StrVar(int pos) { return Code{strARRAY} << D(pos); }

// String expressions end with sopEND and int expressions with cmbEND, also when one is nested in
// the other. left(s, 2) therefore closes s with sopEND, the 2 with cmbEND and the whole with
// sopEND.
TEST_F(Codegen, StringExpressionsConcatenateOperandsAndUseTheIntrinsics) {
  // Intrinsics such as left and str have their own codes, while strdup goes through the general
  // library call. Names match in any letter case, as RIGHT shows. A backslash and n in a string
  // literal stay two characters, although the same pair in a character constant means 10.
  const ExprCase cases[] = {
      {"\"ab\" + str(3)", Code{strLITERAL} << S("ab") << sopCONCAT << strINT << Imm(3) << cmbEND << sopEND},
      // No escapes in string literals, and comments or macros inside them stay.
      {"\"a\\n // SCAN_ESC\"", Code{strLITERAL} << S("a\\n // SCAN_ESC") << sopEND},
      {"_version", Code{strLITERAL} << S("Halda 3.0b5 2005.12.28") << sopEND},
      {"s + u[x]", StrVar(0) << sopCONCAT << StrVar(1) << Var(0) << cmbEND << sopEND},
      {"left(s, 2)", Code{strLEFT} << StrVar(0) << sopEND << Imm(2) << cmbEND << sopEND},
      {"RIGHT(s, x)", Code{strRIGHT} << StrVar(0) << sopEND << Var(0) << cmbEND << sopEND},
      {"mid(s + s, 1, 2)", Code{strMID} << StrVar(0) << sopCONCAT << StrVar(0) << sopEND << Imm(1) << cmbEND
                                        << Imm(2) << cmbEND << sopEND},
      {"curmap.name", Code{strHSTR0} << D(hv_curmap_name) << sopEND},
      {"h(s)", Code{strUSERFUNC, opUSERFUNC, 0} << D(0) << StrVar(0) << sopEND << sopEND},
      {"strdup(\"x\", 2)", Code{strLIBFUNC, opLIBFUNC, lib_strdup} << strLITERAL << S("x") << sopEND << Imm(2)
                                                                   << cmbEND << sopEND},
  };
  for (const ExprCase& c : cases) {
    SCOPED_TRACE(c.expr);
    // The function returns a string here, which is why the expected code opens with opRETSTRING
    // where the int cases have opRETVALUE.
    Bytes body = BodyOf(std::string(kStringPrelude) + "string t() { return " + c.expr + "; }");
    EXPECT_CODE(body, Code{opRETSTRING} << c.code << opRETURN);
  }
}

// Ints i, j, then the flattened members v_count, v_pos, w_count, w_pos; strings v_text, w_text.
const char kStructPrelude[] =
    "int i, j;\n"
    "struct S { int count; int pos[4]; string text; }\n"
    "S v; S w[10];\n";

// Each member of each struct variable becomes a global of its own, ints and strings counted
// separately. After i and j the int members take positions 2 to 5, and the two text members take
// string positions 0 and 1.
TEST_F(Codegen, StructMembersAddressTheirFlattenedGlobals) {
  // A member with neither an instance index nor dimensions is addressed by intGLOBAL, the others
  // by intARRAY. An index may itself contain a member access, which nests as a complete expression
  // with its own cmbEND.
  const ExprCase ints[] = {
      {"v.count", Code{intGLOBAL} << D(2) << cmbEND},
      {"v.pos[2]", Var(3) << Imm(2) << cmbEND << cmbEND},
      {"w[3].count", Var(4) << Imm(3) << cmbEND << cmbEND},
      // The instance index comes first, then the member's own indexes: i * 4 + j.
      {"w[i].pos[j] + 1", Var(5) << Var(0) << cmbEND << Var(1) << cmbEND << cmbADD << Imm(1) << cmbEND},
      {"w[w[1].count].count", Var(4) << Var(4) << Imm(1) << cmbEND << cmbEND << cmbEND},
  };
  for (const ExprCase& c : ints) {
    SCOPED_TRACE(c.expr);
    Bytes body = BodyOf(std::string(kStructPrelude) + "int t() { return " + c.expr + "; }");
    EXPECT_CODE(body, Code{opRETVALUE} << c.code << opRETURN);
  }
  // Struct and member names are also found in any letter case.
  const ExprCase strings[] = {
      {"v.text", Code{strGLOBAL} << D(0) << sopEND},
      {"W[2].TEXT", Code{strARRAY} << D(1) << Imm(2) << cmbEND << sopEND},
  };
  for (const ExprCase& c : strings) {
    SCOPED_TRACE(c.expr);
    Bytes body = BodyOf(std::string(kStructPrelude) + "string t() { return " + c.expr + "; }");
    EXPECT_CODE(body, Code{opRETSTRING} << c.code << opRETURN);
  }
  // An assignment holds the target with its indexes, then the operator, then the value. With four
  // entries per instance, w[1].pos[2] is element 1 * 4 + 2 = 6 of the flattened array.
  Bytes assign = BodyOf(std::string(kStructPrelude) + "void t() { w[1].pos[2] += 3; v.text = \"a\"; }");
  EXPECT_CODE(assign, Code{opASSIGN} << intARRAY << D(5) << Imm(1) << cmbEND << Imm(2) << cmbEND << asgADD
                                     << Imm(3) << cmbEND << opASSIGN << strGLOBAL << D(0) << asgSET
                                     << strLITERAL << S("a") << sopEND);
}

// Whole programs are used here because each case needs its own declarations.
struct StmtCase {
  const char* source;  // a whole program with a function t
  Code code;           // t's body without its closing opRETURN
};

// The category byte tells where the target lives: a global, a local, or a built-in variable with
// or without an index. A scalar global int uses catARRAY, and only the zero-sized array uses
// catGLOBAL.
TEST_F(Codegen, AssignmentsPickTheirCategoryAndOperator) {
  // asgINC and asgDEC take no value, so the next statement follows at once. An initializer on a
  // local is compiled as an ordinary assignment: in t(int a), b gets slot 1 because the argument
  // already has slot 0. A library call without arguments is just its two bytes.
  const StmtCase cases[] = {
      {"int x; void t() { x++; }", Code{opASSIGN, catARRAY} << D(0) << asgINC},
      {"int x; void t() { x--; x -= 2; }",
       Code{opASSIGN, catARRAY} << D(0) << asgDEC << opASSIGN << catARRAY << D(0) << asgSUB << Imm(2) << cmbEND},
      {"int e[0]; void t() { e = 1; }", Code{opASSIGN, catGLOBAL} << D(0) << asgSET << Imm(1) << cmbEND},
      {"void t() { string s; s = \"a\"; }", Code{opASSIGN, catSTRLOCAL} << D(0) << asgSET << strLITERAL << S("a")
                                                                     << sopEND},
      {"void t(int a) { int b = a; }",
       Code{opASSIGN, catLOCAL} << D(1) << asgSET << intLOCAL << D(0) << cmbEND},
      {"string s[2][2]; void t() { s[1][0] += \"b\"; }",
       Code{opASSIGN, catSTRARRAY} << D(0) << Imm(1) << cmbEND << Imm(0) << cmbEND << asgADD << strLITERAL
                                   << S("b") << sopEND},
      {"void t() { timer = 0; key[1] = 2; curmap.rstring = \"1\"; }",
       Code{opASSIGN, catHVAR0} << D(hv_timer) << asgSET << Imm(0) << cmbEND << opASSIGN << catHVAR1
                                << D(hv_key) << Imm(1) << cmbEND << asgSET << Imm(2) << cmbEND << opASSIGN
                                << catHSTR0 << D(hv_curmap_rstring) << asgSET << strLITERAL << S("1") << sopEND},
      {"void t() { Log(\"hi\"); ShowPage(); }",
       Code{opLIBFUNC, lib_Log, strLITERAL} << S("hi") << sopEND << opLIBFUNC << lib_ShowPage},
  };
  for (const StmtCase& c : cases) {
    SCOPED_TRACE(c.source);
    // BodyOf leaves out the closing opRETURN, so these expectations end with the last statement.
    EXPECT_CODE(BodyOf(c.source), c.code);
  }
}

TEST_F(Codegen, ReturnsStoreTheValueAndEndTheBlock) {
  Compilation c = CompileSystem("int f(int a) { return a + 1; }\nvoid v() { }\nvoid w() { return; }");
  // Fatal, since the function lookups below need a successful compilation.
  ASSERT_TRUE(c.ok) << c.error();
  EXPECT_CODE(c.Body("f"), Code{opRETVALUE, intLOCAL} << D(0) << cmbADD << Imm(1) << cmbEND << opRETURN);
  const script_function* v = c.Function("v");
  // An empty function is still one byte long, the closing opRETURN. Other tests count on this when
  // they work out addresses.
  EXPECT_EQ(v->codeend - v->codeofs, 1);
  // This is the code of the explicit return statement, as the closing one is not part of Body.
  EXPECT_CODE(c.Body("w"), Code{opRETURN});
}

// Code of t starts at 1, after the one-byte global initializer function.
constexpr int kBase = 1;

// Jump targets are positions in the whole code buffer, not distances, so each expected address
// starts from kBase.
TEST_F(Codegen, IfElseJumpsOverTheBranchNotTaken) {
  Code setb1 = Code{opASSIGN, catARRAY} << D(1) << asgSET << Imm(1) << cmbEND;
  Code setb2 = Code{opASSIGN, catARRAY} << D(1) << asgSET << Imm(2) << cmbEND;
  // With a five-byte variable this is 7.
  int cond = 1 + Var(0).size() + 1;  // opIF, a, cmbEND
  // The false target takes 4 bytes behind the condition, so the branch starts at 1 + 7 + 4 = 12.
  int body = kBase + cond + 4;
  // The 5 is the opGOTO with its target. A false condition must land behind that jump, or it would
  // skip the else branch as well.
  int else_at = body + setb1.size() + 5;
  int end = else_at + setb2.size();
  EXPECT_CODE(BodyOf("int a, b; void t() { if (a) b = 1; else b = 2; }"),
              Code{opIF} << Var(0) << cmbEND << D(else_at) << setb1 << opGOTO << D(end) << setb2);
  // Without an else there is no opGOTO, and the false target is simply the end of the branch. The
  // braces add no code.
  EXPECT_CODE(BodyOf("int a, b; void t() { if (a) { b = 1; } }"),
              Code{opIF} << Var(0) << cmbEND << D(body + setb1.size()) << setb1);
  // else if: the else body is one statement, itself an if.
  Bytes chain = BodyOf("int a, b; void t() { if (a) b = 1; else if (b) b = 2; }");
  int inner = else_at;
  // The inner if has no else, so no 5 bytes for a jump are added here.
  int inner_end = inner + cond + 4 + setb2.size();
  EXPECT_CODE(chain, Code{opIF} << Var(0) << cmbEND << D(else_at) << setb1 << opGOTO << D(inner_end) << opIF
                                << Var(1) << cmbEND << D(inner_end) << setb2);
}

// A while uses the same opIF as an if statement. The loop comes from the opGOTO behind the body.
TEST_F(Codegen, WhileJumpsBackToItsTest) {
  Code test = Code{opIF} << Var(0) << cmbLESS << intGROUP << Imm(10) << cmbEND << cmbEND;
  Code inc = Code{opASSIGN, catARRAY} << D(0) << asgINC;
  // The false target must skip the jump back as well, hence the 5. If it pointed at that jump, the
  // loop would never end.
  int exit = kBase + test.size() + 4 + inc.size() + 5;
  // The jump returns to the opIF, not to the body, so the condition is tested before each pass.
  EXPECT_CODE(BodyOf("int i; void t() { while (i < 10) i++; }"),
              Code() << test << D(exit) << inc << opGOTO << D(kBase));
}

// The step stands before the body in the source but behind it in the code, so the compiler has to
// hold it back until the body is done.
TEST_F(Codegen, ForRunsInitTestBodyStepAndJumpBack) {
  // f is function 0, t function 1.
  Code init = Code{opASSIGN, catARRAY} << D(0) << asgSET << Imm(0) << cmbEND;
  Code test = Code{opIF} << Var(0) << cmbLESS << intGROUP << Imm(3) << cmbEND << cmbEND;
  // Six bytes: the opcode, one byte and the four-byte function index.
  Code call = Code{opUSERFUNC, 0} << D(0);
  Code step = Code{opASSIGN, catARRAY} << D(0) << asgINC;
  // The jump back goes to the test, behind the initial assignment, which must run only once. With
  // f's single byte at position 1, the assignment itself starts at 2.
  int top = kBase + 1 + init.size();  // f's opRETURN comes first
  int exit = top + test.size() + 4 + call.size() + step.size() + 5;
  Compilation c = CompileSystem("int i; void f() { }\nvoid t() { for (i = 0; i < 3; i++) f(); }");
  ASSERT_TRUE(c.ok) << c.error();
  EXPECT_CODE(c.Body("t"), Code() << init << test << D(exit) << call << step << opGOTO << D(top));
  // Several step assignments, separated by semicolons.
  Bytes two = BodyOf("int i, j; void t() { for (i = 0; i < 3; i++; j--) { } }");
  Code dec = Code{opASSIGN, catARRAY} << D(1) << asgDEC;
  // This program has no other function in front of t, so the extra byte counted for f above is
  // gone.
  int top2 = kBase + init.size();
  // The two steps keep their written order, and the empty braces between test and steps leave no
  // trace.
  EXPECT_CODE(two, Code() << init << test << D(top2 + test.size() + 4 + step.size() + dec.size() + 5) << step << dec
                        << opGOTO << D(top2));
}

// Each entry holds a label, the address of the next entry, its statements and an opRETURN of its
// own. The address lets a label that does not match skip the entry's code.
TEST_F(Codegen, SwitchEntriesPointPastTheirClosingReturn) {
  // a, b, c are functions 0..2; t is 3.
  Compilation c =
      CompileSystem("int k; void a() { } void b() { } void c() { }\n"
                    "void t() { switch (k) { case 1: a(); case 2: b(); default: c(); } }");
  ASSERT_TRUE(c.ok) << c.error();
  // 1 + 3 + 1 + 5 + 1 = 11, the position of the first label. Each of the three empty functions
  // counts as one byte.
  int at = kBase + 3 + 1 + Var(0).size() + 1;  // the functions, opSWITCH and k
  Code expected = Code{opSWITCH} << Var(0) << cmbEND;
  for (int i = 0; i < 3; i++) {
    // The default entry has no value to compare but still carries an address like the others.
    Code label = i < 2 ? Code{opCASE} << Imm(i + 1) << cmbEND : Code{opDEFAULT};
    // Behind the label come 4 bytes of address, 6 of call and 1 of return. The result is also
    // where the next entry starts, so the loop carries it over.
    int next = at + label.size() + 4 + 6 + 1;
    expected << label << D(next) << opUSERFUNC << 0 << D(i) << opRETURN;
    at = next;
  }
  // One more opRETURN follows the entries and closes the switch as a whole. It stands where the
  // address in the default entry points.
  EXPECT_CODE(c.Body("t"), expected << opRETURN);
}

// The string t is declared between a and b, yet its assignment comes last. An int initializer may
// use an int declared before it, as b does with a, and n has none and so produces no code.
TEST_F(Codegen, GlobalInitializersRunIntsThenStringsInDeclarationOrder) {
  Compilation c = CompileSystem("int a = 1; string t = \"x y\"; int b = a + 1, n;\nvoid autoexec() { }");
  ASSERT_TRUE(c.ok) << c.error();
  // The text is kept with its equals sign, so it can be compiled later as the rest of an
  // assignment.
  EXPECT_EQ(c.cc->global_ints[0]->initializer, "=1");
  EXPECT_EQ(c.cc->global_strings[0]->initializer, "=\"x y\"");
  const script_function* init = c.Function("syshc_global_initializers");
  ASSERT_TRUE(init);
  // The code of this generated function lies first in the buffer although the function is last in
  // the list. Script functions are therefore numbered from 0 while their code starts behind it.
  EXPECT_EQ(init->codeofs, 0);
  EXPECT_EQ(c.cc->functions[0][c.cc->functions[0].size() - 1], init);
  EXPECT_CODE(c.Body("syshc_global_initializers"),
              Code{opASSIGN, catARRAY} << D(0) << asgSET << Imm(1) << cmbEND << opASSIGN << catARRAY << D(1)
                                       << asgSET << Var(0) << cmbADD << Imm(1) << cmbEND << opASSIGN
                                       << catSTRARRAY << D(0) << asgSET << strLITERAL << S("x y") << sopEND);
}

// Each offset is the sum of the sizes before it. b takes 3 * 4 = 12 elements from 1, so c is at
// 13. The empty z takes no room and shares offset 14 with d. Declaring the struct alone reserves
// nothing; only the variable v does.
TEST_F(Codegen, DeclarationsLayOutStorageInOrder) {
  Compilation c = CompileSystem("int a, b[3][4], c; int z[0]; int d;\nstruct S { int p; string q[4]; }\nS v[10];");
  ASSERT_TRUE(c.ok) << c.error();
  struct Expect {
    int offset, size, dimcount, d0, d1;
  };
  const Expect ints[] = {{0, 1, 0, 0, 0}, {1, 12, 2, 3, 4}, {13, 1, 0, 0, 0}, {14, 0, 1, 0, 0},
                         {14, 1, 0, 0, 0}, {15, 10, 1, 10, 0}};
  // Fatal, because the loop below indexes six entries.
  ASSERT_EQ(c.cc->global_ints.size(), 6u);
  for (int i = 0; i < 6; i++) {
    SCOPED_TRACE(i);
    const int_t* v = c.cc->global_ints[i];
    EXPECT_EQ(v->offset, ints[i].offset);
    EXPECT_EQ(v->size, ints[i].size);
    EXPECT_EQ(v->dimcount, ints[i].dimcount);
    EXPECT_EQ(v->dims[0], ints[i].d0);
    EXPECT_EQ(v->dims[1], ints[i].d1);
  }
  // The name starts with a byte of value 1. The escape ends before the v, which is not a hex
  // digit.
  EXPECT_STREQ(c.cc->global_ints[5]->name, "\x01v_p");
  const string_t* b = c.cc->global_strings[0];
  EXPECT_STREQ(b->name, "\x01v_q");
  // 10 instances of 4 strings each. The instance count becomes the first dimension and the
  // member's own dimension follows it.
  EXPECT_EQ(b->size, 40);
  EXPECT_EQ(b->dimcount, 2);
  EXPECT_EQ(b->dims[0], 10);
  EXPECT_EQ(b->dims[1], 4);
}

// The call holds the index of the callee and not its code address, so it can be written before the
// callee's code exists.
TEST_F(Codegen, FunctionsMayBeCalledBeforeTheirDefinition) {
  Compilation c = CompileSystem("void t() { later(1, \"a\"); }\nvoid later(int n, string s) { }");
  ASSERT_TRUE(c.ok) << c.error();
  // later is the second function and so has index 1. Its arguments follow without a count, each
  // closed by the end code of its own type.
  EXPECT_CODE(c.Body("t"), Code{opUSERFUNC, 0} << D(1) << Imm(1) << cmbEND << strLITERAL << S("a") << sopEND);
}

}  // namespace
