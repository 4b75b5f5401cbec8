// The code listing of functions whose records point outside their core's code block: the
// listing starts where the interpreter would (the cursor clamped into the block) and never
// reads outside the block.
#include <gtest/gtest.h>

#include <climits>

#include "bytecode/tables.h"
#include "runtime/hc_asm.h"
#include "runtime/listing.h"
#include "support/fixtures.h"

using namespace h3;
using namespace h3test;

TEST(ListingOffsets, AStartBeforeTheBlockListsFromItsFirstByte) {
  for (int start : {-1, -50000000, INT_MIN}) {
    ScratchDir dir;
    Interp in(SystemXHC({}, {}, {{"f", "", -1, [](Code& c) {
                                    c.B(opLIBFUNC).B(lib_ShowPage).Add(Return()).Add(Return());
                                  }}}));
    function_t& f = in.core.functions[0][0];
    f.codeofs = start;
    std::string out;
    EXPECT_TRUE(ListFunction(in.core, 0, f, out)) << start;
    EXPECT_EQ(out, "void f()\n{\n  ShowPage();\n  return;\n  return;\n}\n\n") << start;
  }
}

TEST(ListingOffsets, AStartPastTheBlockIsBadCode) {
  ScratchDir dir;
  Interp in(SystemXHC({}, {}, {{"f", "", -1, [](Code& c) { c.Add(Return()); }}}));
  function_t& f = in.core.functions[0][0];
  f.codeofs = INT_MAX - 1;
  f.codeend = INT_MAX;
  std::string out;
  EXPECT_FALSE(ListFunction(in.core, 0, f, out));
  EXPECT_EQ(out, "void f()\n{\n");
}
