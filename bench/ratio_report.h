// The main the drawing, map and entity benchmarks share: every benchmark as the median of
// repeated runs, then a table of ours against its reference, each ratio held to its target.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace h3bench {

// Ours against its reference; target 0 means no target, the ratio is for information.
struct Ratio {
  const char* ours;
  const char* reference;
  double target;
  const char* ours_label = nullptr;  // what the table prints in place of the name, if set
  const char* reference_label = nullptr;
  const char* unit = "";  // written after each time, for tables whose times differ in unit
};

// How a benchmark's table is laid out; each keeps the columns it has always printed.
struct Columns {
  int ours, reference;  // widths of the two name columns
  bool depth;           // each ratio at 16 and 32 bpp, in a bpp column, the names taking "/16", "/32"
  int time;             // width of a time with its unit
  int precision;
  const char* ours_time;  // headings of the two time columns
  const char* reference_time;
};

// Keeps each benchmark's median time (or its only time) for the ratio table. A run that has
// the per-item counter (a kIsRate | kInvert counter, so seconds per item) is timed by it in ns.
class Collector : public benchmark::ConsoleReporter {
 public:
  explicit Collector(const char* per_item = nullptr) : per_item_(per_item) {}
  std::map<std::string, double> times;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "median") continue;
      auto per = per_item_ ? r.counters.find(per_item_) : r.counters.end();
      times[r.run_name.str()] = per != r.counters.end() ? double(per->second) * 1e9 : r.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }

 private:
  const char* per_item_;
};

// One row of the table, left out when either benchmark did not run (a filter, a missing library).
inline void PrintRatio(const Ratio& r, const std::string& ours, const std::string& reference, int bpp,
                       const Collector& collector, const Columns& c) {
  auto ia = collector.times.find(ours), ib = collector.times.find(reference);
  if (ia == collector.times.end() || ib == collector.times.end()) return;
  double ratio = ia->second / ib->second;
  printf("%-*s %-*s", c.ours, r.ours_label ? r.ours_label : r.ours, c.reference,
         r.reference_label ? r.reference_label : r.reference);
  if (c.depth) printf(" %5d", bpp);
  int width = c.time - int(strlen(r.unit));
  printf(" %*.*f%s %*.*f%s %7.3f", width, c.precision, ia->second, r.unit, width, c.precision, ib->second, r.unit, ratio);
  if (r.target > 0)
    printf(" <= %.2f %s\n", r.target, ratio <= r.target ? "met" : "MISSED");
  else
    printf(" (information)\n");
}

// Runs what the command line picks, then prints the ratios of which both benchmarks ran.
// per_item: see Collector.
template <size_t N>
int RunWithRatios(int argc, char** argv, const Ratio (&ratios)[N], const Columns& columns,
                  const char* per_item = nullptr) {
  // Medians of repeated runs unless the command line says otherwise.
  std::vector<char*> args(argv, argv + argc);
  bool repetitions = false;
  for (int i = 1; i < argc; i++) repetitions |= strncmp(argv[i], "--benchmark_repetitions", 23) == 0;
  static char reps[] = "--benchmark_repetitions=5", only[] = "--benchmark_report_aggregates_only=true";
  if (!repetitions) args.push_back(reps), args.push_back(only);
  int n = int(args.size());
  benchmark::Initialize(&n, args.data());
  Collector collector(per_item);
  benchmark::RunSpecifiedBenchmarks(&collector);
  printf("\n%-*s %-*s", columns.ours, "ours", columns.reference, "reference");
  if (columns.depth) printf(" %5s", "bpp");
  printf(" %*s %*s %7s %s\n", columns.time, columns.ours_time, columns.time, columns.reference_time, "ratio", "target");
  for (const Ratio& r : ratios) {
    if (!columns.depth) {
      PrintRatio(r, r.ours, r.reference, 0, collector, columns);
      continue;
    }
    for (int bpp : {16, 32}) {
      std::string depth = "/" + std::to_string(bpp);
      PrintRatio(r, r.ours + depth, r.reference + depth, bpp, collector, columns);
    }
  }
  benchmark::Shutdown();
  return 0;
}

}  // namespace h3bench
