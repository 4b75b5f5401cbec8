// The code listing system.hcd: signatures and locals, every statement and expression code
// decoded back into HC-like text, labels at jump targets, and what stops the listing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "bytecode/records.h"
#include "bytecode/tables.h"
#include "runtime/hc_asm.h"
#include "runtime/listing.h"
#include "support/fixtures.h"

using namespace h3;
using namespace h3test;

namespace {

// Names the locals of a loaded function (the assembler leaves them empty) and sets their types.
void NameLocals(function_t& f, std::initializer_list<std::pair<const char*, int>> locals) {
  // The entries go by local index, and parameters come first, so the list has to start with them.
  // Locals beyond the list keep what the assembler gave them.
  int i = 0;
  for (const auto& l : locals) {
    SetName(f.localnames[i], l.first);
    f.localtypes[i] = (unsigned char)l.second;
    i++;
  }
}

// Only for functions in core 0 whose listing succeeds. A false result marks the test as failed but
// still returns the text written so far, which helps to see where it stopped.
std::string Listed(HCCore& core, int index) {
  std::string out;
  EXPECT_TRUE(ListFunction(core, 0, core.functions[0][index], out));
  return out;
}

// A builtin call as a statement. Its arguments follow as complete expressions and are added by the
// caller.
Code Lib(int number) { return Code().B(opLIBFUNC).B(number); }
// Inside an int expression the same call bytes need a source byte in front of them.
Code IntLib(int number) { return Code().B(intLIBFUNC).B(opLIBFUNC).B(number); }
// e has to be closed with its own end byte, because the group holds a whole expression. Unary
// differs: its operand follows directly, without an end, and the enclosing expression goes on
// after it.
Code Group(const Code& e) { return Code().B(intGROUP).Add(e); }
Code Unary(int op, const Code& operand) { return Code().B(op).Add(operand); }

}  // namespace

// Both returns are listed, since neither belongs to a value return or closes a case.
TEST(Listing, ArgumentlessBuiltinCallsAndReturnsAsTheBasicFormShowsThem) {
  ScratchDir dir;
  Interp in(SystemXHC({}, {}, {{"f", "", -1, [](Code& c) { c.Add(Lib(lib_ShowPage)).Add(Return()).Add(Return()); }}}));
  EXPECT_EQ(Listed(in.core, 0), "void f()\n{\n  ShowPage();\n  return;\n  return;\n}\n\n");
}

// The "13" stands for an int and a string parameter, the first 3 is the number of locals and the
// last 3 makes the function return a string. Only z is left to declare, and the blank line after
// it appears only when something is declared.
TEST(Listing, SignatureListsParametersThenDeclaresTheOtherLocals) {
  ScratchDir dir;
  Interp in(SystemXHC({}, {}, {{"g", "13", 3, [](Code& c) { c.Add(Return()); }, 3}}));
  NameLocals(in.core.functions[0][0], {{"x", 1}, {"y", 3}, {"z", 1}});
  EXPECT_EQ(Listed(in.core, 0), "string g(int x, string y)\n{\n  int z;\n\n  return;\n}\n\n");
}

