// HC against Lua 5.4 and LuaJIT's interpreter (luajit -joff): the same five programs in each
// language, run in the same benchmark run, timed as CPU seconds of bench(); prints each time,
// the ratios HC/Lua and HC/LuaJIT and the target of each.
// Each program has a Lua twin of the same shape (while against while, a global function
// against a global function), which the ratios compare with, and, as a second reference,
// Lua's fastest idiom, run by both Lua programs.
//
//   bench_interp [repeats]   best of `repeats` runs of each (default 3)
// Every side runs on one CPU, the idlest when the benchmark starts (the Lua programs inherit
// the affinity): moving between CPUs of a virtual machine changes times by half.
//   bench_interp --instructions   user-mode instruction counts of every side instead (perf
//                                 stat, or callgrind where the machine has no counters), which
//                                 repeat exactly where times do not; each side's start-up,
//                                 measured with an empty bench(), is subtracted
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
  // The largest ratios HC/Lua and HC/LuaJIT aimed at (same shape).
  double lua_target, jit_target;
};

const Program kPrograms[] = {
    {"loop 30M (% and +=)",
     "int result;\n"
     "void bench() { int i; int s; while (i < 30000000) { s += i % 7; i++; } result = s; }\n",
     "local function bench() local i, s = 0, 0 while i < 30000000 do s = s + i % 7; i = i + 1 end return s end\n",
     "local function bench() local s = 0 for i = 0, 29999999 do s = s + i % 7 end return s end\n", 0.7, 1.0},
    {"fib(30)",
     "int result;\n"
     "int fib(int n) { if (n < 2) return n; return fib(n - 1) + fib(n - 2); }\n"
     "void bench() { result = fib(30); }\n",
     "function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end\n"
     "local function bench() return fib(30) end\n",
     "local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end\n"
     "local function bench() return fib(30) end\n", 0.7, 1.0},
    {"10M calls add(a, b)",
     "int result;\n"
     "int add(int a, int b) { return a + b; }\n"
     "void bench() { int i; int s; while (i < 10000000) { s = add(s, i); i++; } result = s; }\n",
     "function add(a, b) return a + b end\n"
     "local function bench() local i, s = 0, 0 while i < 10000000 do s = add(s, i); i = i + 1 end return s end\n",
     "local function add(a, b) return a + b end\n"
     "local function bench() local s = 0 for i = 0, 9999999 do s = add(s, i) end return s end\n", 0.7, 1.0},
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
     "  for i = 1, 1000000 do s = s + arr[i] end end return s end\n", 0.7, 1.0},
    // Linear in HC, where the text grows in place; quadratic in both Lua programs.
    {"concat 200k str(i % 10)",
     "string s;\nint result;\n"
     "void bench() { int i; while (i < 200000) { s = s + str(i % 10); i++; } result = len(s); }\n",
     "local function bench() local s, i = '', 0 while i < 200000 do s = s .. tostring(i % 10); i = i + 1 end return #s end\n",
     "local function bench() local t = {} for i = 1, 200000 do t[i] = tostring(i % 10) end return #table.concat(t) end\n",
     0.1, 0.1},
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

// The two Lua programs: Lua 5.4 and LuaJIT with its compiler off.
const char* const kLua = "lua5.4";
const char* const kLuaJIT = "luajit -joff";

// Runs the Lua program under lua (kLua or kLuaJIT); it prints the result and the CPU seconds
// of bench().
double RunLua(const char* lua, const char* source, long long* result) {
  WriteLua(source);
  FILE* p = popen((std::string(lua) + " bench.lua 2>/dev/null").c_str(), "r");
  double t = -1;
  if (!p || fscanf(p, "%lld %lf", result, &t) != 2) t = -1;
  if (p) pclose(p);
  return t;
}

const Program kEmpty = {"empty", "int result;\nvoid bench() { }\n", "local function bench() return 0 end\n",
                        "local function bench() return 0 end\n", 0, 0};
constexpr int kNumPrograms = (int)(sizeof kPrograms / sizeof kPrograms[0]);

// The number on the first output line of a command that contains key; -1 when none does.
long long CountFromOutput(const std::string& line, const char* key) {
  FILE* p = popen(line.c_str(), "r");
  if (!p) return -1;
  long long count = -1;
  char buf[512];
  while (fgets(buf, sizeof buf, p)) {
    const char* at = strstr(buf, key);
    if (!at || count >= 0) continue;
    // perf: "123,,instructions:u,..." ("<not supported>,..." without counters); callgrind:
    // "==1== Collected : 123"
    const char* digits = at[0] == 'C' ? strchr(at, ':') + 1 : buf;
    while (*digits == ' ') digits++;
    if (*digits >= '0' && *digits <= '9') count = atoll(digits);
  }
  pclose(p);
  return count > 0 ? count : -1;
}

