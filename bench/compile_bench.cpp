// The HC compiler on a generated script of about 50,000 lines, beside luac5.4 -p on a Lua
// program of the same shape and size, both measured in this run; the ratio is printed last.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "compiler/HCCompiler.h"

namespace {

constexpr int kFunctions = 2000;  // 25 lines each

std::string HcFunction(int i) {
  std::string n = std::to_string(i), prev = std::to_string(i > 0 ? i - 1 : 0);
  return "int f" + n + "(int a, int b)\n{\n  int i, s;\n  string t;\n  s = 0;\n"
         "  for (i = 0; i < a; i++)\n  {\n    s += i * b + g[i % 10];\n"
         "    if (s > 1000) s = s - 1000;\n    else s = s + 1;\n  }\n"
         "  while (s > 10)\n  {\n    s = s / 2;\n  }\n"
         "  t = \"value \" + str(s);\n  Log(t);\n"
         "  switch (s)\n  {\n    case 1: s = 2;\n    case 2: s = 3;\n    default: s = 4;\n  }\n"
         "  return s + f" + prev + "(a, b);\n}\n";
}

std::string LuaFunction(int i) {
  std::string n = std::to_string(i), prev = std::to_string(i > 0 ? i - 1 : 0);
  return "function f" + n + "(a, b)\n  local i, s\n  local t\n  s = 0\n"
         "  for i = 0, a - 1 do\n    s = s + i * b + g[i % 10]\n"
         "    if s > 1000 then s = s - 1000\n    else s = s + 1\n    end\n  end\n"
         "  while s > 10 do\n    s = s // 2\n  end\n"
         "  t = \"value \" .. tostring(s)\n  print(t)\n"
         "  if s == 1 then\n    s = 2\n  elseif s == 2 then\n    s = 3\n  else\n    s = 4\n  end\n"
         "  return s + f" + prev + "(a, b)\nend\n\n";
}

int Lines(const std::string& s) { return (int)std::count(s.begin(), s.end(), '\n'); }

struct Workload {
  std::string dir;
  int hc_lines = 0, lua_lines = 0;
  double best_hc = 1e30, best_lua = 1e30;  // seconds per run
};

Workload& Work() {
  static Workload w = [] {
    Workload w;
    char tmpl[] = "/tmp/h3bench.compile.XXXXXX";
    w.dir = mkdtemp(tmpl);
    std::string hc = "int g[10];\nvoid autoexec() { Log(str(f0(3, 4))); }\n", lua = "g = {}\n";
    for (int i = 0; i < kFunctions; i++) {
      hc += HcFunction(i);
      lua += LuaFunction(i);
    }
    w.hc_lines = Lines(hc);
    w.lua_lines = Lines(lua);
    FILE* f = fopen((w.dir + "/system.hc").c_str(), "wb");
    fwrite(hc.data(), 1, hc.size(), f);
    fclose(f);
    f = fopen((w.dir + "/program.lua").c_str(), "wb");
    fwrite(lua.data(), 1, lua.size(), f);
    fclose(f);
    return w;
  }();
  return w;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void BM_HcCompile(benchmark::State& state) {
  Workload& w = Work();
  if (chdir(w.dir.c_str()) != 0) state.SkipWithError("no folder");
  for (auto _ : state) {
    auto t = std::chrono::steady_clock::now();
    h3::HCCompiler cc(true);
    if (!cc.CompileAll()) state.SkipWithError(cc.errmsg);
    w.best_hc = std::min(w.best_hc, Seconds(t));
  }
  state.SetItemsProcessed(state.iterations() * w.hc_lines);
}

void BM_LuacParse(benchmark::State& state) {
  Workload& w = Work();
  std::string cmd = "luac5.4 -p '" + w.dir + "/program.lua'";
  for (auto _ : state) {
    auto t = std::chrono::steady_clock::now();
    if (system(cmd.c_str()) != 0) state.SkipWithError("luac5.4 failed");
    w.best_lua = std::min(w.best_lua, Seconds(t));
  }
  state.SetItemsProcessed(state.iterations() * w.lua_lines);
}

BENCHMARK(BM_HcCompile)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LuacParse)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  Workload& w = Work();
  double hc = w.hc_lines / w.best_hc, lua = w.lua_lines / w.best_lua;
  printf("\nHC compile (preprocess, scan, code): %d lines, best %.1f ms, %.0f lines/s\n", w.hc_lines,
         w.best_hc * 1e3, hc);
  printf("luac5.4 -p (same shape):             %d lines, best %.1f ms, %.0f lines/s\n", w.lua_lines,
         w.best_lua * 1e3, lua);
  printf("ratio HC / luac lines per second: %.2f (target: at least 1)\n", hc / lua);
  std::string cleanup = "rm -rf '" + w.dir + "'";
  return system(cleanup.c_str()) == 0 ? 0 : 1;
}
