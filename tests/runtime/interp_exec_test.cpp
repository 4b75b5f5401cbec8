// Statements and calls from hand-assembled bytes: assignments and their errors, switch rules,
// frames on the two stacks, return registers, calls by name, die, and malformed code.
#include <gtest/gtest.h>

#include "runtime/hc_asm.h"
#include "support/fixtures.h"

using namespace h3;
using namespace h3test;

namespace {

// Keeps the text before the first ": \n\n", where the call report starts. An error without a
// report, or the empty string of a run that ended well, comes back whole, because find then gives
// npos.
std::string Message(const std::string& error) { return error.substr(0, error.find(": \n\n")); }

// Puts op_and_value straight after the variable number, so it fits scalars. An array element needs
// its index expressions between the number and the operator, so such statements are assembled by
// hand below.
Code Assign(int category, int var, const Code& op_and_value) {
  return Code().B(opASSIGN).B(category).D(var).Add(op_and_value);
}
// Takes an int expression or a string value alike; the category written before it must match the
// kind of value.
Code Set(const Code& e) { return Code().B(asgSET).Add(e); }
// Emits no argument count or end mark: the caller appends one expression per parameter of the
// callee, in order, and a missing one would make the bytes that follow be read as an argument.
Code Call(int index, int core = 0) { return Code().B(opUSERFUNC).B(core).D(index); }
// The same call as an operand inside an int expression: the statement's bytes behind an
// intUSERFUNC prefix. Arguments are appended in the same way.
Code CallE(int index, int core = 0) { return Code().B(intUSERFUNC).B(opUSERFUNC).B(core).D(index); }
Code LogInt(const Code& e) { return LogT(T({Code().B(strINT).Add(e)})); }

// The three logged values are the ends of three chains: a goes 5, 8, 9, 10; m[1][2] is set once to
// 7; the local goes 10, 6, 5.
TEST(InterpExec, IntAssignmentsToEveryStorageKind) {
  ScratchDir dir;
  // ints: a (scalar), m[2][3]; locals: 0 int
  Interp in(SystemXHC({{"a", {}}, {"m", {2, 3}}}, {}, {{"f", "", 1, [](Code& c) {
    c.Add(Assign(catARRAY, 0, Set(E({Imm(5)}))));              // a = 5
    c.Add(Assign(catARRAY, 0, Code().B(asgADD).Add(E({Imm(3)}))));  // a += 3
    c.Add(Assign(catARRAY, 0, Code().B(asgINC)));                // a++
    // Both index expressions stand between the variable number and the operator, outer dimension
    // first. The element is flat offset 1 * 3 + 2 = 5, which GetIntArray reads back below.
    c.Add(Code().B(opASSIGN).B(catARRAY).D(1).Add(E({Imm(1)})).Add(E({Imm(2)})).Add(Set(E({Imm(7)}))));  // m[1][2] = 7
    c.Add(Code().B(opASSIGN).B(catLOCAL).D(0).Add(Set(E({Imm(10)}))));
    c.Add(Code().B(opASSIGN).B(catLOCAL).D(0).B(asgSUB).Add(E({Imm(4)})));
    c.Add(Code().B(opASSIGN).B(catLOCAL).D(0).B(asgDEC));
    // Reaches the storage that catARRAY 0 wrote, since a is the first int declared, and takes it
    // from 9 to 10.
    c.Add(Code().B(opASSIGN).B(catGLOBAL).D(0).B(asgINC));      // the intGLOBAL form of a
    c.Add(LogInt(E({Global(0)})));
    c.Add(LogInt(E({Code().B(intARRAY).D(1).Add(E({Imm(1)})).Add(E({Imm(2)}))})));
    c.Add(LogInt(E({Local(0)})));
    c.Add(Return());
  }}}));
  EXPECT_EQ(in.Run("f"), "");
  EXPECT_EQ(ReadFile("h3.txt"), "10\n7\n5\n");
  EXPECT_EQ(in.core.GetIntArray("M", 5), 7);  // flat element [1][2], name ignoring case
  EXPECT_EQ(in.core.GetInt("a"), 10);
}

// m fills ints 0 to 5 and pad int 6, so the storage holds 7. Index [2][0] fails on its first term,
// 2 * 3 = 6, against the array's size of 6. [1][3] sums to 6 and reads pad; [1][5] sums to 8 and
// leaves the storage. [-1][0] gives -3, which passes the check of the term and is caught by that
// of the storage.
TEST(InterpExec, ArrayOffsetsAndTheirErrors) {
  struct Case {
    const char* what;
    std::vector<int> index;
    const char* message;
  } cases[] = {
      {"last element", {1, 2}, ""},
      {"term too large", {2, 0}, "Bad offset on reading array m (6/6)"},
      // each term is checked, not the sum: [1][5] has terms 3 and 5, both below 6
      {"sum beyond the array but inside the storage", {1, 3}, ""},
      {"beyond the storage", {1, 5}, "ReadInt: bad offset to globalint (arr)"},
      {"negative index", {-1, 0}, "ReadInt: bad offset to globalint (arr)"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    Code read = Code().B(intARRAY).D(0).Add(E({Imm(c.index[0])})).Add(E({Imm(c.index[1])}));
    Interp in(SystemXHC({{"m", {2, 3}}, {"pad", {1}}}, {}, {{"f", "", -1, [&](Code& code) {
      code.Add(RetValue(E({read}))).Add(Return());
    }}}));
    EXPECT_EQ(Message(in.Run("f")), c.message) << c.what;
  }
}

// The message shows which step refuses the statement. For local int 100, a plain set fails on the
// write, while ++ has to read the old value first and so fails in ReadInt.
TEST(InterpExec, AssignmentErrors) {
  struct Case {
    const char* what;
    Code stmt;
    const char* message;
  } cases[] = {
      {"unknown category", Code().B(opASSIGN).B(60), "HC Execution error: Unknown assignment category."},
      {"unknown operator", Code().B(opASSIGN).B(catLOCAL).D(0).B(95), "HC Execution error: Invalid assignment operator 95."},
      {"string += ", Code().B(opASSIGN).B(catSTRGLOBAL).D(0).B(asgADD), "HC execution error: Corrupt string assignment"},
      {"local string +=", Code().B(opASSIGN).B(catSTRLOCAL).D(0).B(asgINC), "HCCore::HandleAssign() - Corrupt string assignment"},
      {"local string 40", Code().B(opASSIGN).B(catSTRLOCAL).D(40).Add(Set(T({Lit("x")}))), "HandleAssign: bad offset to local strings"},
      {"local int 100 set", Code().B(opASSIGN).B(catLOCAL).D(100).Add(Set(E({Imm(1)}))), "HCCore::WriteInt() bad offset to local ints: 100"},
      {"local int 100 inc", Code().B(opASSIGN).B(catLOCAL).D(100).B(asgINC), "HCCore::ReadInt() - bad offset to local ints: 100"},
      {"string array beyond storage", Code().B(opASSIGN).B(catSTRARRAY).D(0).Add(E({Imm(2)})).Add(Set(T({Lit("x")}))), "HandleAssign: bad offset to hc_strings (arr)"},
      {"int array beyond storage", Code().B(opASSIGN).B(catARRAY).D(0).Add(E({Imm(5)})).Add(Set(E({Imm(1)}))), "WriteInt: bad offset to array globalint (5)"},
      {"systemtime is read-only", Code().B(opASSIGN).B(catHVAR0).D(0).Add(Set(E({Imm(0)}))), "Unknown HVAR0 (0) (set 0)"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    // arr and s are the sole int and string globals, two elements each, so index 5 of arr and
    // index 2 of s lie past the whole storage and not just past the array.
    Interp in(SystemXHC({{"arr", {2}}}, {{"s", {2}}}, {{"f", "", 1, [&](Code& code) { code.Add(c.stmt).Add(Return()); }}}));
    EXPECT_EQ(Message(in.Run("f")), c.message) << c.what;
  }
}

// A case body ends at its own Return, after which the next entry is still tested, so both entries
// for 3 run. The default runs only if no earlier entry matched: C is skipped after A and B, but E
// runs because 9 comes later, and F then runs too.
TEST(InterpExec, SwitchRunsEveryMatchingCaseAndNoFallThrough) {
  // switch (3) { case 3: log A; case 3: log B; default: log C; case 4: log D }
  // then: switch (9) { default: log E; case 9: log F }
  auto build = [](Code& c, int value, std::vector<std::pair<int, std::string>> entries) {
    c.B(opSWITCH).Add(E({Imm(value)}));
    for (auto& [v, text] : entries) {
      int patch;
      // A value of -1 marks the default entry, so this builder cannot make a case for -1.
      if (v == -1) {
        c.B(opDEFAULT);
      } else {
        c.B(opCASE).Add(E({Imm(v)}));
      }
      // Remembers where the entry's skip offset goes. It is filled in once the body is written and
      // leads to the next entry, which is where an entry that does not match continues.
      patch = c.pos();
      c.D(0).Add(LogT(T({Lit(text)}))).Add(Return());
      c.PatchD(patch, c.pos());
    }
    // Ends the list of entries, not the function: the second switch still runs after the first
    // one's Return.
    c.Add(Return());
  };
  ScratchDir dir;
  Interp in(SystemXHC({}, {}, {{"f", "", -1, [&](Code& c) {
    build(c, 3, {{3, "A"}, {3, "B"}, {-1, "C"}, {4, "D"}});
    build(c, 9, {{-1, "E"}, {9, "F"}});
    c.Add(Return());
  }}}));
  EXPECT_EQ(in.Run("f"), "");
  EXPECT_EQ(ReadFile("h3.txt"), "A\nB\nE\nF\n");
}

// Unlike the logging bodies above, this one sets a return value before its Return, and then the
// code after the switch must not run: the register holds 42 and the log stays empty.
TEST(InterpExec, ReturnInsideACaseEndsTheFunction) {
  ScratchDir dir;
  Interp in(SystemXHC({}, {}, {{"f", "", -1, [&](Code& c) {
    c.B(opSWITCH).Add(E({Imm(1)})).B(opCASE).Add(E({Imm(1)}));
    int patch = c.pos();
    c.D(0).Add(RetValue(E({Imm(42)}))).Add(Return()).Add(Return());
    c.PatchD(patch, c.pos());
    c.Add(Return());
    c.Add(LogT(T({Lit("after the switch")}))).Add(Return());
  }}}));
  EXPECT_EQ(in.Run("f"), "");
  EXPECT_EQ(in.core.int_return, 42);
  EXPECT_EQ(ReadFile("h3.txt"), "");
}

// Byte 9 stands where the switch expects a case, a default or the closing Return.
TEST(InterpExec, BadSwitchEntryIsAnError) {
  ScratchDir dir;
  Interp in(SystemXHC({}, {}, {{"f", "", -1, [&](Code& c) { c.B(opSWITCH).Add(E({Imm(1)})).B(9); }}}));
  EXPECT_EQ(Message(in.Run("f")), "HCCore::HandleSwitch() - internal error, bad switch opcode (9)");
}

// Locals are numbered across both kinds, parameters first: a and b are 0 and 1, the string is 2.
// Each number takes a slot on the int stack and on the string stack, so both heights must be back
// at 0 after the run.
TEST(InterpExec, CallsPushOneSlotPairPerLocalAndPopThemAgain) {
  ScratchDir dir;
  // g(int a, int b) with one more local (a string); f calls g(2, 5) and logs the stack heights
  Interp in(SystemXHC({}, {}, {
      {"g", "11", 3, [](Code& c) {
         c.Add(Code().B(opASSIGN).B(catSTRLOCAL).D(2).Add(Set(T({Lit("x")}))));
         c.Add(RetValue(E({Local(0), Cmb(cmbMULT), Local(1)}))).Add(Return());
       }},
      {"f", "", -1, [](Code& c) { c.Add(Call(0)).Add(E({Imm(2)})).Add(E({Imm(5)})).Add(Return()); }},
  }));
  EXPECT_EQ(in.Run("f"), "");
  EXPECT_EQ(in.core.int_return, 10);
  EXPECT_EQ(in.core.int_sp, 0);
  EXPECT_EQ(in.core.string_sp, 0);
  EXPECT_EQ(in.core.int_base, 0);
}

// A call's value is whatever its return register holds afterwards. seven() fills the int and the
// string register, nothing() touches neither, so reading nothing() as an int gives 7 and as a
// string gives "s".
TEST(InterpExec, RegistersKeepTheirContentsAcrossCalls) {
  ScratchDir dir;
  Interp in(SystemXHC({}, {}, {
      {"seven", "", -1, [](Code& c) { c.Add(RetValue(E({Imm(7)}))).B(opRETSTRING).Add(T({Lit("s")})).Add(Return()); }},
      {"nothing", "", -1, [](Code& c) { c.Add(Return()); }},
      {"f", "", -1, [](Code& c) {
         c.Add(Call(0)).Add(LogInt(E({CallE(1)})));  // nothing() right after seven() gives 7
         c.Add(LogT(T({Code().B(strUSERFUNC).B(opUSERFUNC).B(0).D(1)})));
         c.Add(Return());
       }},
  }));
  EXPECT_EQ(in.Run("f"), "");
  EXPECT_EQ(ReadFile("h3.txt"), "7\ns\n");
}

// depth is raised before the call, so it counts just the frames that fitted: 102. The text is
// compared without Message() because this error comes without a report.
TEST(InterpExec, DeepRecursionOverflowsTheIntStackFirst) {
  ScratchDir dir;
  // r() has 10 locals and calls itself: 102 frames fill 1020 entries, the 103rd fails.
  Interp in(SystemXHC({{"depth", {}}}, {}, {{"r", "", 10, [](Code& c) {
    c.Add(Assign(catARRAY, 0, Code().B(asgINC))).Add(Call(0)).Add(Return());
  }}}));
  EXPECT_EQ(in.Run("r"), "HCCore::PushInt() Stack overflow");
  EXPECT_EQ(in.core.GetInt("depth"), 102);
}

// As a call statement, and as a call in a returned value (r() + 1) or in a unary one (-r()).
TEST(InterpExec, RecursionWithoutLocalsEndsWithAnErrorNotACrash) {
  const Code bodies[] = {Call(0), RetValue(E({CallE(0), Cmb(cmbADD), Imm(1)})),
                         RetValue(E({Code().B(intNEGATE).Add(CallE(0))}))};
  for (const Code& body : bodies) {
    ScratchDir dir;
    // With no parameters or locals a frame adds nothing to the int stack, so the overflow of the
    // test above cannot end this recursion; the limit on nesting has to.
    Interp in(SystemXHC({}, {}, {{"r", "", -1, [&](Code& c) { c.Add(body).Add(Return()); }}}));
    EXPECT_EQ(Message(in.Run("r")), "HCCore: script code nested too deeply");
  }
}

TEST(InterpExec, CallErrors) {
  struct Case {
    const char* what;
    Code stmt;
    const char* message;
  } cases[] = {
      {"function index beyond the table", Call(5), "ExecuteUserFunc: HC sys script out of bounds (5/2)"},
      {"negative function index", Call(-1), "ExecuteUserFunc: HC sys script out of bounds (-1/2)"},
      {"core 3", Call(0, 3), "ExecuteUserFunc: bad core number 3"},
      {"empty core 1", Call(0, 1), "ExecuteUserFunc: HC sys script out of bounds (0/0)"},
      {"builtin 235", Code().B(opLIBFUNC).B(235), "HC Execution error: Invalid STDLIB index. (235)"},
      {"invalid opcode", Code().B(6), "HCCore::ExecuteBlock() - Invalid opcode! (0: 6)"},
      {"jump beyond the block", Code().B(opGOTO).D(1000), "HCCore::ExecuteBlock() - jump outside the code block (1000/5)"},
      {"mask", Code().B(opLIBFUNC).B(40), "mask"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    // No Return is added, which keeps the block at the 5 bytes of the jump (opcode and 4-byte
    // target) that its message reports. g has no body and only makes the function table 2 entries
    // long, the 2 in (5/2).
    Interp in(SystemXHC({}, {}, {{"f", "", -1, [&](Code& code) { code.Add(c.stmt); }}, {"g", "", -1, nullptr}}));
    EXPECT_EQ(Message(in.Run("f")), c.message) << c.what;
  }
}

TEST(InterpExec, CallByNameIgnoresCaseAndRefusesParameters) {
  ScratchDir dir;
  Interp in(SystemXHC({}, {}, {
      {"myhook", "", -1, [](Code& c) { c.Add(LogInt(E({Imm(1)}))).Add(Return()); }},
      {"withargs", "1", -1, [](Code& c) { c.Add(Return()); }},
  }));
  EXPECT_EQ(in.Run("MyHook"), "");
  EXPECT_TRUE(in.core.FunctionExists("MYHOOK"));
  // An unknown name is reported by the result and not as an error, and inhc must be back at 0
  // afterwards.
  EXPECT_FALSE(in.core.ExecuteFunctionString("missing"));
  EXPECT_EQ(inhc, 0);
  EXPECT_EQ(Message(in.Run("withargs")), "ExecuteFunctionString: withargs takes parameters and cannot be called by name");
  // Looks at the start of the log alone, so text written after myhook's line does not matter.
  EXPECT_EQ(ReadFile("h3.txt").substr(0, 2), "1\n");
}

// die is no error: Run() returns an empty string although both functions stopped early.
TEST(InterpExec, DieStopsEveryRunningBlock) {
  ScratchDir dir;
  // inner() calls Map("x") (builtin 93), which sets die; neither inner nor outer goes on.
  Interp in(SystemXHC({}, {}, {
      {"inner", "", -1, [](Code& c) {
         c.B(opLIBFUNC).B(93).Add(T({Lit("x")})).Add(LogT(T({Lit("inner goes on")}))).Add(Return());
       }},
      {"outer", "", -1, [](Code& c) { c.Add(Call(0)).Add(LogT(T({Lit("outer goes on")}))).Add(Return()); }},
  }));
  EXPECT_EQ(in.Run("outer"), "");
  EXPECT_EQ(ReadFile("h3.txt"), "");
  // die is a global that outlives this Interp; left set, it would stop the blocks of later tests.
  die = false;
}

TEST(InterpExec, ErrorReportNamesTheFunctionOrTheOffset) {
  ScratchDir dir;
  Interp in(SystemXHC({}, {}, {{"first", "", -1, [](Code& c) { c.Add(Return()); }},
                               {"second", "", -1, [](Code& c) { c.B(opGOTO).D(6).B(77).B(opRETURN); }}}));
  // Offsets count from the start of the core's code: first() is 1 byte, the jump fills 1 to 5, and
  // so the 77 is at 6. The whole report is compared here, hence no Message().
  EXPECT_EQ(in.Run("second"), "HCCore::ExecuteBlock() - Invalid opcode! (6: 77): \n\n\tsecond - (0)\n");
  // The jump goes to offset 5, exactly the length of the code. That is not refused as a jump
  // outside the block; a 0 is read there as an opcode, and as no function covers the offset, the
  // report gives the number in place of a name.
  Interp past(SystemXHC({}, {}, {{"f", "", -1, [](Code& c) { c.B(opGOTO).D(5); }}}));
  EXPECT_EQ(past.Run("f"), "HCCore::ExecuteBlock() - Invalid opcode! (5: 0): \n\n\tUNKNOWN: 5\n");
}

}  // namespace
