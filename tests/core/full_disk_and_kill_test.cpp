// The real program on a disk that fills (a file-size limit, under which a write fails as on
// a full disk) and killed with SIGKILL during start-up compilation: the compiled-code files
// are always a complete old or new version, the log and the scripts' writes fail softly.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "support/fixtures.h"

using h3test::FileExists;
using h3test::ReadFile;
using h3test::ScratchDir;
using h3test::WriteFile;

extern char** environ;

namespace {

// The program started in the current directory, headless, its standard output and error
// both into one pipe. A non-zero limit caps every file it writes at that many bytes;
// SIGXFSZ keeps its default action, so the program must ignore it itself.
struct Program {
  pid_t pid = -1;
  int out = -1;

  explicit Program(rlim_t limit = 0, const std::vector<std::string>& extra = {}) {
    std::vector<std::string> env = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"};
    env.insert(env.end(), extra.begin(), extra.end());
    for (char** e = environ; *e; e++)
      if (strncmp(*e, "SDL_", 4) != 0 && strncmp(*e, "HALDA3_", 7) != 0) env.push_back(*e);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(&e[0]);
    envp.push_back(nullptr);
    int fds[2];
    if (pipe(fds) != 0) return;
    pid = fork();
    if (pid == 0) {
      dup2(fds[1], 1);
      dup2(fds[1], 2);
      close(fds[0]);
      close(fds[1]);
      if (limit) {
        rlimit r{limit, limit};
        setrlimit(RLIMIT_FSIZE, &r);
      }
      execle(H3_BINARY, H3_BINARY, (char*)nullptr, envp.data());
      _exit(127);
    }
    close(fds[1]);
    out = fds[0];
  }

  // Waits for the end; the wait status and everything written to the pipe.
  int finish(std::string* output = nullptr) {
    std::string text;
    char buf[4096];
    for (ssize_t n; (n = read(out, buf, sizeof buf)) > 0;) text.append(buf, (size_t)n);
    close(out);
    if (!reaped) waitpid(pid, &status, 0);
    reaped = true;
    if (output) *output = text;
    return status;
  }
  bool running() {
    if (!reaped && waitpid(pid, &status, WNOHANG) == pid) reaped = true;
    return !reaped;
  }
  void kill9() {
    if (!reaped) kill(pid, SIGKILL);
  }

