// hccheck: compiles a game folder's system.hc and map scripts as start-up does, without
// writing anything, and prints every problem as "file(line): message" for editors.
//
//   hccheck [game folder]      exit status 0 when everything compiles, 1 otherwise
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "compiler/HCCompiler.h"
#include "core/config.h"
#include "core/log.h"
#include "core/text.h"
#include "files/vfile.h"

using namespace h3;

namespace {

// Compiler messages put their location first in a few spellings ("f(3): ", "f(3) : ",
// "f(3) "); some carry none. All come out as "file(line): message".
std::string Diagnostic(const char* message, const char* file, int line) {
  const char* open = strchr(message, '(');
  if (open && open > message) {
    const char* p = open + 1;
    while (*p >= '0' && *p <= '9') p++;
    if (p > open + 1 && *p == ')') {
      const char* rest = p + 1;
      while (*rest == ' ' || *rest == ':') rest++;
      return std::string(message, (size_t)(p + 1 - message)) + ": " + rest;
    }
  }
  return std::string(file) + "(" + std::to_string(line) + "): " + message;
}

void Report(const HCCompiler& cc, const char* top_file) {
  printf("%s\n", Diagnostic(cc.errmsg, cc.errfile[0] ? cc.errfile : top_file, cc.errline).c_str());
}

void Warnings(const HCCompiler& cc) {
  for (const std::string& w : cc.warnings) printf("%s\n", Diagnostic(w.c_str(), "", 0).c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2 || (argc == 2 && (!strcmp(argv[1], "-h") || !strcmp(argv[1], "--help")))) {
    fprintf(stderr, "usage: hccheck [game folder]\n");
    return 2;
  }
  if (argc == 2 && chdir(argv[1]) != 0) {
    fprintf(stderr, "hccheck: cannot enter %s\n", argv[1]);
    return 2;
  }
  // Sources may live in the packfiles the game mounts.
  cfg_Init("halda.cfg");
  for (const char* key : {"mount1", "mount2", "mount3"})
    if (cfg_KeyPresent(key)) MountVFile(cfg_GetKeyValue(key));

  HCCompiler cc(true);
  if (!cc.CompileAll()) {
    Warnings(cc);
    Report(cc, "system.hc");
    return 1;
  }
  Warnings(cc);
  int failed = 0, maps = 0;
  // Every map is checked, not only up to the first failure as at start-up: each compiles
  // on its own against the system code.
  for (const string& file : listFilePattern("*.map")) {
    std::string name = stripext(file.c_str());
    std::string script = name + ".hc";
    if (!Exist(script.c_str())) continue;
    maps++;
    bool ok = cc.CheckMap(name.c_str());
    Warnings(cc);
    if (!ok) {
      Report(cc, script.c_str());
      failed++;
    }
  }
  if (failed) return 1;
  printf("hccheck: system.hc and %d map script%s compiled\n", maps, maps == 1 ? "" : "s");
  return 0;
}
