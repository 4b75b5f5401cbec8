// HC against Lua 5.4: the same five programs in both languages, run in the same process run
// (Lua as the lua5.4 program), timed as CPU seconds; prints each time and the ratio HC/Lua.
// Each program has a Lua twin of the same shape (while against while, a global function
// against a global function) and, as a second reference, Lua's fastest idiom.
//
//   bench_interp [repeats]   best of `repeats` runs of each (default 3)
// Both sides run on one CPU, the idlest when the benchmark starts (the Lua programs inherit
// the affinity): moving between CPUs of a virtual machine changes times by half.
//   bench_interp --instructions   user-mode instruction counts of both sides instead (perf
//                                 stat), which repeat exactly where times do not; each side's
//                                 start-up, measured with an empty bench(), is subtracted
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "compiler/HCCompiler.h"
#include "core/log.h"
#include "game/startup.h"
#include "runtime/HCCore.h"

using namespace h3;

namespace {

struct Program {
  const char* name;
  const char* hc;        // system.hc: bench() does the work and logs its result
  const char* lua;       // same shape; prints its result, then the seconds
  const char* lua_fast;  // Lua's fastest idiom
};

const Program kPrograms[] = {
    {"loop 30M (% and +=)",
     "int result;\n"
     "void bench() { int i; int s; while (i < 30000000) { s += i % 7; i++; } result = s; }\n",
     "local function bench() local i, s = 0, 0 while i < 30000000 do s = s + i % 7; i = i + 1 end return s end\n",
     "local function bench() local s = 0 for i = 0, 29999999 do s = s + i % 7 end return s end\n"},
    {"fib(30)",
     "int result;\n"
     "int fib(int n) { if (n < 2) return n; return fib(n - 1) + fib(n - 2); }\n"
     "void bench() { result = fib(30); }\n",
     "function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end\n"
     "local function bench() return fib(30) end\n",
     "local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end\n"
     "local function bench() return fib(30) end\n"},
    {"10M calls add(a, b)",
     "int result;\n"
     "int add(int a, int b) { return a + b; }\n"
     "void bench() { int i; int s; while (i < 10000000) { s = add(s, i); i++; } result = s; }\n",
     "function add(a, b) return a + b end\n"
     "local function bench() local i, s = 0, 0 while i < 10000000 do s = add(s, i); i = i + 1 end return s end\n",
     "local function add(a, b) return a + b end\n"
     "local function bench() local s = 0 for i = 0, 9999999 do s = add(s, i) end return s end\n"},
    {"array 1M fill+sum x10",
     "int arr[1000000];\nint result;\n"
     "void bench() { int r; int i; int s;\n"
     "  while (r < 10) { i = 0; while (i < 1000000) { arr[i] = i; i++; }\n"
     "    i = 0; while (i < 1000000) { s += arr[i]; i++; } r++; }\n"
     "  result = s; }\n",
     "arr = {}\n"
     "local function bench() local r, s = 0, 0 while r < 10 do local i = 0 while i < 1000000 do arr[i] = i; i = i + 1 end\n"
     "  i = 0 while i < 1000000 do s = s + arr[i]; i = i + 1 end r = r + 1 end return s end\n",
     "local arr = {}\n"
     "local function bench() local s = 0 for r = 1, 10 do for i = 1, 1000000 do arr[i] = i end\n"
     "  for i = 1, 1000000 do s = s + arr[i] end end return s end\n"},
    {"concat 200k chars",
     "string s;\nint result;\n"
     "void bench() { int i; while (i < 200000) { s = s + \"x\"; i++; } result = len(s); }\n",
     "local function bench() local s, i = '', 0 while i < 200000 do s = s .. 'x'; i = i + 1 end return #s end\n",
     "local function bench() local t = {} for i = 1, 200000 do t[i] = 'x' end return #table.concat(t) end\n"},
};

double CpuSeconds() { return (double)clock() / CLOCKS_PER_SEC; }

// Compiles and runs bench() once; returns the CPU seconds of the run.
double RunHC(const Program& p, int* result) {
  FILE* f = fopen("system.hc", "w");
  fputs(p.hc, f);
  fclose(f);
  HCCompiler compiler(true);
  if (!compiler.CompileAll()) {
    fprintf(stderr, "%s: %s\n", p.name, compiler.errmsg);
    exit(1);
  }
  compiler.ExportSystemXHC();
  HCCore core;
  hc = &core;
  double t0 = CpuSeconds();
  core.ExecuteFunctionString("bench");
  double t = CpuSeconds() - t0;
  *result = core.GetInt("result");
  hc = nullptr;
  return t;
}

void WriteLua(const char* source) {
  FILE* f = fopen("bench.lua", "w");
  fprintf(f, "%slocal t0 = os.clock()\nlocal r = bench()\nlocal t = os.clock() - t0\nprint(r, t)\n", source);
  fclose(f);
}

// Runs the Lua program; it prints the result and the CPU seconds of bench().
double RunLua(const char* source, long long* result) {
  WriteLua(source);
  FILE* p = popen("lua5.4 bench.lua", "r");
  double t = -1;
  if (!p || fscanf(p, "%lld %lf", result, &t) != 2) t = -1;
  if (p) pclose(p);
  return t;
}

const Program kEmpty = {"empty", "int result;\nvoid bench() { }\n", "local function bench() return 0 end\n",
                        "local function bench() return 0 end\n"};
constexpr int kNumPrograms = (int)(sizeof kPrograms / sizeof kPrograms[0]);

// User-mode instructions of a command under perf stat; -1 when perf cannot count them.
long long CountInstructions(const std::string& command) {
  std::string line = "perf stat -x, -e instructions:u -- " + command + " 2>&1 >/dev/null";
  FILE* p = popen(line.c_str(), "r");
  if (!p) return -1;
  long long count = -1;
  char buf[512];
  while (fgets(buf, sizeof buf, p))
    if (strstr(buf, "instructions")) count = atoll(buf);
  pclose(p);
  return count > 0 ? count : -1;
}

int CountAll() {
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return 1;
  self[n] = 0;
  auto hc_count = [&](int i) { return CountInstructions(std::string(self) + " --hc " + std::to_string(i)); };
  auto lua_count = [&](const char* source) {
    WriteLua(source);
    return CountInstructions("lua5.4 bench.lua");
  };
  const long long hc_base = hc_count(-1), lua_base = lua_count(kEmpty.lua);
  if (hc_base < 0 || lua_base < 0) {
    printf("perf stat cannot count instructions here\n");
    return 1;
  }
  printf("%-24s %12s %12s %8s %12s %8s\n", "program (M instructions)", "HC", "Lua", "HC/Lua", "Lua fast", "HC/fast");
  for (int i = 0; i < kNumPrograms; i++) {
    const double hc_m = (hc_count(i) - hc_base) / 1e6;
    const double lua_m = (lua_count(kPrograms[i].lua) - lua_base) / 1e6;
    const double fast_m = (lua_count(kPrograms[i].lua_fast) - lua_base) / 1e6;
    printf("%-24s %12.1f %12.1f %8.2f %12.1f %8.2f\n", kPrograms[i].name, hc_m, lua_m, hc_m / lua_m, fast_m,
           hc_m / fast_m);
    fflush(stdout);
  }
  return 0;
}

}  // namespace

