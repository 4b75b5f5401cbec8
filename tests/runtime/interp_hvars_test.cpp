// Engine variables and raw memory from hand-assembled bytes: the rows' read and write rules,
// their no-map defaults, the error rows, and memory blocks that scripts cannot escape.
#include <gtest/gtest.h>

#include "bytecode/tables.h"
#include "core/timer.h"
#include "engine/globals.h"
#include "input/keyboard.h"
#include "input/mouse.h"
#include "runtime/hc_asm.h"
#include "runtime/scriptmem.h"
#include "support/fixtures.h"

using namespace h3;
using namespace h3test;

namespace {

// When the separator is not found, find gives npos and substr returns the whole text, so an empty
// error stays empty.
std::string Message(const std::string& error) { return error.substr(0, error.find(": \n\n")); }

// The row number is part of the instruction, not an expression. HVar1 adds the row's argument as a
// complete int expression. Neither closes the expression it is used in; RunBody's E does that.
Code HVar0(int index) { return Code().B(intHVAR0).D(index); }
Code HVar1(int index, int arg) { return Code().B(intHVAR1).D(index).Add(E({Imm(arg)})); }
Code SetHVar0(int index, int value) { return Code().B(opASSIGN).B(catHVAR0).D(index).B(asgSET).Add(E({Imm(value)})); }
// The argument expression stands between the row number and the assignment operator. The bytes are
// read in sequence, so any other order would be decoded as a different instruction.
Code SetHVar1(int index, int arg, int value) {
  return Code().B(opASSIGN).B(catHVAR1).D(index).Add(E({Imm(arg)})).B(asgSET).Add(E({Imm(value)}));
}

// Runs the statements, then `return E`, and gives the register or the error.
std::pair<int, std::string> RunBody(const Code& stmts, const Code& expr) {
  // expr has to be a bare operand, because E closes it here. If a statement fails, the return is
  // never reached, and the int in the pair then says nothing about expr.
  ScratchDir dir;
  Interp in(SystemXHC({}, {}, {{"f", "", -1, [&](Code& c) { c.Add(stmts).Add(RetValue(E({expr}))).Add(Return()); }}}));
  std::string error = Message(in.Run("f"));
  return {in.core.int_return, error};
}

// Each case writes through one row and reads it back in the same run, so expected is what the row
// kept rather than what was assigned.
TEST(InterpHVars, WriteRulesOfTheIntRows) {
  // 0x1FF keeps 0xFF, which is 255, 0x180 keeps 0x80, which is 128, and 257 keeps 1. A float has
  // 24 significant bits, so 16777217 becomes 16777216. The largest int rounds up to 2^31, which no
  // int holds, and reads back as 2147483647. The smallest int is exactly -2^31 and survives. It is
  // written as a subtraction because the literal 2147483648 does not fit an int.
  struct Case {
    const char* what;
    Code stmts;
    Code read;
    int expected;
  } cases[] = {
      {"playerstep 0 stores 1", SetHVar0(hv_playerstep, 0), HVar0(hv_playerstep), 1},
      {"playerdiagonals 7 stores 1", SetHVar0(hv_playerdiagonals, 7), HVar0(hv_playerdiagonals), 1},
      {"joystick 4 stores 0", SetHVar0(hv_joystick, 4), HVar0(hv_joystick), 0},
      {"joystick 3 is kept", SetHVar0(hv_joystick, 3), HVar0(hv_joystick), 3},
      {"lastpressed keeps the low byte", SetHVar0(hv_lastpressed, 0x1FF), HVar0(hv_lastpressed), 255},
      {"key keeps the low byte", SetHVar1(hv_key, 30, 0x180), HVar1(hv_key, 30), 128},
      {"key outside 0..255 reads 0", SetHVar1(hv_key, 300, 5), HVar1(hv_key, 300), 0},
      {"timer += 5", Code().Add(SetHVar0(hv_timer, 10)).B(opASSIGN).B(catHVAR0).D(hv_timer).B(asgADD).Add(E({Imm(5)})), HVar0(hv_timer), 15},
      {"camera", Code().Add(SetHVar0(hv_xwin, -50)).Add(SetHVar0(hv_cameratracking, 3)), HVar0(hv_xwin), -50},
      {"up keeps the low byte", SetHVar0(hv_up, 257), HVar0(hv_up), 1},
      {"mouse.w is kept as a float", SetHVar0(hv_mouse_w, 16777217), HVar0(hv_mouse_w), 16777216},
      {"mouse.w rounded past the int range reads the largest int", SetHVar0(hv_mouse_w, 2147483647), HVar0(hv_mouse_w), 2147483647},
      {"mouse.w below the int range", SetHVar0(hv_mouse_w, -2147483647 - 1), HVar0(hv_mouse_w), -2147483647 - 1},
  };
  for (const Case& c : cases) {
    auto [value, error] = RunBody(c.stmts, c.read);
    EXPECT_EQ(error, "") << c.what;
    EXPECT_EQ(value, c.expected) << c.what;
  }
  // The rows write engine globals that outlive each interpreter. Without this, NoMapDefaults could
  // find cameratracking at the 3 that the camera case stored.
  cameratracking = 1;
  xwin = 0;
  mwheel = 0;
}

// With no map loaded the entity and curmap rows read 0 but the layer rows read -1, and an index
// such as -1 or 256 gives the default instead of an error. Scripts can therefore run these reads
// before a map exists.
TEST(InterpHVars, NoMapDefaults) {
  struct Case {
    const char* what;
    Code read;
    int expected;
  } cases[] = {
      {"entity.x of -1", HVar1(hv_entity_x, -1), 0},
      {"entity.x of entities", HVar1(hv_entity_x, 0), 0},
      {"sprite.lucent of 256", HVar1(hv_sprite_lucent, 256), 0},
      {"layer.lucent", HVar1(hv_layer_lucent, 0), -1},
      {"layer.parallaxx", HVar1(hv_layer_parallaxx, 0), -1},
      {"layer.parallaxy", HVar1(hv_layer_parallaxy, 2), -1},
      {"curmap.w", HVar0(hv_curmap_w), 0},
      {"curmap.tileset", HVar0(hv_curmap_tileset), 0},
      {"entities", HVar0(hv_entities), 0},
      {"cameratracking", HVar0(hv_cameratracking), 1},
  };
  for (const Case& c : cases) {
    auto [value, error] = RunBody(Code(), c.read);
    EXPECT_EQ(error, "") << c.what;
    EXPECT_EQ(value, c.expected) << c.what;
  }
  // Writes to entities that do not exist change nothing and are no error.
  EXPECT_EQ(RunBody(SetHVar1(hv_entity_x, -1, 5), HVar1(hv_entity_x, -1)), std::make_pair(0, std::string()));
}

// Read failures need no statements, and write failures return a plain 0, so in each case only one
// instruction can produce the message. It names the row number, the argument if there is one, and
// for writes the value that was to be stored. The ++ on entities reads 0, adds 1 and then fails
// with "set 1".
TEST(InterpHVars, ErrorRowsAndForms) {
  struct Case {
    const char* what;
    Code stmts;
    Code read;
    const char* message;
  } cases[] = {
      {"read of _skewlines", Code(), HVar1(hv__skewlines, 3), "Unknown HVAR1 (52, 3)"},
      {"read of event.sprite", Code(), HVar0(hv_event_sprite), "Unknown HVAR0 (90)"},
      {"index beyond the table", Code(), HVar0(103), "Unknown HVAR0 (103)"},
      {"indexed row read without index", Code(), HVar0(hv_key), "Unknown HVAR0 (2)"},
      {"write of systemtime", SetHVar0(hv_systemtime, 0), Imm(0), "Unknown HVAR0 (0) (set 0)"},
      {"compound write of entities reads, then fails", Code().B(opASSIGN).B(catHVAR0).D(hv_entities).B(asgINC), Imm(0), "Unknown HVAR0 (42) (set 1)"},
      {"write of entity.frame", SetHVar1(hv_entity_frame, 0, 1), Imm(0), "Unknown HVAR1 (46, 0) (set 1)"},
      {"write of layer.w", SetHVar1(hv_layer_w, 0, 1), Imm(0), "Unknown HVAR1 (91, 0) (set 1)"},
  };
  for (const Case& c : cases) EXPECT_EQ(RunBody(c.stmts, c.read).second, c.message) << c.what;
}

TEST(InterpHVars, StringRows) {
  ScratchDir dir;
  // Builds a new interpreter for each body. The "ok:" prefix keeps a successful run with an empty
  // string apart from an empty error.
  auto run = [&](const Code& body) {
    Interp in(SystemXHC({}, {}, {{"f", "", -1, [&](Code& c) { c.Add(body).Add(Return()); }}}));
    std::string error = Message(in.Run("f"));
    return error.empty() ? std::string("ok:") + in.core.string_return.c_str() : error;
  };
  auto ret = [](const Code& t) { return Code().B(opRETSTRING).Add(t); };
  // The bar after the row shows that the row gave an empty text and that the expression went on
  // behind it.
  EXPECT_EQ(run(ret(T({Code().B(strHSTR0).D(hv_curmap_name), Lit("|")}))), "ok:|");
  EXPECT_EQ(run(ret(T({Code().B(strHSTR1).D(hv_entity_chr).Add(E({Imm(0)})), Lit("|")}))), "ok:|");
  // Rows with and without an index are separate sets: zone_name is refused without one, and
  // curmap_name is refused with one.
  EXPECT_EQ(run(ret(T({Code().B(strHSTR0).D(hv_zone_name)}))), "HCCore::ProcessString() - bad HSTR0 (88)");
  EXPECT_EQ(run(ret(T({Code().B(strHSTR1).D(hv_curmap_name).Add(E({Imm(4)}))}))), "HCCore::ProcessString() - bad HSTR1 (84, 4)");
  // without a map the value is evaluated (its call runs) and dropped
  EXPECT_EQ(run(Code().B(opASSIGN).B(catHSTR0).D(hv_curmap_rstring).B(asgSET).Add(T({Lit("12e")}))), "ok:");
  // Being readable does not make a row writable: curmap_name was read without an error above.
  EXPECT_EQ(run(Code().B(opASSIGN).B(catHSTR0).D(hv_curmap_name).B(asgSET).Add(T({Lit("x")}))),
            "HCCore::HandleAssign() - bad HSTR0 (84)");
  EXPECT_EQ(run(Code().B(opASSIGN).B(catHSTR1).D(hv_sprite_thinkproc).Add(E({Imm(1)})).B(asgSET).Add(T({Lit("x")}))),
            "HCCore::HandleAssign() - bad HSTR1 (74, 1)");
}

// Global p keeps the block's address between runs, so f has to run first. double_free goes last
// because it releases the block, after which past_end would fail even at an address inside it.
TEST(InterpHVars, RawMemoryReadsAndWritesInsideBlocksOnly) {
  ScratchDir dir;
  // The blocks belong to the process, not to the interpreter, so those of earlier tests are
  // dropped first.
  script_memory.Reset();
  Interp in(SystemXHC({{"p", {}}, {"q", {}}}, {}, {
      {"f", "", -1, [](Code& c) {
         // Library function 116 is called with 4, and the address it returns is stored in p, the
         // global with number 0.
         c.B(opASSIGN).B(catARRAY).D(0).B(asgSET).Add(E({Code().B(intLIBFUNC).B(opLIBFUNC).B(116).Add(E({Imm(4)}))}));
         Code p = Global(0);
         // The value lies in memory low byte first, as FF 80 FF FF. The reads that follow depend
         // on that order.
         c.B(opASSIGN).B(catHVAR1).D(hv_dma_quad).Add(E({p})).B(asgSET).Add(E({Imm((int)0xFFFF80FF)}));
         // The byte FF comes back as 255, not -1, although the next row does extend the sign: the
         // word 80FF is 33023 unsigned and is read as 33023 - 65536 = -32513.
         c.Add(LogT(T({Code().B(strINT).Add(E({Code().B(intHVAR1).D(hv_dma_sbyte).Add(E({p}))}))})));
         c.Add(LogT(T({Code().B(strINT).Add(E({Code().B(intHVAR1).D(hv_dma_sword).Add(E({p}))}))})));
         // The upper half, FF FF at p+2, reads as 65535. It ends exactly at the block's last byte,
         // so it is still allowed.
         c.Add(LogT(T({Code().B(strINT).Add(E({Code().B(intHVAR1).D(hv_dma_word).Add(E({p, Cmb(cmbADD), Imm(2)}))}))})));
         c.Add(Return());
       }},
      {"past_end", "", -1, [](Code& c) {
         // A word at p+3 needs the bytes p+3 and p+4, and the block ends at p+3. One byte outside
         // is enough to refuse the whole access.
         c.Add(RetValue(E({Code().B(intHVAR1).D(hv_dma_word).Add(E({Global(0), Cmb(cmbADD), Imm(3)}))}))).Add(Return());
       }},
      {"double_free", "", -1, [](Code& c) {
         c.B(opLIBFUNC).B(117).Add(E({Global(0)})).B(opLIBFUNC).B(117).Add(E({Global(0)})).Add(Return());
       }},
      {"wild", "", -1, [](Code& c) { c.Add(RetValue(E({Code().B(intHVAR1).D(hv_dma_byte).Add(E({Imm(1234)}))}))).Add(Return()); }},
  }));
  EXPECT_EQ(in.Run("f"), "");
  EXPECT_EQ(ReadFile("h3.txt"), "255\n-32513\n65535\n");
  // The address differs from run to run, so the expected messages are built from the value the
  // script stored.
  int p = in.core.GetInt("p");
  EXPECT_EQ(Message(in.Run("past_end")), "dma: 2 bytes at " + std::to_string(p + 3) + " are outside any allocated block");
  EXPECT_EQ(Message(in.Run("wild")), "dma: 1 bytes at 1234 are outside any allocated block");
  EXPECT_EQ(Message(in.Run("double_free")), "MemFree: " + std::to_string(p) + " is not the address of an allocated block");
}

// The source comes first and the destination second, the reverse of memcpy. Five bytes fit the
// 8-byte block a but not the 4-byte block b, so the message names b's address.
TEST(InterpHVars, MemCopyMustStayInsideBothBlocks) {
  ScratchDir dir;
  script_memory.Reset();
  Interp in(SystemXHC({}, {}, {}));
  int a = script_memory.Allocate(8), b = script_memory.Allocate(4);
  script_memory.Write(a, 4, 0x01020304);
  script_memory.Copy(a, b, 4);
  EXPECT_EQ(script_memory.Read(b, 4), 0x01020304u);
  EXPECT_EQ(Message(FatalMessage([&] { script_memory.Copy(a, b, 5); })), "MemCopy: 5 bytes at " + std::to_string(b) + " are outside any allocated block");
  // A request that is too large is no fatal error. The script gets 0 and has to test for it.
  EXPECT_EQ(script_memory.Allocate(ScriptMemory::kMaxTotal), 0);  // too much: malloc's 0
}

}  // namespace
