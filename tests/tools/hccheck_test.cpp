// The script checker: errors of the system script and of every map script come out as
// file(line): message with status 1, and nothing in the game folder is written.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>

#include "support/fixtures.h"

using h3test::ReadFile;
using h3test::WriteFile;

namespace {

// Outcome of one checker run. status is -1 when the shell did not exit normally, and out holds
// stdout and stderr merged into one text.
struct Result {
  int status;
  std::string out;
};

Result Check(const std::string& folder) {
  // The single quotes keep a path with spaces in one piece, so folder must not contain a single
  // quote itself. The 2>&1 comes after the file redirect; the other way round, stderr would miss
  // check.out.
  std::string cmd = std::string("'") + H3_CHECK_TOOL + "' '" + folder + "' >check.out 2>&1";
  int raw = system(cmd.c_str());
  // system() returns a raw wait status, and WEXITSTATUS means something only after WIFEXITED
  // holds.
  Result r{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile("check.out")};
  remove("check.out");
  return r;
}

TEST(HcCheck, PrintsEachErrorAsFileLineMessage) {
  h3test::ScratchDir dir;
  system("mkdir game");
  WriteFile("game/system.hc", "#define A 1\n#define A 2\nvoid autoexec() { }\n");
  std::string map = "not a map file, never read";
  WriteFile("game/a.map", map);
  WriteFile("game/a.hc", "void start()\n{\n  x = 1;\n}\n");
  WriteFile("game/b.map", map);
  WriteFile("game/b.hc", "void start() { Log(\"b\") }\n");
  WriteFile("game/c.map", map);
  WriteFile("game/c.hc", "void start() { }\n");
  Result r = Check("game");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("system.hc(3): warning: 'A' : macro redefinition\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("a.hc(3): \"x\" is not a recognized keyword or identifier!\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("b.hc(1): Expecting \";\", but got \"}\" instead\n"), std::string::npos) << r.out;
  EXPECT_EQ(ReadFile("game/a.map"), map);
  EXPECT_FALSE(h3test::FileExists("game/system.xhc"));
  EXPECT_FALSE(h3test::FileExists("game/h3.txt"));

  // Only the two broken map scripts are mended. system.hc still defines A twice, so status 0 here
  // shows that a warning alone does not fail the check.
  WriteFile("game/a.hc", "void start() { }\n");
  WriteFile("game/b.hc", "void start() { }\n");
  r = Check("game");
  EXPECT_EQ(r.status, 0) << r.out;

  struct Case {
    const char* system;
    const char* line;
  } cases[] = {
      {"int x;\n@", "system.hc(2): error: illegal character '0x40' (@)\n"},
      {"#include \"gone.hc\"\n", "system.hc(1): preprocess step: could not open gone.hc\n"},
      {"int f() { return SocketSendFloat(1, 2); }",
       "system.hc(1): HCCompiler::HandleLibraryFunc() - Internal error, no such identifier type for libfunc 204\n"},
      {"int x;\nvoid f() { x * 2; }", "system.hc(2): Unknown variable assignment operator: *\n"},
  };
  for (const Case& c : cases) {
    WriteFile("game/system.hc", c.system);
    r = Check("game");
    EXPECT_EQ(r.status, 1);
    // The map scripts are valid by now, so the whole output must equal the one expected line; a
    // second message would fail the case.
    EXPECT_EQ(r.out, c.line);
  }
}

}  // namespace
