// The compile driver: system.xhc and map code blocks byte for byte, files left intact when
// a compile or a write fails, the verbose trace, the statistics line and source lookups.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "compile_support.h"
#include "bytecode/tables.h"
#include "core/log.h"
#include "game/startup.h"

using namespace h3;
using namespace h3test;

namespace {

// Checks what the driver writes to disk and what it reports, against expected files built by hand.
// Name, FunctionRecord and VarRecord compose the records of a code file, and each Driver test has
// its own scratch folder. Map scripts and other scripts are compiled by the HCCompiler that has
// already compiled the system script, whose symbols they use. Write failures are provoked by
// putting a folder where a file has to go; the last two tests run the program through RunGame for
// its exit status and log.
Code Name(const char* text) {
  Code c;
  std::string f(text);
  f.resize(80, '\0');
  for (unsigned char ch : f) c << ch;
  return c;
}

// Five D values, the core as one byte and the 80-byte name make 101 bytes; then come the type
// bytes of all locals, and after them all their names, hence two loops. Parameters count as locals
// too: autoexec(int n) with a string t has numargs 1 and two locals.
Code FunctionRecord(int numargs, int returntype, int codeofs, int codeend, int core, const char* name,
                    std::vector<std::pair<int, const char*>> locals = {}) {
  Code c = Code() << D(numargs) << D((int)locals.size()) << D(returntype) << D(codeofs) << D(codeend) << core
                  << Name(name);
  for (auto& l : locals) c << l.first;
  for (auto& l : locals) c << Name(l.second);
  return c;
}

// The name, offset, size and number of dimensions, then one D per dimension: int b[3][4] has size
// 12 and the dimensions 3 and 4, 100 bytes in all.
Code VarRecord(const char* name, int offset, int size, std::vector<int> dims = {}) {
  Code c = Name(name) << D(offset) << D(size) << D((int)dims.size());
  for (int d : dims) c << D(d);
  return c;
}

Bytes FileBytes(const std::string& path) {
  std::string s = ReadFile(path);
  return Bytes(s.begin(), s.end());
}

class Driver : public ::testing::Test {
 protected:
  ScratchDir dir;
};

TEST_F(Driver, SystemXhcOfAScriptWithoutGlobals) {
  Compilation c = CompileSystem("void autoexec() { }");
  ASSERT_TRUE(c.ok) << c.error();
  c.cc->ExportSystemXHC();
  // The signature is 8 bytes with its NUL. After the first D come the int, string and function
  // counts, here 0, 0 and 2. The initializer function is listed last though its code comes first,
  // at 0 to 1, so autoexec starts at 1.
  Code expected = Code{'H', 'A', 'L', 'D', 'A', '3', '0', 0}
                  << D(1) << D(0) << D(0) << D(2) << FunctionRecord(0, 5, 1, 2, 0, "autoexec")
                  << FunctionRecord(0, 5, 0, 1, 0, "syshc_global_initializers") << D(2) << opRETURN << opRETURN;
  EXPECT_CODE(FileBytes("system.xhc"), expected);
  EXPECT_FALSE(FileExists("system.xhc.tmp"));
}

TEST_F(Driver, SystemXhcCarriesVariablesLocalsAndCode) {
  // Ints and strings are numbered apart: a takes 0, b the 12 places from 1, c 13, and s starts
  // again at 0 among the strings.
  Compilation c = CompileSystem("int a, b[3][4], c; string s = \"x\";\nint autoexec(int n) { string t; return n; }");
  ASSERT_TRUE(c.ok) << c.error();
  c.cc->ExportSystemXHC();
  // Only s has an initializer, so init is one assignment and its opRETURN, 12 bytes; autoexec
  // follows at 12 and ends at 21.
  Code init = Code{opASSIGN, catSTRARRAY} << D(0) << asgSET << strLITERAL << S("x") << sopEND << opRETURN;
  // The return statement emits its own opRETURN after the value, and the function's closing one
  // follows, hence two.
  Code body = Code{opRETVALUE, intLOCAL} << D(0) << cmbEND << opRETURN << opRETURN;
  Code expected = Code{'H', 'A', 'L', 'D', 'A', '3', '0', 0}
                  << D(1) << D(3) << VarRecord("a", 0, 1) << VarRecord("b", 1, 12, {3, 4}) << VarRecord("c", 13, 1)
                  << D(1) << VarRecord("s", 0, 1) << D(2)
                  << FunctionRecord(1, 1, init.size(), init.size() + body.size(), 0, "autoexec",
                                    {{1, "n"}, {3, "t"}})
                  << FunctionRecord(0, 5, 0, init.size(), 0, "syshc_global_initializers")
                  << D(init.size() + body.size()) << init << body;
  EXPECT_CODE(FileBytes("system.xhc"), expected);
}

TEST_F(Driver, SystemXhcIsReplacedOnlyWhenCompletelyWritten) {
  Compilation c = CompileSystem("void autoexec() { }");
  ASSERT_TRUE(c.ok);
  WriteFile("system.xhc", "old");
  // The temporary file cannot be made: the old file stays.
  mkdir("system.xhc.tmp", 0755);
  EXPECT_THROW(c.cc->ExportSystemXHC(), FatalError);
  EXPECT_EQ(ReadFile("system.xhc"), "old");
  rmdir("system.xhc.tmp");
  c.cc->ExportSystemXHC();
  EXPECT_EQ(ReadFile("system.xhc").substr(0, 7), "HALDA30");
  try {
    remove("system.xhc");
    mkdir("system.xhc", 0755);
    // A file cannot be renamed over a folder, and the file inside keeps remove() from clearing
    // that folder away first.
    WriteFile("system.xhc/keep", "x");
    c.cc->ExportSystemXHC();
    ADD_FAILURE() << "the rename over a folder should fail";
  } catch (const FatalError& e) {
    EXPECT_STREQ(e.what(), "HCCompiler::ExportSystemXHC - Could not open system.xhc for writing!");
  }
  EXPECT_FALSE(FileExists("system.xhc.tmp"));
}

// Has no globals, which map scripts may not declare. Tests below rely on its two functions and two
// lines, the start-up test even on the log line that counts them.
const char kMapScript[] = "void start() { Log(\"hi\"); }\nint helper(int a) { return a; }\n";

TEST_F(Driver, MapScriptReplacesTheCodeBlockOfItsMap) {
  // The old block need not be readable: it is discarded whole, and block.complete below would be
  // false if bytes of it were left behind the new code.
  std::string old_block = std::string("\1\0\0\0", 4) + std::string(300, 'x');
  std::string map = BuildMapFile(4, 3, old_block);
  int at = MapCodeOffset(map);
  WriteFile("test.map", map);
  WriteFile("test.hc", kMapScript);
  WriteFile("other.map", map);  // no script: left alone
  Compilation c = CompileSystem("void autoexec() { }");
  ASSERT_TRUE(c.ok);
  ASSERT_TRUE(c.cc->CompileMaps()) << c.error();

  std::string now = ReadFile("test.map");
  // The part before the offset, stored offset included, must stay the same, so at still finds the
  // new block.
  EXPECT_EQ(now.substr(0, at), map.substr(0, at));
  CodeBlock block = ReadCodeBlock(now.substr(at));
  ASSERT_TRUE(block.complete);
  ASSERT_EQ(block.functions.size(), 2u);
  Code start = Code{opLIBFUNC, lib_Log, strLITERAL} << S("hi") << sopEND << opRETURN;
  Code helper = Code{opRETVALUE, intLOCAL} << D(0) << cmbEND << opRETURN << opRETURN;
  EXPECT_CODE(block.code, Code() << start << helper);
  const function_t& f = block.functions[1];
  EXPECT_STREQ(f.name, "helper");
  EXPECT_EQ(f.core, 1);
  // Offsets count from the start of the map's own code, not from the system code: start takes 0 to
  // 8 and helper 8 to 17.
  EXPECT_EQ(f.codeofs, start.size());
  EXPECT_EQ(f.codeend, start.size() + helper.size());
  EXPECT_EQ(f.numargs, 1);
  EXPECT_EQ(block.functions[0].core, 1);
  EXPECT_EQ(ReadFile("other.map"), map);
  // The map's list of core 1 is its own: nothing of it stays in the compiler.
  EXPECT_EQ(c.cc->functions[1].size(), 0);
}

TEST_F(Driver, FailedMapCompileLeavesTheMapFileByteIdentical) {
  std::string map = BuildMapFile(2, 2, std::string("\0\0\0\0\0\0\0\0", 8));
  WriteFile("test.map", map);
  Compilation c = CompileSystem("void autoexec() { }");
  ASSERT_TRUE(c.ok);
  // One compiler goes through the cases in turn, so each failure must leave it fit for the next.
  // The last case clashes with autoexec of system.hc although the capitals differ: function names
  // are compared without regard to case.
  struct Case {
    const char* script;
    const char* error;
  } cases[] = {
      {"int x;\nvoid start() { }", "test.hc(1): Cannot declare global variables in map HC!"},
      {"void start() { nosuch(); }", "test.hc(1): \"nosuch\" is not a recognized keyword or identifier!"},
      {"void start() { }\nvoid AutoExec() { }", "test.hc(2): AutoExec is already defined. Please choose a unique name."},
  };
  for (const Case& k : cases) {
    WriteFile("test.hc", k.script);
    EXPECT_FALSE(c.cc->CompileMaps());
    EXPECT_STREQ(c.cc->errmsg, k.error);
    EXPECT_EQ(ReadFile("test.map"), map);
  }
  // A damaged code offset is refused before anything is written.
  std::string bad = map;
  // Byte 13 is the offset's top byte, so the offset becomes 0x7f000000 (2130706432) plus the old
  // value. The comparison stops after 213070 because the lower digits depend on the length of the
  // zlib blocks.
  bad[13] = 0x7f;
  WriteFile("test.map", bad);
  WriteFile("test.hc", kMapScript);
  EXPECT_FALSE(c.cc->CompileMap("test"));
  EXPECT_EQ(std::string(c.cc->errmsg).substr(0, 32), "test.map: the code offset 213070");
  EXPECT_EQ(ReadFile("test.map"), bad);
  // So is one that would keep less than the header up to the offset itself (an editor's
  // placeholder 0 would leave nothing of the map).
  for (int ofs : {0, 13}) {
    // The offset field fills bytes 10 to 13, so 13 is the largest value that still cuts into it.
    bad = map;
    bad.replace(10, 4, std::string{(char)ofs, 0, 0, 0});
    WriteFile("test.map", bad);
    EXPECT_FALSE(c.cc->CompileMap("test")) << ofs;
    EXPECT_EQ(std::string(c.cc->errmsg), "test.map: the code offset " + std::to_string(ofs) + " lies inside the map's header");
    EXPECT_TRUE(ReadFile("test.map") == bad) << ofs;
  }
  // The new file cannot be made: fatal, and the old one stays.
  auto fatal = [&](const char* name) {
    try {
      c.cc->CompileMap(name);
    } catch (const FatalError& e) {
      return std::string(e.what());
    }
    return std::string("(no fatal error)");
  };
  WriteFile("test.map", map);
  mkdir("test.map.tmp", 0755);
  EXPECT_EQ(fatal("test"), "couldn't open map for writing");
  EXPECT_EQ(ReadFile("test.map"), map);
  remove("test.map");
  // The folder test.map.tmp is still there, yet the missing map is what gets reported: the map is
  // opened before the temporary file is made.
  EXPECT_EQ(fatal("test"), "unable to open test.map");
}

TEST_F(Driver, OtherCompilationsWriteATemporaryCodeFile) {
  Compilation c = CompileSystem("int g;\nvoid autoexec() { }");
  ASSERT_TRUE(c.ok);
  // Globals are skipped in this mode, and must still end.
  WriteFile("more.hc", "int skipped = 1;\nvoid extra() { g = 1; }\n");
  ASSERT_TRUE(c.cc->CompileOther("more.hc", 2, false, true, {0})) << c.error();
  CodeBlock block = ReadCodeBlock(ReadFile("more.hc.out"));
  ASSERT_TRUE(block.complete);
  // Only extra is listed: the declaration of skipped yields no initializer function and no code.
  // In the code of extra, g is the system script's int at offset 0.
  ASSERT_EQ(block.functions.size(), 1u);
  EXPECT_EQ(block.functions[0].core, 2);
  EXPECT_CODE(block.code, Code{opASSIGN, catARRAY} << D(0) << asgSET << Imm(1) << cmbEND << opRETURN);
  EXPECT_EQ(c.cc->functions[2].size(), 0);

  WriteFile("more.hc", "int unended = 1");
  EXPECT_FALSE(c.cc->CompileOther("more.hc", 2, false, true, {0}));
  EXPECT_STREQ(c.cc->errmsg, "more.hc(1): Variable declaration doesn't end!");

  WriteFile("more.hc", "void extra() { }");
  remove("more.hc.out");
  mkdir("more.hc.out", 0755);
  try {
    c.cc->CompileOther("more.hc", 2, false, true, {0});
    ADD_FAILURE();
  } catch (const FatalError& e) {
    EXPECT_STREQ(e.what(), "Couldn't open output file for temp compilation");
  }
}

TEST_F(Driver, EachMapHasAFreshFunctionListAndSeesTheSystemFunctions) {
  std::string map = BuildMapFile(2, 2, std::string(8, '\0'));
  WriteFile("a.map", map);
  WriteFile("b.map", map);
  // Both scripts define start, which would clash if the functions of a.map were still listed when
  // b.map is compiled. shared comes from the system script.
  WriteFile("a.hc", "void start() { shared(); }");
  WriteFile("b.hc", "void start() { }");
  // Found by the lower-case name only.
  WriteFile("Caps.map", map);
  WriteFile("Caps.hc", "this would not compile");
  Compilation c = CompileSystem("void shared() { }\nvoid autoexec() { }");
  ASSERT_TRUE(c.ok);
  ASSERT_TRUE(c.cc->CompileMaps()) << c.error();
  CodeBlock a = ReadCodeBlock(ReadFile("a.map").substr(MapCodeOffset(map)));
  EXPECT_CODE(a.code, Code{opUSERFUNC, 0} << D(0) << opRETURN);
  EXPECT_EQ(ReadFile("Caps.map"), map);
}

TEST_F(Driver, VerboseTraceListsDeclarationsAndFunctions) {
  WriteFile("hcc_verbose.txt", "from an earlier run\n");
  WriteFile("system.hc", "int x = 5; string s;\nstruct T { int m; }\nT v;\nvoid autoexec() { }");
  verbose = 1;
  {
    // The last expected line is written by the destructor, so the compiler has to go out of scope
    // before the trace is read.
    HCCompiler cc;
    EXPECT_TRUE(cc.CompileAll());
  }
  verbose = 0;
  EXPECT_EQ(ReadFile("hcc_verbose.txt"),
            "Constructing HCCompiler object... Done.\n"
            "int                  x: offset        0, size      1, initializer: =5\n"
            "string               s: offset        0, size      1, initializer:  \n"
            "struct type declare T: 1 elements \n"
            "struct instance declared v of type T (0 arraysize) \n"
            "func autoexec found with 0 args and shit.\n"
            "Compiling syshc_global_initializers ->>>>\n"
            "finished compiling globalinitializers\n"
            "compiling function autoexec ->>>>\n"
            "Finished compiling function autoexec\n"
            "Deconstructing HCCompiler object... Done.");
}

TEST_F(Driver, StatisticsAreLoggedAlsoWhenTheCompileFails) {
  WriteFile("system.hc", "int a, b[4];\nstring s;\nvoid autoexec() { nosuch(); }\n");
  log_on = true;
  bool ok;
  {
    HCCompiler cc;
    ok = cc.CompileAll();
  }
  log_on = false;
  EXPECT_FALSE(ok);
  // b[4] expands to 4, so the two ints make 5. The initializer function counts beside autoexec,
  // which gives 2 functions; the unresolved name in the body does not keep the counts from being
  // logged.
  EXPECT_EQ(ReadFile("h3.txt"),
            "HC System Compilation stats: \n2 ints (5 expanded), 1 strings (1 expanded), 2 functions, 3 total "
            "lines\n\n");
}

const char kLines[] =
    "int g = 5;\n"                   // 1
    "void autoexec()\n"              // 2
    "{\n"                            // 3
    "  int a;\n"                     // 4
    "  a = 1;\n"                     // 5
    "  if (a)\n"                     // 6
    "    a = 2;\n"                   // 7
    "  for (a = 0; a < 2; a++)\n"    // 8
    "    Log(\"x\");\n"              // 9
    "}\n";

TEST_F(Driver, EveryStatementOffsetMapsToItsLine) {
  // Offsets: the initializer function 0..13, autoexec from 14: a = 1 (14), the if (27), a = 2
  // (38), the for's init (51) and test (64), the call (83), the step (89).
  struct Case {
    int offset, line;
  } cases[] = {{0, 1}, {13, 1}, {14, 5}, {30, 6}, {40, 7}, {60, 8}, {70, 8}, {85, 9}, {92, 8}};
  Compilation c = CompileSystem(kLines);
  ASSERT_TRUE(c.ok) << c.error();
  HCCompiler fresh(true);  // as in release mode: nothing compiled yet
  for (HCCompiler* cc : {c.cc.get(), &fresh}) {
    for (const Case& k : cases) {
      SCOPED_TRACE(k.offset);
      debug_location at = cc->GetDebugForOffset(k.offset);
      EXPECT_STREQ(at.file, "system.hc");
      EXPECT_EQ(at.line, k.line);
      EXPECT_STREQ(at.text, "");
    }
  }
}

TEST_F(Driver, MapOffsetsMapToTheMapScript) {
  WriteFile("test.map", BuildMapFile(2, 2, std::string(8, '\0')));
  WriteFile("test.hc", "void start()\n{\n  Log(\"a\");\n  Log(\"b\");\n}\n");
  Compilation c = CompileSystem("void autoexec() { }");
  ASSERT_TRUE(c.cc->CompileMaps());
  c.cc->CoreLoaded(1, "test.map");
  debug_location at = c.cc->GetDebugForCore(1, 7);
  EXPECT_STREQ(at.file, "test.hc");
  EXPECT_EQ(at.line, 4);
  HCCompiler fresh(true);
  fresh.CoreLoaded(1, "test.map");
  EXPECT_EQ(fresh.GetDebugForCore(1, 2).line, 3);
}

// The program ends at once on a file it cannot write: no temporary file is left behind
// (the fatal error does not unwind to the writer's clean-up).
TEST_F(Driver, AnUnwritableSystemXhcLeavesNoTemporaryFile) {
  WriteFile("system.hc", "void autoexec() { }\n");
  mkdir("system.xhc", 0755);
  WriteFile("system.xhc/keep", "x");
  RunResult run = RunGame(dir.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.log.find("Exiting: HCCompiler::ExportSystemXHC - Could not open system.xhc for writing!"),
            std::string::npos)
      << run.log;
  EXPECT_FALSE(FileExists("system.xhc.tmp"));
}

TEST_F(Driver, StartUpStopsWithTheCompileErrorAndWritesTheCodeFiles) {
  WriteFile("system.hc", "void autoexec()\n{\n  x = 1;\n}\n");
  RunResult bad = RunGame(dir.path());
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.log.find("HC System Compilation stats: \n"), std::string::npos);
  EXPECT_NE(bad.log.find("Exiting: system.hc(3): \"x\" is not a recognized keyword or identifier!"),
            std::string::npos)
      << bad.log;

  std::string map = BuildMapFile(2, 2, std::string(8, '\0'));
  WriteFile("test.map", map);
  WriteFile("test.hc", kMapScript);
  WriteFile("system.hc", "void autoexec() { }\n");
  RunResult good = RunGame(dir.path());
  EXPECT_EQ(good.status, 0) << good.log;
  // Eight characters include the literal's NUL, which is part of the signature.
  EXPECT_EQ(ReadFile("system.xhc").substr(0, 8), std::string("HALDA30", 8));
  EXPECT_EQ(ReadCodeBlock(ReadFile("test.map").substr(MapCodeOffset(map))).functions.size(), 2u);
  EXPECT_NE(good.log.find("compiled test.map, (2 lines)  number of funcs is 2"), std::string::npos) << good.log;
}

}  // namespace
