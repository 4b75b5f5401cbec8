// hccheck against luac5.4 -p on two generated programs of the same shape, both as whole
// processes in alternating pairs: CPU time (start-up subtracted) and peak memory, as ratios.
//
//   compile_bench [--runs N] [--hccheck PATH] [--keep DIR]
//
// A child's peak memory cannot be below this process's own (the kernel carries it over at
// exec), so this program links nothing but the C++ library and stays small. Both sides run
// on one CPU, the idlest when the benchmark starts (the children inherit the affinity):
// moving between the CPUs of a shared virtual machine changes times more than the compilers do.
#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/compile_workload.h"

extern char** environ;

namespace {

struct Run {
  double cpu = 0;    // user + system seconds
  long peak_kb = 0;  // largest resident set
};

// Runs argv with its output thrown away; false when it cannot start or fails.
bool Measure(const std::vector<std::string>& args, Run& run) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  int failed = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  if (failed) return false;
  int status = 0;
  struct rusage use;
  if (wait4(pid, &status, 0, &use) != pid) return false;
  run.cpu = use.ru_utime.tv_sec + use.ru_utime.tv_usec * 1e-6 + use.ru_stime.tv_sec + use.ru_stime.tv_usec * 1e-6;
  run.peak_kb = use.ru_maxrss;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Side {
  std::vector<double> cpu, peak_mb;
};

// Runs a and b in turn, one warm-up each, then `runs` counted pairs.
bool Pairs(const std::vector<std::string>& a, const std::vector<std::string>& b, int runs, Side& sa, Side& sb) {
  Run r;
  if (!Measure(a, r) || !Measure(b, r)) return false;
  for (int i = 0; i < runs; i++) {
    if (!Measure(a, r)) return false;
    sa.cpu.push_back(r.cpu);
    sa.peak_mb.push_back(r.peak_kb / 1024.0);
    if (!Measure(b, r)) return false;
    sb.cpu.push_back(r.cpu);
    sb.peak_mb.push_back(r.peak_kb / 1024.0);
  }
  return true;
}

int CountLines(const std::string& path) {
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return 0;
  int n = 0;
  for (int c; (c = getc(f)) != EOF;) n += c == '\n';
  fclose(f);
  return n;
}

std::string Hccheck(const char* given) {
  if (given) return given;
  // Beside this program in the build tree: bench/compile_bench, tools/hccheck.
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return "hccheck";
  self[n] = 0;
  std::string dir(self);
  dir.resize(dir.rfind('/'));
  return dir.substr(0, dir.rfind('/')) + "/tools/hccheck";
}

const char kLuac[] = "/usr/bin/luac5.4";

// The idle ticks of every CPU so far, from /proc/stat; empty when it cannot be read.
std::vector<long long> IdleTicks() {
  std::vector<long long> idle;
  FILE* f = fopen("/proc/stat", "r");
  if (!f) return idle;
  char line[512];
  while (fgets(line, sizeof line, f)) {
    int cpu;
    long long user, nice, sys, idle_ticks, iowait;
    // "cpu" alone is the sum of them all, whose first figure %d would take for a number.
    if (strncmp(line, "cpu", 3) != 0 || line[3] < '0' || line[3] > '9') continue;
    if (sscanf(line, "cpu%d %lld %lld %lld %lld %lld", &cpu, &user, &nice, &sys, &idle_ticks, &iowait) != 6) continue;
    if (cpu >= (int)idle.size()) idle.resize((size_t)cpu + 1, -1);
    idle[(size_t)cpu] = idle_ticks + iowait;
  }
  fclose(f);
  return idle;
}

// Pins this process, and so every child, to the CPU that idled most over a short while.
void PinToIdleCpu() {
  std::vector<long long> before = IdleTicks();
  usleep(300 * 1000);
  std::vector<long long> after = IdleTicks();
  cpu_set_t allowed;
  if (after.size() != before.size() || sched_getaffinity(0, sizeof allowed, &allowed) != 0) return;
  int best = -1;
  long long most = -1;
  for (size_t cpu = 0; cpu < after.size(); cpu++) {
    if (!CPU_ISSET(cpu, &allowed) || before[cpu] < 0 || after[cpu] - before[cpu] <= most) continue;
    most = after[cpu] - before[cpu];
    best = (int)cpu;
  }
  if (best < 0) return;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(best, &one);
  sched_setaffinity(0, sizeof one, &one);
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 7;
  const char* hccheck_arg = nullptr;
  const char* keep = nullptr;
  for (int i = 1; i < argc; i++) {
    if (!strcmp(argv[i], "--runs") && i + 1 < argc)
      runs = std::max(1, atoi(argv[++i]));
    else if (!strcmp(argv[i], "--hccheck") && i + 1 < argc)
      hccheck_arg = argv[++i];
    else if (!strcmp(argv[i], "--keep") && i + 1 < argc)
      keep = argv[++i];
    else {
      fprintf(stderr, "usage: compile_bench [--runs N] [--hccheck PATH] [--keep DIR]\n");
      return 2;
    }
  }
  std::string hccheck = Hccheck(hccheck_arg);
  if (access(hccheck.c_str(), X_OK) != 0 || access(kLuac, X_OK) != 0) {
    fprintf(stderr, "compile_bench: needs %s and %s\n", hccheck.c_str(), kLuac);
    return 2;
  }
  std::string dir;
  if (keep) {
    dir = keep;
    mkdir(keep, 0755);
  } else {
    char tmpl[] = "/tmp/h3bench.compile.XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    dir = tmpl;
  }
  for (const char* sub : {"/functions", "/includes", "/empty"}) mkdir((dir + sub).c_str(), 0755);
  bool ok = h3bench::WriteSmallFunctions(dir + "/functions/system.hc", dir + "/functions.lua", h3bench::kSmallFunctions) &&
            h3bench::WriteIncludes(dir + "/includes", dir + "/includes.lua", h3bench::kParts, h3bench::kPartLines) &&
            h3bench::WriteText(dir + "/empty/system.hc", "") && h3bench::WriteText(dir + "/empty.lua", "");
  if (!ok) {
    fprintf(stderr, "compile_bench: cannot write the programs into %s\n", dir.c_str());
    return 1;
  }

  PinToIdleCpu();
  Side hc0, lua0;
  if (!Pairs({hccheck, dir + "/empty"}, {kLuac, "-p", dir + "/empty.lua"}, runs, hc0, lua0)) {
    fprintf(stderr, "compile_bench: the empty programs did not run\n");
    return 1;
  }
  double hc_start = Median(hc0.cpu), lua_start = Median(lua0.cpu);
  printf("%d pairs per program, CPU seconds (user + system) and peak resident memory, medians\n", runs);
  printf("empty programs: hccheck %.4f s %.1f MB, luac5.4 -p %.4f s %.1f MB (start-up, subtracted from the times)\n\n",
         hc_start, Median(hc0.peak_mb), lua_start, Median(lua0.peak_mb));

  int status = 0;
  const struct {
    const char* name;
    const char* what;
    const char* hc_lines_of;
  } shapes[] = {
      {"functions", "50,000 one-line functions of six statements", "/functions/system.hc"},
      {"includes", "system.hc including 200 files of 500 lines", ""},
  };
  for (const auto& s : shapes) {
    Side hc, lua;
    std::string lua_file = dir + "/" + s.name + ".lua";
    if (!Pairs({hccheck, dir + "/" + s.name}, {kLuac, "-p", lua_file}, runs, hc, lua)) {
      fprintf(stderr, "compile_bench: hccheck or luac5.4 failed on %s\n", s.name);
      status = 1;
      continue;
    }
    int hc_lines = *s.hc_lines_of ? CountLines(dir + s.hc_lines_of) : 0;
    if (!hc_lines) {
      hc_lines = CountLines(dir + "/includes/system.hc");
      for (int k = 0; k < h3bench::kParts; k++) hc_lines += CountLines(dir + "/includes/part" + std::to_string(k) + ".hc");
    }
    std::vector<double> ratios;
    for (size_t i = 0; i < hc.cpu.size(); i++)
      ratios.push_back((hc.cpu[i] - hc_start) / std::max(1e-6, lua.cpu[i] - lua_start));
    double hc_cpu = Median(hc.cpu) - hc_start, lua_cpu = Median(lua.cpu) - lua_start;
    double time_ratio = Median(ratios), memory_ratio = Median(hc.peak_mb) / Median(lua.peak_mb);
    printf("%s: %s\n", s.name, s.what);
    printf("  hccheck     %.4f s  %6.1f MB  %d lines, %.0f lines/s\n", hc_cpu, Median(hc.peak_mb), hc_lines,
           hc_lines / std::max(1e-6, hc_cpu));
    printf("  luac5.4 -p  %.4f s  %6.1f MB  %d lines, %.0f lines/s\n", lua_cpu, Median(lua.peak_mb),
           CountLines(lua_file), CountLines(lua_file) / std::max(1e-6, lua_cpu));
    printf("  time ratio %.2f (target: at most 0.50), memory ratio %.2f (target: at most 1.00)\n\n", time_ratio,
           memory_ratio);
  }
  if (!keep && system(("rm -rf '" + dir + "'").c_str()) != 0) status = 1;
  return status;
}
