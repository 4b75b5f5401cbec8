// Writes the scripts the instrumented script compiler is trained on: the two generated shapes
// the compile benchmark measures, smaller. Usage: profile_scripts FOLDER (which must exist).
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "bench/compile_workload.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: profile_scripts FOLDER\n");
    return 2;
  }
  std::string dir = argv[1];
  std::string functions = dir + "/functions", includes = dir + "/includes";
  mkdir(functions.c_str(), 0755);
  mkdir(includes.c_str(), 0755);
  if (!h3bench::WriteSmallFunctions(functions + "/system.hc", "", 5000) ||
      !h3bench::WriteIncludes(includes, "", 20, h3bench::kPartLines)) {
    fprintf(stderr, "profile_scripts: cannot write the scripts in %s\n", dir.c_str());
    return 1;
  }
  return 0;
}
