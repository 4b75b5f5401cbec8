// Members of struct instance arrays: the index is compiled once and its code moved behind the
// member's variable, and the lines recorded after it stay those of the earlier compiler.
#include <gtest/gtest.h>

#include <string>

#include "compile_support.h"

using namespace h3;
using namespace h3test;

namespace {

// Every change of location over the code, as "offset:line" entries.
std::string Lines(const Compilation& c) {
  std::string out, file;
  int line = 0, last = -1;
  for (int ofs = 0; ofs <= c.cc->output.length(); ofs++) {
    if (!c.cc->system_lines.find(ofs, file, line) || line == last) continue;
    out += std::to_string(ofs) + ":" + std::to_string(line) + " ";
    last = line;
  }
  return out;
}

TEST(MemberIndex, IndexCodeFollowsTheMemberAndLinesAfterItStay) {
  ScratchDir dir;
  Compilation c = CompileSystem(
      "struct pt { int x, y; int h[3]; };\n"
      "pt pa[4];\n"
      "int g[10];\n"
      "void t() { int i;\n"
      "  pa[i\n"
      "  ]\n"
      "  .\n"
      "  x = 1; g[0] = 2;\n"
      "  pa[pa[1].y\n"
      "  ].h[2] = pa[i\n"
      "  ].x; g[1] = 3;\n"
      "}\n");
  ASSERT_TRUE(c.ok) << c.error();
  Code assign_x = Code{opASSIGN, catARRAY} << D(0) << intLOCAL << D(0) << cmbEND << asgSET << Imm(1) << cmbEND;
  Code g0 = Code{opASSIGN, catARRAY} << D(3) << Imm(0) << cmbEND << asgSET << Imm(2) << cmbEND;
  // pa[pa[1].y].h[2] = pa[i].x: the outer index holds a member access of its own.
  Code nested = Code{opASSIGN, catARRAY} << D(2) << intARRAY << D(1) << Imm(1) << cmbEND << cmbEND << Imm(2)
                                         << cmbEND << asgSET << intARRAY << D(0) << intLOCAL << D(0) << cmbEND
                                         << cmbEND;
  Code g1 = Code{opASSIGN, catARRAY} << D(3) << Imm(1) << cmbEND << asgSET << Imm(3) << cmbEND;
  EXPECT_CODE(c.Body("t"), Code() << assign_x << g0 << nested << g1);
  // The statement after a member access whose index ends on an earlier line than its member
  // is recorded at the line where the index ended (6, not 8): the older compiler read the
  // index a second time and left the line there, and execution errors name these lines.
  EXPECT_EQ(Lines(c), "1:5 20:6 39:9 76:11 ");
}

}  // namespace
