// Loading compiled code: system.xhc and its damage, code blocks with append and patch, and
// the redirections that patching creates and unloading removes.
#include <gtest/gtest.h>

#include "runtime/hc_asm.h"
#include "support/fixtures.h"

using namespace h3;
using namespace h3test;

namespace {

// Gives a complete log statement, but no return. Logger adds that to make a whole function.
Code LogText(const std::string& s) { return LogT(T({Lit(s)})); }
// The text is captured by value because the body runs when the file is assembled, after this call
// has returned. A reference to the parameter would dangle by then.
Func Logger(const std::string& name, const std::string& text) {
  return {name, "", -1, [text](Code& c) { c.Add(LogText(text)).Add(Return()); }};
}

// The Empty tag builds a core without opening system.xhc, so the damaged bytes are the first thing
// it loads.
std::string LoadError(const Bytes& bytes) {
  return FatalMessage([&] {
    HCCore core(HCCore::Empty{});
    core.LoadSystemBytes(bytes, "system.xhc");
  });
}

// Sizes count elements over all variables: a takes 1 and b takes 3*4 = 12, which makes 13. With no
// variables the size is still 1, not 0.
TEST(InterpLoad, SystemWithoutGlobalsGetsStoragesOfOneElement) {
  ScratchDir dir;
  Interp in(SystemXHC({}, {}, {Logger("autoexec", "hi")}));
  EXPECT_EQ(in.core.int_storage_size, 1);
  EXPECT_EQ(in.core.string_storage_size, 1);
  Interp sized(SystemXHC({{"a", {}}, {"b", {3, 4}}}, {{"s", {5}}}, {}));
  EXPECT_EQ(sized.core.int_storage_size, 13);
  EXPECT_EQ(sized.core.string_storage_size, 5);
}

// The loader has to check each count before using it, because sizes and positions further on
// depend on it. The messages show how far it got.
TEST(InterpLoad, DamagedSystemFilesAreFatalAndNameTheProblem) {
  Bytes good = SystemXHC({{"a", {2}}}, {{"s", {}}}, {Logger("autoexec", "hi")});
  // Copies the good file and overwrites bytes from position at, leaving the length unchanged. The
  // caller must stay inside the file, as nothing is appended.
  auto with = [&](size_t at, std::initializer_list<uint8_t> bytes) {
    Bytes b = good;
    size_t i = at;
    for (uint8_t v : bytes) b[i++] = v;
    return b;
  };
  // The signature is at 0, the version at 8, the int count at 12 and the first int record at 16.
  // Numbers are stored low byte first, so 0, 0, 0, 0x10 is 0x10000000, or 268435456. The code of
  // the "hi" logger is 8 bytes long and ends the file, so dropping the last byte leaves 7.
  struct Case {
    const char* what;
    Bytes bytes;
    const char* message;
  } cases[] = {
      {"empty file", {}, "HCCore::LoadSystemXHC() - system.xhc is missing signature!"},
      {"wrong signature", with(0, {'h'}), "HCCore::LoadSystemXHC() - system.xhc is missing signature!"},
      {"version 2", with(8, {2}), "HCCore::LoadSystemXHC() - system.xhc has incorrect version marker"},
      {"only the header", Bytes(good.begin(), good.begin() + 12), "HCCore::LoadSystemXHC() - system.xhc is damaged: it ends before the number of int variables"},
      {"huge int count", with(12, {0xFF, 0xFF, 0xFF, 0x7F}), "HCCore::LoadSystemXHC() - system.xhc is damaged: impossible number of int variables (2147483647)"},
      {"negative int count", with(12, {0xFF, 0xFF, 0xFF, 0xFF}), "HCCore::LoadSystemXHC() - system.xhc is damaged: impossible number of int variables (-1)"},
      {"dimcount 9", with(16 + 88, {9}), "HCCore::LoadSystemXHC() - system.xhc is damaged: int variables record 0 is cut short or corrupt"},
      {"huge storage", with(16 + 84, {0, 0, 0, 0x10}), "HCCore::LoadSystemXHC() - system.xhc is damaged: impossible storage size for int variables (268435456)"},
      {"cut inside the code", Bytes(good.begin(), good.end() - 1), "HCCore::LoadSystemXHC() - system.xhc is damaged: code length 8 but 7 bytes left"},
  };
  for (const Case& c : cases) EXPECT_EQ(LoadError(c.bytes), c.message) << c.what;
}

// With no global variables there are no records between the counts and the functions, so the
// function record starts right at rec. The parameter types "13" also give f its 2 locals.
TEST(InterpLoad, DamagedFunctionRecordsAreFatal) {
  Code code;
  Bytes good = SystemXHC({}, {}, {{"f", "13", -1, nullptr}});
  const size_t rec = 8 + 4 + 4 + 4 + 4;  // signature, version, three counts
  Bytes more_args = good;
  more_args[rec] = 3;  // numargs 3 > numlocals 2
  EXPECT_EQ(LoadError(more_args), "HCCore::LoadSystemXHC() - system.xhc is damaged: function f has 3 parameters and 2 locals");
  Bytes bad_type = good;
  // The types start 101 bytes into the record, one byte each. The message counts parameters from
  // 0, so the second one is parameter 1.
  bad_type[rec + 101 + 1] = 2;  // the second parameter's type
  EXPECT_EQ(LoadError(bad_type), "HCCore::LoadSystemXHC() - system.xhc is damaged: parameter 1 of function f has type 2");
  Bytes many_locals = good;
  // This count is refused while the record itself is read, so the message gives the record's
  // number and not the function's name.
  many_locals[rec + 4] = 61;
  EXPECT_EQ(LoadError(many_locals), "HCCore::LoadSystemXHC() - system.xhc is damaged: function record 0 is cut short or corrupt");
}

// The default constructor loads system.xhc from the current folder, and the new scratch folder has
// none.
TEST(InterpLoad, MissingSystemFileIsFatal) {
  ScratchDir dir;
  EXPECT_EQ(FatalMessage([] { HCCore core; }), "HCCore::LoadSystemXHC() - Could not open system.xhc!");
}

// Four zero bytes are a valid block with a count of 0 functions. Loading it empties the function
// list, so maphello can no longer be found, yet the old code bytes stay in place.
TEST(InterpLoad, CoreWithNoFunctionsKeepsItsOldCode) {
  ScratchDir dir;
  Interp in(SystemXHC({}, {}, {Logger("autoexec", "sys")}));
  in.core.LoadCore(CodeBlock({Logger("maphello", "map")}, 1), "a.map", 1, false, false);
  int length = in.core.code[1].length();
  EXPECT_GT(length, 0);
  in.core.LoadCore(Bytes{0, 0, 0, 0}, "b.map", 1, false, false);
  EXPECT_EQ(in.core.functions[1].size(), 0u);
  EXPECT_EQ(in.core.code[1].length(), length);
  EXPECT_FALSE(in.core.FunctionExists("maphello"));
}

// Both cores define "both", and core 0 wins although core 1 was loaded later. Names are compared
// without regard to case, so MAPONLY finds maponly.
TEST(InterpLoad, CallByNameSearchesCoreZeroFirst) {
  ScratchDir dir;
  Interp in(SystemXHC({}, {}, {Logger("both", "system")}));
  in.core.LoadCore(CodeBlock({Logger("both", "map"), Logger("maponly", "map only")}, 1), "m.map", 1, false, false);
  EXPECT_EQ(in.Run("both"), "");
  EXPECT_EQ(in.Run("MAPONLY"), "");
  EXPECT_EQ(ReadFile("h3.txt"), "system\nmap only\n");
}

TEST(InterpLoad, PatchingRedirectsOldFunctionsAndUnloadingUndoesIt) {
  ScratchDir dir;
  // core 0: f (index 0) and caller (index 1), which calls f by number
  Interp in(SystemXHC({}, {}, {Logger("f", "v1"), {"caller", "", -1, [](Code& c) {
    c.B(opUSERFUNC).B(0).D(0).Add(Return());
  }}}));
  Bytes v2 = CodeBlock({Logger("f", "v2")}, 2);
  in.core.LoadCore(v2, "v2.out", 2, false, true);
  // The appended code goes behind what core 2 already holds, so the new block has to be assembled
  // for that starting position. The length must be read before the append.
  int base = in.core.code[2].length();
  // The first flag appends and the second patches. F replaces f because case is ignored, and v2
  // stays loaded, so core 2 then has two functions.
  in.core.LoadCore(CodeBlock({Logger("F", "v3")}, 2, base), "v3.out", 2, true, true);
  EXPECT_EQ(in.core.functions[2].size(), 2u);
  EXPECT_EQ(in.Run("caller"), "");  // f -> v2 -> v3: chains are followed
  EXPECT_EQ(in.Run("f"), "");       // by name: the first f is core 0's, redirected
  // Unloading has to remove the redirections too, or caller would be sent to code that is gone.
  // The last run reaches v1 again.
  in.core.UnloadCore(2);
  EXPECT_TRUE(in.core.redirects.empty());
  EXPECT_EQ(in.Run("caller"), "");
  EXPECT_EQ(ReadFile("h3.txt"), "v3\nv3\nv1\n");
}

TEST(InterpLoad, LoadingAMapDropsOnlyRedirectionsOfCoreOne) {
  ScratchDir dir;
  Interp in(SystemXHC({}, {}, {Logger("f", "v1"), Logger("g", "g1")}));
  in.core.LoadCore(CodeBlock({Logger("f", "map f")}, 1), "m.map", 1, false, true);
  in.core.LoadCore(CodeBlock({Logger("g", "eval g")}, 2), "e.out", 2, false, true);
  EXPECT_EQ(in.core.redirects.size(), 2u);
  // Loading core 1 afresh discards the function that f was redirected to, so that entry has to go.
  // The one from g into core 2 still has a target and must stay.
  in.core.LoadCore(CodeBlock({Logger("h", "next map")}, 1), "n.map", 1, false, false);
  ASSERT_EQ(in.core.redirects.size(), 1u);
  // The key is the redirected function as core and index: g is function 1 of core 0.
  EXPECT_EQ(in.core.redirects.begin()->first, std::make_pair(0, 1));
}

// Two bytes cannot hold the four-byte function count. The "x" logger is 7 bytes long, and cutting
// 2 from the end leaves 5.
TEST(InterpLoad, DamagedCodeBlocksAreFatal) {
  ScratchDir dir;
  Interp in(SystemXHC({}, {}, {}));
  Bytes block = CodeBlock({Logger("f", "x")}, 1);
  EXPECT_EQ(FatalMessage([&] { in.core.LoadCore(Bytes{1, 0}, "m.map", 1, false, false); }),
            "HCCore::LoadCore() - m.map is damaged: it ends before the number of functions");
  EXPECT_EQ(FatalMessage([&] { in.core.LoadCore(Bytes(block.begin(), block.end() - 2), "m.map", 1, false, false); }),
            "HCCore::LoadCore() - m.map is damaged: code length 7 but 5 bytes left");
}

}  // namespace