// The expression is folded left to right; the text must read back the same way under HC's
// three operator levels, with the parentheses the compiler's groups stand for.
TEST(Listing, ExpressionsReadBackUnderHCsOperatorLevels) {
  // Arithmetic, shift and bit operators share the tightest level, then come comparisons, then &&
  // and ||. So 1 + 2 * 3 already means (1+2)*3 and needs no parentheses, while 1 == 2 followed by
  // + 3 does, or the text would read as 1 == (2+3). A group around a single value disappears. The
  // space in "- -5" keeps the two signs from reading as a decrement.
  struct Case {
    const char* expected;
    Code expr;
  } cases[] = {
      {"1 + 2 * 3", E({Imm(1), Cmb(cmbADD), Imm(2), Cmb(cmbMULT), Imm(3)})},
      {"1 == 2 + 3", E({Imm(1), Cmb(cmbEQUAL), Group(E({Imm(2), Cmb(cmbADD), Imm(3)}))})},
      {"(1 == 2) + 3", E({Imm(1), Cmb(cmbEQUAL), Imm(2), Cmb(cmbADD), Imm(3)})},
      {"(1 + 2) * 3", E({Group(E({Imm(1), Cmb(cmbADD), Imm(2)})), Cmb(cmbMULT), Imm(3)})},
      {"1 + (2 * 3)", E({Imm(1), Cmb(cmbADD), Group(E({Imm(2), Cmb(cmbMULT), Imm(3)}))})},
      {"1 && 2 == 3", E({Imm(1), Cmb(cmbLOGAND), Group(E({Imm(2), Cmb(cmbEQUAL), Imm(3)}))})},
      {"(1 || 2) < 3", E({Imm(1), Cmb(cmbLOGOR), Imm(2), Cmb(cmbLESS), Imm(3)})},
      {"-(1 - 2) % 3", E({Unary(intNEGATE, Group(E({Imm(1), Cmb(cmbSUB), Imm(2)}))), Cmb(cmbMOD), Imm(3)})},
      {"- -5", E({Unary(intNEGATE, Imm(-5))})},
      {"!~7", E({Unary(intNOT, Unary(intBITNOT, Imm(7)))})},
      {"4", E({Group(E({Imm(4)}))})},
      {"1 << 2 >> 3 & 4 | 5 ^ 6 / 7", E({Imm(1), Cmb(cmbSHL), Imm(2), Cmb(cmbSHR), Imm(3), Cmb(cmbAND), Imm(4),
                                         Cmb(cmbOR), Imm(5), Cmb(cmbXOR), Imm(6), Cmb(cmbDIV), Imm(7)})},
      {"1 != 2 > 3 >= 4 <= 5", E({Imm(1), Cmb(cmbNOTEQUAL), Imm(2), Cmb(cmbGREATER), Imm(3), Cmb(cmbGREATEREQUAL),
                                  Imm(4), Cmb(cmbLESSEQUAL), Imm(5)})},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    Interp in(SystemXHC({}, {}, {{"f", "", -1, [&](Code& code) { code.Add(RetValue(c.expr)).Add(Return()); }}}));
    std::string body;
    // Lists the statements without signature or braces. The Return that follows RetValue is part
    // of the value return and adds no line of its own.
    ASSERT_TRUE(ListFunctionBody(in.core, 0, in.core.functions[0][0], body));
    EXPECT_EQ(body, std::string("  return ") + c.expected + ";\n") << c.expected;
  }
}