 private:
  bool reaped = false;
  int status = 0;
};

int ExitCode(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

// A map file as the compiler sees one: the code offset at byte 10, the code block after it.
std::string MapFile() {
  std::string m("H3MAP\0\0\0\0\0", 10);
  m += std::string("\x0e\0\0\0", 4);
  return m;
}

// A script of `count` functions of 25 lines each, named prefix0, prefix1, ...
std::string Functions(const std::string& prefix, int count, const std::string& global) {
  std::string s;
  for (int i = 0; i < count; i++) {
    std::string n = prefix + std::to_string(i), prev = prefix + std::to_string(i > 0 ? i - 1 : 0);
    s += "int " + n + "(int a, int b)\n{\n  int i, s;\n  string t;\n  s = 0;\n"
         "  for (i = 0; i < a; i++)\n  {\n    s += i * b + " + global + ";\n"
         "    if (s > 1000) s = s - 1000;\n    else s = s + 1;\n  }\n"
         "  while (s > 10)\n  {\n    s = s / 2;\n  }\n"
         "  t = \"value \" + str(s);\n  Log(t);\n"
         "  switch (s)\n  {\n    case 1: s = 2;\n    case 2: s = 3;\n    default: s = 4;\n  }\n"
         "  return s + " + prev + "(a, b);\n}\n";
  }
  return s;
}

std::string SmallSystem() { return "void autoexec() { Log(\"old code\"); }\n"; }
std::string BigSystem(int functions) {
  return "int g[10];\n" + Functions("f", functions, "g[i % 10]") + "void autoexec() { Log(\"new code\"); }\n";
}
std::string SmallMap() { return "void town_start() { Log(\"old map\"); }\n"; }
std::string BigMap(int functions) { return Functions("m", functions, "i % 10"); }

const rlim_t kLimit = 16384;

std::string Line(int n) { return "line " + std::to_string(n) + " of a log that grows past the limit"; }

TEST(FullDisk, CompiledFilesThatDoNotFitKeepTheirOldVersion) {
  ScratchDir dir;
  WriteFile("system.hc", SmallSystem());
  WriteFile("town.map", MapFile());
  WriteFile("town.hc", SmallMap());
  ASSERT_EQ(ExitCode(Program().finish()), 0);
  const std::string xhc = ReadFile("system.xhc"), map = ReadFile("town.map");
  ASSERT_GT(map.size(), MapFile().size());

  struct {
    const char* what;
    std::string system, town, message;
  } cases[] = {
      {"system code", BigSystem(60), SmallMap(), "HCCompiler::ExportSystemXHC - Could not open system.xhc for writing!"},
      {"map code", SmallSystem(), BigMap(60), "couldn't open map for writing"},
  };
  for (auto& c : cases) {
    WriteFile("system.hc", c.system);
    WriteFile("town.hc", c.town);
    std::string output;
    EXPECT_EQ(ExitCode(Program(kLimit).finish(&output)), 1) << c.what;
    EXPECT_NE(output.find(c.message), std::string::npos) << c.what << "\n" << output;
    EXPECT_EQ(ReadFile("system.xhc"), xhc) << c.what;
    EXPECT_EQ(ReadFile("town.map"), map) << c.what;
    EXPECT_FALSE(FileExists("system.xhc.tmp") || FileExists("town.map.tmp")) << c.what;
  }
  // With room again, the code kept runs as it is.
  WriteFile("halda.cfg", "releasemode 1\n");
  EXPECT_EQ(ExitCode(Program().finish()), 0);
  EXPECT_NE(ReadFile("h3.txt").find("old code\n"), std::string::npos);
}

TEST(FullDisk, TheLogAndTheScriptsWritesFailWithoutEndingTheGame) {
  ScratchDir dir;
  WriteFile("shot.png", "the previous picture");
  // The log and a save file outgrow the limit; a small file written after them still works,
  // and the screenshot of a noisy screen does not fit either.
  WriteFile("system.hc",
            "void autoexec()\n{\n  int i, f, x, y;\n"
            "  for (i = 0; i < 1000; i++) Log(\"line \" + str(i) + \" of a log that grows past the limit\");\n"
            "  f = FileOpen(\"save.dat\", FILE_WRITE);\n"
            "  for (i = 0; i < 2000; i++) FileWriteln(f, \"a save file line of forty characters ...\");\n"
            "  FileClose(f);\n"
            "  f = FileOpen(\"small.txt\", FILE_WRITE);\n  FileWriteln(f, \"ok\");\n  FileClose(f);\n"
            "  for (y = 0; y < 240; y += 2) for (x = 0; x < 320; x += 2)\n"
            "    RectFill(x, y, x + 1, y + 1, MakeColor(Random(0, 255), Random(0, 255), Random(0, 255)), screen);\n"
            "  ShowPage();\n  Log(\"end\");\n}\n");
  std::string output;
  EXPECT_EQ(ExitCode(Program(kLimit, {"HALDA3_SCREENSHOT=shot.png"}).finish(&output)), 0) << output;

  // The log holds whole lines: the first lines of the script in order, and perhaps a later
  // short one that still fitted. The others went to standard output.
  std::string log = ReadFile("h3.txt");
  EXPECT_LE(log.size(), kLimit);
  ASSERT_NE(log.find("\nline 0 of"), std::string::npos) << log;
  std::vector<std::string> lines;
  for (size_t at = log.find("line 0 of"); at < log.size();) {
    size_t end = log.find('\n', at);
    ASSERT_NE(end, std::string::npos) << "a cut line: " << log.substr(at);
    lines.push_back(log.substr(at, end - at));
    at = end + 1;
  }
  int next = 0;
  while (next < (int)lines.size() && lines[next] == Line(next)) next++;
  EXPECT_GT(next, 100);
  for (size_t i = next; i < lines.size(); i++) EXPECT_EQ(lines[i], "end");
  EXPECT_NE(output.find(Line(next) + "\n"), std::string::npos);
  EXPECT_NE(output.find(Line(999) + "\n"), std::string::npos);
  EXPECT_NE(output.find("writing to file handle 1 failed; the file is incomplete.\n"), std::string::npos) << output;
  EXPECT_TRUE(output.find("end\n") != std::string::npos || log.find("\nend\n") != std::string::npos);
  EXPECT_NE(output.find("Could not write the screenshot shot.png"), std::string::npos) << output;

  EXPECT_EQ(ReadFile("small.txt"), "ok\r\n");
  EXPECT_LE(ReadFile("save.dat").size(), kLimit);
  EXPECT_EQ(ReadFile("shot.png"), "the previous picture");
  EXPECT_FALSE(FileExists("shot.png.tmp"));
}

// Each point waits for its moment, then kills; a point whose moment never comes lets the
// run end by itself, which must leave the new files.
struct KillPoint {
  const char* what;
  double delay_fraction;  // of a whole run's time, when no file is waited for
  const char* appears;    // kill as soon as this file exists
  const char* changes;    // or as soon as this file's size is no longer the old one's
};

off_t SizeOf(const char* path) {
  struct stat st;
  return stat(path, &st) == 0 ? st.st_size : -1;
}

TEST(KilledRun, EveryCompiledFileIsTheOldOrTheNewVersionWhole) {
  ScratchDir dir;
  // About 100,000 lines: 60,000 of system code, 40,000 of map code.
  const std::string big_system = BigSystem(2400), big_map = BigMap(1600);
  WriteFile("system.hc", big_system);
  WriteFile("town.hc", big_map);
  WriteFile("town.map", MapFile());
  auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(ExitCode(Program().finish()), 0);
  const double whole = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  const std::string new_xhc = ReadFile("system.xhc"), new_map = ReadFile("town.map");

  WriteFile("system.hc", SmallSystem());
  WriteFile("town.hc", SmallMap());
  WriteFile("town.map", MapFile());
  ASSERT_EQ(ExitCode(Program().finish()), 0);
  const std::string old_xhc = ReadFile("system.xhc"), old_map = ReadFile("town.map");
  ASSERT_NE(old_xhc, new_xhc);
  ASSERT_NE(old_map, new_map);
  WriteFile("system.hc", big_system);
  WriteFile("town.hc", big_map);

  const KillPoint points[] = {
      {"at once", 0, nullptr, nullptr},
      {"a tenth in", 0.1, nullptr, nullptr},
      {"a third in", 0.33, nullptr, nullptr},
      {"half way", 0.5, nullptr, nullptr},
      {"two thirds in", 0.66, nullptr, nullptr},
      {"nine tenths in", 0.9, nullptr, nullptr},
      {"once the log has the compile statistics", 0, "h3.txt", nullptr},
      {"while system.xhc is written", 0, "system.xhc.tmp", nullptr},
      {"while town.map is written", 0, "town.map.tmp", nullptr},
      {"as system.xhc changes", 0, nullptr, "system.xhc"},
      {"as town.map changes", 0, nullptr, "town.map"},
  };
  int killed = 0;
  for (const KillPoint& p : points) {
    WriteFile("system.xhc", old_xhc);
    WriteFile("town.map", old_map);
    for (const char* stale : {"h3.txt", "system.xhc.tmp", "town.map.tmp"}) remove(stale);
    Program run;
    if (p.appears || p.changes) {
      off_t old_size = p.changes ? SizeOf(p.changes) : 0;
      auto waiting = [&] { return p.appears ? !FileExists(p.appears) : SizeOf(p.changes) == old_size; };
      while (waiting() && run.running()) std::this_thread::sleep_for(std::chrono::microseconds(20));
    } else {
      std::this_thread::sleep_for(std::chrono::duration<double>(whole * p.delay_fraction));
    }
    run.kill9();
    int status = run.finish();
    bool was_killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    killed += was_killed;
    std::string xhc = ReadFile("system.xhc"), map = ReadFile("town.map");
    EXPECT_TRUE(xhc == old_xhc || xhc == new_xhc) << p.what << ": system.xhc of " << xhc.size() << " bytes";
    EXPECT_TRUE(map == old_map || map == new_map) << p.what << ": town.map of " << map.size() << " bytes";
    if (!was_killed) {
      EXPECT_EQ(xhc, new_xhc) << p.what;
      EXPECT_EQ(map, new_map) << p.what;
    }
  }
  EXPECT_GE(killed, 1);
  // A run after the kills compiles everything again and leaves no temporary behind.
  ASSERT_EQ(ExitCode(Program().finish()), 0);
  EXPECT_EQ(ReadFile("system.xhc"), new_xhc);
  EXPECT_EQ(ReadFile("town.map"), new_map);
  EXPECT_FALSE(FileExists("system.xhc.tmp") || FileExists("town.map.tmp"));
}

}  // namespace