// --hc N: runs only the HC side of program N once (-1: the empty one), for profilers and
// instruction counts.
static int RunOne(int n) {
  if (n < -1 || n >= kNumPrograms) return 2;
  const Program& p = n < 0 ? kEmpty : kPrograms[n];
  err_SetHandler(err_ThrowHandler);
  char tmpl[] = "/tmp/h3bench.XXXXXX";
  if (!mkdtemp(tmpl) || chdir(tmpl) != 0) return 1;
  int result = 0;
  double t = RunHC(p, &result);
  printf("%s: %d in %.3f s\n", p.name, result, t);
  return system(("rm -rf " + std::string(tmpl)).c_str()) != 0;
}

// The idle time of each CPU so far (/proc/stat, in clock ticks); empty when unreadable.
static std::vector<long long> IdleTicks() {
  std::vector<long long> idle;
  FILE* f = fopen("/proc/stat", "r");
  if (!f) return idle;
  char line[512];
  while (fgets(line, sizeof line, f)) {
    int cpu;
    long long user, nice, system, idle_ticks, iowait;
    if (sscanf(line, "cpu%d %lld %lld %lld %lld %lld", &cpu, &user, &nice, &system, &idle_ticks, &iowait) == 6) {
      if (cpu >= (int)idle.size()) idle.resize(cpu + 1, -1);
      idle[cpu] = idle_ticks + iowait;
    }
  }
  fclose(f);
  return idle;
}

// Keeps this process and its children on the CPU that was idlest over a moment (the one it
// runs on when that cannot be told): both sides then run on the same CPU, away from what
// else keeps the machine busy.
static void StayOnAnIdleCpu() {
  int best = sched_getcpu();
  std::vector<long long> before = IdleTicks();
  usleep(300 * 1000);
  std::vector<long long> after = IdleTicks();
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0 && after.size() == before.size()) {
    long long most = -1;
    for (int cpu = 0; cpu < (int)after.size(); cpu++) {
      if (!CPU_ISSET(cpu, &allowed) || before[cpu] < 0) continue;
      if (after[cpu] - before[cpu] > most) {
        most = after[cpu] - before[cpu];
        best = cpu;
      }
    }
  }
  if (best < 0) return;
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(best, &set);
  sched_setaffinity(0, sizeof set, &set);
}

int main(int argc, char** argv) {
  if (argc > 2 && strcmp(argv[1], "--hc") == 0) return RunOne(atoi(argv[2]));
  StayOnAnIdleCpu();
  const bool count = argc > 1 && strcmp(argv[1], "--instructions") == 0;
  int repeats = argc > 1 && !count ? atoi(argv[1]) : 3;
  if (repeats < 1) repeats = 1;
  err_SetHandler(err_ThrowHandler);
  char tmpl[] = "/tmp/h3bench.XXXXXX";
  if (!mkdtemp(tmpl) || chdir(tmpl) != 0) return 1;
  if (count) {
    int status = CountAll();
    if (system(("rm -rf " + std::string(tmpl)).c_str()) != 0) return 1;
    return status;
  }

  printf("%-24s %10s %10s %8s %12s %8s\n", "program", "HC s", "Lua s", "HC/Lua", "Lua fast s", "HC/fast");
  for (const Program& p : kPrograms) {
    double hc_best = 1e9, lua_best = 1e9, fast_best = 1e9;
    int hc_result = 0;
    long long lua_result = 0, fast_result = 0;
    for (int i = 0; i < repeats; i++) {
      hc_best = std::min(hc_best, RunHC(p, &hc_result));
      lua_best = std::min(lua_best, RunLua(p.lua, &lua_result));
      fast_best = std::min(fast_best, RunLua(p.lua_fast, &fast_result));
    }
    if (lua_best < 0) {
      printf("%-24s %10.3f  (lua5.4 did not run)\n", p.name, hc_best);
      continue;
    }
    printf("%-24s %10.3f %10.3f %8.2f %12.3f %8.2f\n", p.name, hc_best, lua_best, hc_best / lua_best, fast_best,
           hc_best / fast_best);
    fflush(stdout);
  }
  if (system(("rm -rf " + std::string(tmpl)).c_str()) != 0) return 1;
  return 0;
}