// One function that uses every statement opcode, assignment category and operator, int
// source and string operand, with the jumps of a while loop and a switch.
TEST(Listing, DecodesEveryCodeFamily) {
  ScratchDir dir;
  // Kept outside the lambda because the expected text needs loop and exit_target for its labels.
  // They are filled when SystemXHC runs the body, before the strings are built.
  int loop = 0, exit_patch = 0, exit_target = 0, case1_next = 0, case2_next = 0, default_next = 0;
  auto main_body = [&](Code& c) {
    // count has no dimensions, so no index expressions follow. The two forms of addressing, by
    // variable and by storage offset, both list as the plain name.
    c.B(opASSIGN).B(catARRAY).D(0).B(asgSET).Add(E({Imm(5)}));                        // count = 5
    c.B(opASSIGN).B(catGLOBAL).D(0).B(asgSET).Add(E({Imm(6)}));                       // count = 6
    // The bytes do not say how many indexes follow. The lister has to take that from grid's two
    // declared dimensions, or it would read the second index as the operator.
    c.B(opASSIGN).B(catARRAY).D(1).Add(E({Imm(1)})).Add(E({Imm(2)})).B(asgADD).Add(E({Global(0)}));
    // ++ and -- carry no value expression, so the next statement begins right after the operator
    // byte.
    c.B(opASSIGN).B(catLOCAL).D(0).B(asgINC);
    c.B(opASSIGN).B(catHVAR1).D(hv_key).Add(E({Imm(72)})).B(asgDEC);
    c.B(opASSIGN).B(catHVAR0).D(hv_timer).B(asgSUB).Add(E({Imm(3)}));
    // A quote inside the text cannot stand in a listed literal, so the text is split around
    // chr(34).
    c.B(opASSIGN).B(catSTRGLOBAL).D(0).B(asgSET).Add(T({Lit("a\"b")}));
    c.B(opASSIGN).B(catSTRARRAY).D(1).Add(E({Imm(2)})).B(asgSET)
        .Add(T({Code().B(strLOCAL).D(1), Code().B(strINT).Add(E({Local(0)}))}));
    c.B(opASSIGN).B(catSTRLOCAL).D(1).B(asgSET)
        .Add(T({Code().B(strLEFT).Add(T({Code().B(strARRAY).D(0)})).Add(E({Imm(2)})),
                Code().B(strRIGHT).Add(T({Lit("xyz")})).Add(E({Imm(1)})),
                Code().B(strMID).Add(T({Code().B(strARRAY).D(1).Add(E({Imm(0)}))})).Add(E({Imm(1)})).Add(E({Imm(2)})),
                Code().B(strGLOBAL).D(0)}));
    c.B(opASSIGN).B(catHSTR0).D(hv_curmap_rstring).B(asgSET).Add(T({Lit("12")}));
    c.B(opASSIGN).B(catHSTR1).D(hv_entity_script).Add(E({Imm(0)})).B(asgSET).Add(T({Lit("go")}));
    loop = c.pos();
    // The jump is taken when the condition is false, which is why it is listed as if (!(...))
    // goto. The group around 10 is dropped, and the one around the comparison is implied by the
    // operator levels.
    c.B(opIF).Add(E({Local(0), Cmb(cmbLESS), Group(E({Imm(10)})), Cmb(cmbLOGAND),
                     Group(E({Code().B(intGLOBAL).D(0), Cmb(cmbEQUAL),
                              Group(E({Code().B(intARRAY).D(1).Add(E({Imm(0)})).Add(E({Local(0)})), Cmb(cmbADD), Imm(2)}))}))}));
    // The exit position is not known yet, so four bytes are reserved here and filled in once the
    // loop is complete.
    exit_patch = c.pos();
    c.D(0);
    // How many arguments follow, and whether each is int or string, comes from the called
    // function: Random takes two ints, and helper's "13" an int and a string.
    c.Add(Lib(lib_Log)).Add(T({Code().B(strINT).Add(
        E({Code().B(intHVAR0).D(hv_systemtime), Cmb(cmbADD), Code().B(intHVAR1).D(hv_key).Add(E({Imm(1)})), Cmb(cmbADD),
           IntLib(lib_Random).Add(E({Imm(1)})).Add(E({Imm(6)})), Cmb(cmbADD),
           Code().B(intUSERFUNC).B(opUSERFUNC).B(0).D(1).Add(E({Local(0)})).Add(T({Lit("x")}))}))}));
    c.B(opGOTO).D(loop);
    exit_target = c.pos();
    c.PatchD(exit_patch, exit_target);
    c.B(opSWITCH).Add(E({Local(0)}));
    c.B(opCASE).Add(E({Imm(1)}));
    // Each case stores where the next one starts, patched in after its body.
    case1_next = c.pos();
    c.D(0).Add(LogT(T({Lit("one")}))).Add(Return());
    c.PatchD(case1_next, c.pos());
    c.B(opCASE).Add(E({Imm(2)}));
    case2_next = c.pos();
    // The last Return closes the case body and is not listed, so two are needed to show one
    // return. Case 1 has a single one and shows none.
    c.D(0).Add(Return()).Add(Return());
    c.PatchD(case2_next, c.pos());
    c.B(opDEFAULT);
    default_next = c.pos();
    c.D(0).Add(LogT(T({Code().B(strHSTR0).D(hv_curmap_name), Code().B(strHSTR1).D(hv_entity_chr).Add(E({Imm(0)}))})))
        .Add(Return());
    c.PatchD(default_next, c.pos());
    // This Return ends the switch and is not listed either. The call that follows is an ordinary
    // statement again.
    c.Add(Return());
    c.B(opUSERFUNC).B(0).D(1).Add(E({Imm(1)})).Add(T({Code().B(strUSERFUNC).B(opUSERFUNC).B(0).D(2)}));
    c.Add(Return());
  };
  Interp in(SystemXHC({{"count", {}}, {"grid", {3, 4}}}, {{"title", {}}, {"names", {5}}},
                      {{"main", "", 2, main_body},
                       {"helper", "13", -1, [](Code& c) { c.Add(RetValue(E({Local(0)}))).Add(Return()).Add(Return()); }, 1},
                       {"name", "", -1, [](Code& c) { c.B(opRETSTRING).Add(T({Code().B(strARRAY).D(0)})).Add(Return()).Add(Return()); }, 3}}));
  // Has to come after loading and before listing, because the lister takes the names and the
  // declared types from the function record.
  NameLocals(in.core.functions[0][0], {{"i", 1}, {"s", 3}});
  NameLocals(in.core.functions[0][1], {{"a", 1}, {"b", 3}});

  // Labels are named after byte positions in the code, so they are taken from the assembler. Fixed
  // numbers would break with any change to the body above.
  const std::string L = std::to_string(loop), X = std::to_string(exit_target);
  EXPECT_EQ(Listed(in.core, 0),
            "void main()\n"
            "{\n"
            "  int i;\n"
            "  string s;\n"
            "\n"
            "  count = 5;\n"
            "  count = 6;\n"
            "  grid[1][2] += count;\n"
            "  i++;\n"
            "  key[72]--;\n"
            "  timer -= 3;\n"
            "  title = \"a\" + chr(34) + \"b\";\n"
            "  names[2] = s + str(i);\n"
            "  s = left(title, 2) + right(\"xyz\", 1) + mid(names[0], 1, 2) + title;\n"
            "  curmap.rstring = \"12\";\n"
            "  entity.script[0] = \"go\";\n"
            "@" + L + ":\n"
            "  if (!(i < 10 && count == grid[0][i] + 2)) goto @" + X + ";\n"
            "  Log(str(systemtime + key[1] + Random(1, 6) + helper(i, \"x\")));\n"
            "  goto @" + L + ";\n"
            "@" + X + ":\n"
            "  switch (i)\n"
            "  {\n"
            "    case 1:\n"
            "      Log(\"one\");\n"
            "    case 2:\n"
            "      return;\n"
            "    default:\n"
            "      Log(curmap.name + entity.chr[0]);\n"
            "  }\n"
            "  helper(1, name());\n"
            "  return;\n"
            "}\n\n");
  EXPECT_EQ(Listed(in.core, 1), "int helper(int a, string b)\n{\n  return a;\n  return;\n}\n\n");
  EXPECT_EQ(Listed(in.core, 2), "string name()\n{\n  return title;\n  return;\n}\n\n");
}