// User-mode instructions of a command: perf stat where the machine counts them, else
// callgrind (a virtual machine often has no counters); -1 when neither can.
long long CountInstructions(const std::string& command) {
  static int tool = -1;  // 0 perf, 1 callgrind
  if (tool < 0) {
    long long perf = CountFromOutput("perf stat -x, -e instructions:u -- true 2>&1", "instructions");
    tool = perf > 0 ? 0 : 1;
  }
  if (tool == 0) return CountFromOutput("perf stat -x, -e instructions:u -- " + command + " 2>&1 >/dev/null", "instructions");
  return CountFromOutput("valgrind --tool=callgrind --callgrind-out-file=/dev/null " + command + " 2>&1 >/dev/null",
                         "Collected");
}

// A ratio with its target: "0.52 (<=0.70)", marked when it misses.
std::string Ratio(double ratio, double target) {
  char buf[64];
  snprintf(buf, sizeof buf, "%5.2f (<=%.2f)%s", ratio, target, ratio > target ? " MISS" : "");
  return buf;
}

void PrintHeader(const char* unit) {
  printf("%-26s %9s %9s %-19s %9s %-19s %9s %9s\n", unit, "HC", "Lua", "HC/Lua", "LuaJIT", "HC/LuaJIT", "Lua fast",
         "JIT fast");
}

void PrintRow(const Program& p, double hc_v, double lua_v, double jit_v, double lua_fast, double jit_fast) {
  printf("%-26s %9.3f %9.3f %-19s %9.3f %-19s %9.3f %9.3f\n", p.name, hc_v, lua_v,
         Ratio(hc_v / lua_v, p.lua_target).c_str(), jit_v, Ratio(hc_v / jit_v, p.jit_target).c_str(), lua_fast,
         jit_fast);
  fflush(stdout);
}

int CountAll() {
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return 1;
  self[n] = 0;
  auto hc_count = [&](int i) { return CountInstructions(std::string(self) + " --hc " + std::to_string(i)); };
  auto lua_count = [&](const char* lua, const char* source) {
    WriteLua(source);
    return CountInstructions(std::string(lua) + " bench.lua");
  };
  const long long hc_base = hc_count(-1), lua_base = lua_count(kLua, kEmpty.lua),
                  jit_base = lua_count(kLuaJIT, kEmpty.lua);
  if (hc_base < 0 || lua_base < 0 || jit_base < 0) {
    printf("neither perf stat nor callgrind counts instructions here (or lua5.4 or luajit is missing)\n");
    return 1;
  }
  PrintHeader("program (G instructions)");
  for (int i = 0; i < kNumPrograms; i++) {
    const Program& p = kPrograms[i];
    auto g = [](long long count, long long base) { return (count - base) / 1e9; };
    PrintRow(p, g(hc_count(i), hc_base), g(lua_count(kLua, p.lua), lua_base), g(lua_count(kLuaJIT, p.lua), jit_base),
             g(lua_count(kLua, p.lua_fast), lua_base), g(lua_count(kLuaJIT, p.lua_fast), jit_base));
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

  PrintHeader("program (CPU seconds)");
  for (const Program& p : kPrograms) {
    double hc_best = 1e9;
    double best[4] = {1e9, 1e9, 1e9, 1e9};  // Lua, LuaJIT, each same shape then fast
    int hc_result = 0;
    for (int i = 0; i < repeats; i++) {
      hc_best = std::min(hc_best, RunHC(p, &hc_result));
      long long lua_result = 0;
      const char* const sources[4] = {p.lua, p.lua, p.lua_fast, p.lua_fast};
      const char* const luas[4] = {kLua, kLuaJIT, kLua, kLuaJIT};
      for (int k = 0; k < 4; k++) {
        double t = RunLua(luas[k], sources[k], &lua_result);
        best[k] = t < 0 ? -1 : std::min(best[k], t);
      }
    }
    if (best[0] < 0 || best[1] < 0) {
      printf("%-26s %9.3f  (lua5.4 or luajit did not run)\n", p.name, hc_best);
      continue;
    }
    PrintRow(p, hc_best, best[0], best[1], best[2], best[3]);
  }
  if (system(("rm -rf " + std::string(tmpl)).c_str()) != 0) return 1;
  return 0;
}
