// The benchmark scripts compiled as start-up compiles them, compared with digests of the bytes
// an earlier compiler wrote: system.xhc, map files, the trace, the log and every location.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>

#include "bench/compile_workload.h"
#include "compile_support.h"
#include "core/log.h"
#include "core/text.h"

using namespace h3;
using namespace h3test;

namespace {

// Detects changes in the compiler's output on large inputs. CompileAndCompare compiles the scripts
// that the h3bench writers put into the scratch folder, then compares the log as text and the
// other results as digests; a mismatch therefore shows that something changed, not where.
// Locations turns the source map into text so that it can be digested too. The last test plants
// one fault among the included files and checks the reported file and line.
uint64_t Digest(const std::string& bytes) {
  uint64_t h = 1469598103934665603ull;  // FNV-1a
  for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
  return h;
}

std::string Hex(uint64_t v) {
  char buf[24];
  snprintf(buf, sizeof buf, "%016" PRIx64, v);
  return buf;
}

// Puts the size before the digest, as in 628:e20f0f538c7e7479, so a mismatch shows at once whether
// the length changed.
std::string FileDigest(const char* path) {
  std::string s = ReadFile(path);
  return std::to_string(s.size()) + ":" + Hex(Digest(s));
}

// Every change of location over the code offsets 0..end, as "offset file line" lines.
std::string Locations(const SourceMap& map, int end) {
  std::string out, file, last;
  // No real line is -1, so offset 0 always gives the first entry.
  int line = 0, last_line = -1;
  for (int ofs = 0; ofs <= end; ofs++) {
    if (!map.find(ofs, file, line)) file = "-", line = 0;
    if (file == last && line == last_line) continue;
    out += std::to_string(ofs) + " " + file + " " + std::to_string(line) + "\n";
    last = file;
    last_line = line;
  }
  return out;
}

// A map file the compiler accepts: the code offset at byte 10, map data before it.
void WriteMap(const char* name) {
  // The explicit length keeps the embedded NULs. \50 is octal for 40, the 14 header bytes plus the
  // 26 filler bytes, so the offset points at the old block.
  std::string head("H3MAP\0\2\0\0\0\50\0\0\0", 14);
  WriteFile(name, head + std::string(26, 'x') + "old code block");
}

struct Expected {
  const char* xhc;
  const char* verbose;
  const char* locations;
  const char* log;
};

// Compiles the folder as start-up does, with the trace and the log on, and compares.
void CompileAndCompare(const Expected& want, const std::vector<std::pair<const char*, const char*>>& maps) {
  log_Init(true);
  verbose = 1;
  {
    // Destroying the compiler adds the last trace line, so the block must close before
    // hcc_verbose.txt is digested.
    HCCompiler cc;
    ASSERT_TRUE(cc.CompileAll()) << cc.errmsg;
    EXPECT_EQ(Hex(Digest(Locations(cc.system_lines, cc.output.length()))), want.locations);
    cc.ExportSystemXHC();
    ASSERT_TRUE(cc.CompileMaps()) << cc.errmsg;
  }
  verbose = 0;
  log_on = false;
  EXPECT_EQ(FileDigest("system.xhc"), want.xhc);
  EXPECT_EQ(FileDigest("hcc_verbose.txt"), want.verbose);
  EXPECT_EQ(ReadFile("h3.txt"), want.log);
  for (const auto& m : maps) EXPECT_EQ(FileDigest(m.first), m.second) << m.first;
}

TEST(LargeScript, FiftyThousandFunctionsCompileToTheSameBytes) {
  ScratchDir dir;
  ASSERT_TRUE(h3bench::WriteSmallFunctions("system.hc", "", h3bench::kSmallFunctions));
  CompileAndCompare({"25489242:254ad5eb82fb4a43", "5317012:7fa4192086fd275b", "97fa0274e737fc47",
                     "HC System Compilation stats: \n"
                     "1 ints (10 expanded), 0 strings (0 expanded), 50002 functions, 50002 total lines\n\n"},
                    {});
}

TEST(LargeScript, TwoHundredIncludedFilesAndMapsCompileToTheSameBytes) {
  ScratchDir dir;
  ASSERT_TRUE(h3bench::WriteIncludes(".", "", h3bench::kParts, h3bench::kPartLines));
  WriteMap("atown.map");
  // K0_STEP is already defined by the system script's sources, and map scripts still see it;
  // redefining it logs a warning and the compile goes on.
  WriteFile("atown.hc",
            "void start() { p1_count = p1_f2(4, \"x\"); }\n"
            "int helper(int q) { int r; for (r = 0; r < q; r++) { p0_items[r].y += K0_STEP; } return r; }\n"
            "#define K0_STEP 4\n"
            "void z() { Log(str(K0_STEP) + p3_title); }\n");
  WriteMap("bcave.map");
  WriteFile("bcave.hc", "void start() { int a; a = p2_f0(1, \"y\"); switch (a) { case 1: Log(\"one\"); default: Log(\"x\"); } }\n");
  CompileAndCompare({"5360962:bb8aa15626ddf781", "743979:b2513b3807741a3b", "15607a2b9c9e45cc",
                     "HC System Compilation stats: \n"
                     "1000 ints (32200 expanded), 600 strings (6600 expanded), 6002 functions, 100202 total lines\n\n"
                     "atown.hc(4) : warning: 'K0_STEP' : macro redefinition\n"
                     "compiled atown.map, (4 lines)  number of funcs is 3\n"
                     "compiled bcave.map, (1 lines)  number of funcs is 1\n"},
                    {{"atown.map", "628:e20f0f538c7e7479"}, {"bcave.map", "296:0bf8e4b00cd4070c"}});
}

TEST(LargeScript, AFaultDeepInTheIncludesIsReportedWhereItIs) {
  ScratchDir dir;
  ASSERT_TRUE(h3bench::WriteIncludes(".", "", h3bench::kParts, h3bench::kPartLines));
  std::string part = ReadFile("part150.hc");
  // The search starts halfway through the file, so many good lines come before the planted one.
  // The expected line is counted within part150.hc, not across the whole preprocessed source.
  size_t at = part.find("  p150_count += t;", part.size() / 2);
  ASSERT_NE(at, std::string::npos);
  part.insert(at, "  p150_count += nothere;\n");
  WriteFile("part150.hc", part);
  HCCompiler cc(true);
  EXPECT_FALSE(cc.CompileAll());
  EXPECT_STREQ(cc.errmsg, "part150.hc(253): Could not resolve identifier nothere!");
  EXPECT_STREQ(cc.errfile, "part150.hc");
}

}  // namespace