// The parameter types of an unloaded function are unknown, so nothing tells where its arguments
// end. Listing on would mean decoding from an arbitrary byte. The listing still counts as
// successful, since Listed expects true.
TEST(Listing, CallsItCannotFollowEndTheBodyWithANote) {
  ScratchDir dir;
  Interp in(SystemXHC({}, {}, {{"f", "", -1, [](Code& c) {
                                   c.Add(Lib(lib_ShowPage)).B(opUSERFUNC).B(1).D(0).Add(E({Imm(1)})).Add(Return());
                                 }}}));
  EXPECT_EQ(Listed(in.core, 0),
            "void f()\n{\n  ShowPage();\n"
            "  /* function 0 of core 1 is not loaded: the rest of this function is not listed */\n}\n\n");
}

// The file holds the int globals, a blank line, the string globals, another blank line and then
// the functions, so without globals it begins with two newlines.
TEST(Listing, DecompileWritesGlobalsAndFunctionsAndStopsAtBadCode) {
  ScratchDir dir;
  {
    Interp in(SystemXHC({{"n", {2, 3}}}, {{"t", {}}},
                        {{"f", "", -1, [](Code& c) { c.Add(Lib(lib_UpdateControls)).Add(Return()); }}}));
    in.core.Decompile();
    EXPECT_EQ(ReadFile("system.hcd"), "int n[2][3];\n\nstring t;\n\nvoid f()\n{\n  UpdateControls();\n  return;\n}\n\n");
  }
  {
    Interp in(SystemXHC({}, {}, {{"ok", "", -1, [](Code& c) { c.Add(Return()); }},
                                 {"bad", "", -1, [](Code& c) { c.Add(Lib(lib_ShowPage)).B(7).Add(Return()); }},
                                 {"never", "", -1, [](Code& c) { c.Add(Return()); }}}));
    // Everything decoded before byte 7 is already in the file when the error comes. The unfinished
    // function has no closing brace, and the function after it is never reached.
    EXPECT_EQ(FatalMessage([&] { in.core.Decompile(); }), "well shit. internal error in HCCore::DecompileFunction");
    EXPECT_EQ(ReadFile("system.hcd"), "\n\nvoid ok()\n{\n  return;\n}\n\nvoid bad()\n{\n  ShowPage();\n");
  }
}

