// Execution errors as a game maker's scripts reach them, run through the real program: each
// ends in its own message and a location line naming the function, the file and the line.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include "support/fixtures.h"

using namespace h3test;

namespace {
struct Case {
  std::string globals;  // declarations before autoexec, on line 1
  std::string body;     // the statements of autoexec, all on line 3
  std::string message;  // the fatal message, before the location line
};

std::string Exiting(const std::string& log) {
  size_t at = log.find("Exiting: ");
  if (at == std::string::npos) return "(no fatal error)";
  return log.substr(at + 9);
}
}  // namespace

// A global declared with a dimension of 0 has no elements of its own: it is read and written
// at its storage offset directly, so when it is the last global that offset lies outside the
// storage. Local strings stop at index 39 while local ints go on.
TEST(InterpScriptErrors, StorageOffsetsOutsideTheStorageAreExecutionErrors) {
  std::string s40;
  for (int i = 0; i <= 40; i++) s40 += "string s" + std::to_string(i) + "; ";
  const Case cases[] = {
      {"int a; int z[0];", "Log(str(z));", "ReadInt: bad offset to globalint (var)"},
      {"int a; int z[0];", "z = 3;", "WriteInt: bad offset to variable globalint (1)"},
      {"int a; int z[0];", "z += 3;", "ReadInt: bad offset to globalint (var)"},
      {"string a; string z[0];", "Log(z);", "HCCore::ProcessString() - bad offset to hcstring[]"},
      {"string a; string z[0];", "z = \"x\";", "HCCore::HandleAssign() - bad offset to hc_strings (var)"},
      {"string names[2];", "Log(names[2]);", "HCCore::ProcessString() - bad offset to hcstring[]"},
      {"", s40 + "Log(s40);", "HCCore::ProcessString() - bad offset to local strings"},
      {"", s40 + "s40 = \"x\";", "HandleAssign: bad offset to local strings"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    WriteFile("system.hc", c.globals + "\nvoid autoexec() {\n" + c.body + "\n}\n");
    RunResult r = RunGame(dir.path());
    EXPECT_EQ(r.status, 1) << c.body;
    EXPECT_EQ(Exiting(r.log), c.message + ": \n\n\tautoexec - system.hc(3)\n\n") << c.body;
  }
}

// A script that doubles a text in a loop runs out of memory long before its length leaves the
// int range: the program ends with a message and a location, not killed or aborted.
TEST(InterpScriptErrors, AStringBeyondTheMemoryLeftIsAnExecutionError) {
#ifdef H3_ASAN
  GTEST_SKIP() << "the sanitizer's allocator aborts instead of throwing";
#else
  ScratchDir dir;
  WriteFile("system.hc",
            "void autoexec() {\n  string s;\n  s = \"0123456789\";\n  while (1) {\n    s = s + s;\n  }\n}\n");
  rlimit old;
  getrlimit(RLIMIT_AS, &old);
  rlimit limited = old;
  limited.rlim_cur = 1024u << 20;  // the program, run from here, inherits it
  setrlimit(RLIMIT_AS, &limited);
  RunResult r = RunGame(dir.path());
  setrlimit(RLIMIT_AS, &old);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(Exiting(r.log), "HCCore::ResolveString() - not enough memory for the string: \n\n\tautoexec - system.hc(5)\n\n");
#endif
}
