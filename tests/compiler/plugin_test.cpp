// Plug-in functions and variables in expressions and assignments, and their access checks.
#include <gtest/gtest.h>

#include "compile_support.h"
#include "bytecode/plugins.h"

using namespace h3;
using namespace h3test;

namespace {

// Checks the codes the compiler writes for plug-in calls and variables, and the errors it gives
// when one is misused. The registry is reached through static calls, so it is emptied before and
// after each test. The numbers it returns are kept in the fixture because they appear as operands
// in the expected code. One test compares compiled bodies code by code, the other complete error
// texts.
class Plugins : public ::testing::Test {
 protected:
  void SetUp() override {
    HCPlugins::reset();
    pint = HCPlugins::registerFunction("PInt", {0, "13", 1, nullptr});
    pstr = HCPlugins::registerFunction("pstr", {0, "", 3, nullptr});
    pvoid = HCPlugins::registerFunction("pvoid", {0, "1", 5, nullptr});
    pv = HCPlugins::registerVariable("pv", {0, 1, 1, true, true, nullptr, nullptr});
    ps = HCPlugins::registerVariable("ps", {0, 3, 0, true, true, nullptr, nullptr});
    pw = HCPlugins::registerVariable("pw", {0, 1, 0, false, true, nullptr, nullptr});
    pr = HCPlugins::registerVariable("pr", {0, 1, 0, true, false, nullptr, nullptr});
  }
  void TearDown() override { HCPlugins::reset(); }
  ScratchDir dir;
  int pint, pstr, pvoid, pv, ps, pw, pr;
};

TEST_F(Plugins, CompileToThePluginCodes) {
  // Registered as PInt but called as pint, so the lookup ignores case. Each argument and the index
  // of pv carry their own end code; the last cmbEND closes the whole sum.
  EXPECT_CODE(BodyOf("int t() { return pint(1, \"a\") + pv[2]; }"),
              Code{opRETVALUE, intPLUGINFUNC, opPLUGINFUNC}
                  << D(pint) << Imm(1) << cmbEND << strLITERAL << S("a") << sopEND << cmbADD << intPLUGINVAR
                  << D(pv) << Imm(2) << cmbEND << cmbEND << opRETURN);
  EXPECT_CODE(BodyOf("string t() { return pstr() + ps; }"),
              Code{opRETSTRING, strPLUGINFUNC, opPLUGINFUNC}
                  << D(pstr) << sopCONCAT << strPLUGINVAR << D(ps) << sopEND << opRETURN);
  // ps and pw take no index, so the assignment code follows their number directly. A plain set of
  // pw compiles although pw cannot be read.
  EXPECT_CODE(BodyOf("void t() { pvoid(4); pv[0] += 1; ps = \"x\"; pw = 3; }"),
              Code{opPLUGINFUNC} << D(pvoid) << Imm(4) << cmbEND << opASSIGN << catPLUGININT << D(pv) << Imm(0)
                                 << cmbEND << asgADD << Imm(1) << cmbEND << opASSIGN << catPLUGINSTR << D(ps)
                                 << asgSET << strLITERAL << S("x") << sopEND << opASSIGN << catPLUGININT << D(pw)
                                 << asgSET << Imm(3) << cmbEND);
}

// Access is checked before type: pw in a string function is reported as not readable, not as a
// non-string. A compound assignment reads its target first, so pw += 1 is refused.
TEST_F(Plugins, RefuseTheWrongTypeOrAccess) {
  struct Case {
    const char* source;
    const char* error;
  } cases[] = {
      {"int t() { return pw; }", "system.hc(1): plugin variable pw is not readable!"},
      {"string t() { return pw; }", "system.hc(1): plugin variable pw is not readable!"},
      {"int t() { return ps; }", "system.hc(1): plugin variable ps is not an int!"},
      {"string t() { return pv[0]; }", "system.hc(1): plugin variable pv is not a string!"},
      {"int t() { return pstr(); }", "system.hc(1): plugin function pstr does not return an int!"},
      {"string t() { return pint(1, \"a\"); }", "system.hc(1): plugin variable pint does not return a string!"},
      {"void t() { pr = 1; }", "system.hc(1): plugin variable pr is not writeable!"},
      {"void t() { pw += 1; }", "system.hc(1): plugin variable pw is not readable!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    Compilation r = CompileSystem(c.source);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error(), c.error);
  }
}

}  // namespace