TEST(Listing, AListingThatCannotBeWrittenIsFatal) {
  ScratchDir dir;
  Interp in(SystemXHC({}, {}, {{"f", "", -1, [](Code& c) { c.Add(Return()); }}}));
  ASSERT_EQ(mkdir("system.hcd", 0755), 0);  // a folder where the file should go
  EXPECT_EQ(FatalMessage([&] { in.core.Decompile(); }), "Can't open system.hcd for writing");
}

// ListFunction has to return false here instead of reading past the code or its tables. Two cases
// are less obvious: the case whose next position, 9999, lies far beyond the code, and the 5000
// nested nots, which are properly closed but are refused all the same.
TEST(Listing, DamagedCodeIsTheListingErrorNotACrash) {
  struct Case {
    const char* what;
    Code body;
  } cases[] = {
      {"builtin number past the table", Code().B(opLIBFUNC).B(235).Add(Return())},
      {"combiner 30", Code().B(opRETVALUE).Add(Imm(1)).B(30).Add(Imm(2)).B(cmbEND).Add(Return())},
      {"string operator", Code().B(opRETSTRING).Add(Lit("a")).B(62).Add(Return())},
      {"global past the table", Code().B(opRETVALUE).Add(E({Global(4)})).Add(Return())},
      {"runs off the end", Code().B(opRETVALUE).B(intIMMEDIATE)},
      {"case body not closed", Code().B(opSWITCH).Add(E({Imm(1)})).B(opCASE).Add(E({Imm(1)})).D(9999).Add(Return())},
      {"deep nesting", [] {
         Code c;
         c.B(opRETVALUE);
         for (int i = 0; i < 5000; i++) c.B(intNOT);
         return c.Add(Imm(0)).B(cmbEND).Add(Return());
       }()},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    Interp in(SystemXHC({}, {}, {{"f", "", -1, [&](Code& code) { code.Add(c.body); }}}));
    std::string out;
    EXPECT_FALSE(ListFunction(in.core, 0, in.core.functions[0][0], out)) << c.what;
  }
}
