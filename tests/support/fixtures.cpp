// Scratch directories, file helpers and a runner for the real program.
#include "support/fixtures.h"

#include "core/log.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace h3test {

// The working directory belongs to the whole process, so nested instances must end in reverse
// order for each to return to the right place.
ScratchDir::ScratchDir() {
  char cwd[4096];
  old_ = getcwd(cwd, sizeof cwd) ? cwd : ".";
  char tmpl[] = "/tmp/h3test.XXXXXX";
  path_ = mkdtemp(tmpl);
  if (chdir(path_.c_str()) != 0) ADD_FAILURE() << "chdir " << path_;
}

ScratchDir::~ScratchDir() {
  // Leaves before deleting; if the old directory can't be entered, the scratch one stays on disk.
  if (chdir(old_.c_str()) != 0) return;
  std::string cmd = "rm -rf '" + path_ + "'";
  if (system(cmd.c_str()) != 0) return;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary);
  f << bytes;
}

// A file that can't be opened reads as an empty string, the same as an empty file.
std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

bool FileExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

static void PutD(std::string& out, int v) {
  // Low byte first: 5 becomes 05 00 00 00.
  for (int i = 0; i < 4; i++) out += (char)((unsigned)v >> (8 * i));
}

// Appends one 101-byte record: five 4-byte numbers, one byte and an 80-byte name padded with
// zeros.
static void PutFunction(std::string& out, const char* name, int codeofs) {
  PutD(out, 0);  // numargs
  PutD(out, 0);  // numlocals
  PutD(out, 5);  // void
  PutD(out, codeofs);
  // One past codeofs, as each body here is a single byte of code.
  PutD(out, codeofs + 1);
  out += (char)0;  // core
  std::string field(80, '\0');
  field.replace(0, strlen(name), name);
  out += field;
}

void WriteEmptyGame() {
  WriteFile("system.hc", "void autoexec() {}\n");
  // The explicit length keeps the closing zero byte, which a plain C string would lose.
  std::string xhc("HALDA30\0", 8);
  PutD(xhc, 1);  // version
  PutD(xhc, 0);  // ints
  PutD(xhc, 0);  // strings
  PutD(xhc, 2);  // functions: autoexec, then the global initializers
  PutFunction(xhc, "autoexec", 1);
  PutFunction(xhc, "syshc_global_initializers", 0);
  PutD(xhc, 2);  // code: opRETURN opRETURN
  xhc += (char)1;
  xhc += (char)1;
  WriteFile("system.xhc", xhc);
}

RunResult RunGame(const std::string& dir, const std::string& args, const std::string& env) {
  std::string out = dir + "/.stdout", errf = dir + "/.stderr";
  // args and env stay unquoted so that the shell splits them into words; an env entry can override
  // the dummy drivers set before it.
  std::string cmd = "cd '" + dir + "' && env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + env + " '" +
                    H3_BINARY + "' " + args + " >'" + out + "' 2>'" + errf + "'";
  int raw = system(cmd.c_str());
  RunResult r;
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = ReadFile(out);
  r.error = ReadFile(errf);
  r.log = ReadFile(dir + "/h3.txt");
  remove(out.c_str());
  remove(errf.c_str());
  return r;
}

std::string FatalMessage(const std::function<void()>& body) {
  try {
    // Exceptions of other types pass through to the caller.
    body();
  } catch (const h3::FatalError& e) {
    return e.what();
  }
  return "(no error)";
}

}  // namespace h3test
