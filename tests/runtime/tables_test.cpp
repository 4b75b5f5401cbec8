// The engine tables and the code values: sizes, transcription spot checks, and the name
// lookup the code listing uses.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "bytecode/opcodes.h"
#include "bytecode/tables.h"
#include "core/text.h"

using h3::CodeFamily;

// Rows are numbered from 0, so the last number is one less than the count: 235 builtins end at 234
// and 103 variables at 102. Checking both catches a row added to a table without its enumerator,
// or the reverse.
TEST(Tables, HaveTheirFullRowCounts) {
  EXPECT_EQ(sizeof(h3::libfuncs) / sizeof(h3::libfuncs[0]), 235u);
  EXPECT_EQ(sizeof(h3::libvars) / sizeof(h3::libvars[0]), 103u);
  EXPECT_EQ(sizeof(h3::hdefs) / sizeof(h3::hdefs[0]), 102u);
  EXPECT_EQ(h3::lib_WrapText, 234);
  EXPECT_EQ(h3::hv_playerdiagonals, 102);
}

// argtypes has one digit for each argument, in order. GetToken's "331" is string, string, int, and
// its return type "3" is a string; len takes "3" and returns the int code "1". An empty text means
// that the builtin takes no arguments.
TEST(Tables, BuiltinRows) {
  struct Case {
    int n;
    const char *name, *ret, *args;
  } cases[] = {
      {0, "Exit", "5", "3"},
      {8, "ShowPage", "5", ""},
      {42, "GrabRegion", "5", "11111111"},
      {61, "len", "1", "3"},
      {143, "GetToken", "3", "331"},
      {176, "GetSprite", "1", ""},
      {204, "SocketSendFloat", "1", "12"},
      {205, "SocketGetFloat", "2", "1"},
      {234, "WrapText", "3", "131"},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(h3::libfuncs[c.n].name, c.name) << c.n;
    EXPECT_STREQ(h3::libfuncs[c.n].returntype, c.ret) << c.n;
    EXPECT_STREQ(h3::libfuncs[c.n].argtypes, c.args) << c.n;
  }
  // The number in the bytecode is also the row index, so enumerator and row must move together.
  EXPECT_EQ(h3::lib_GetToken, 143);
}

// An empty dims is a plain variable, and "1" is one that takes an int index. The two flags are
// independent: systemtime can be read but not written, and _skewlines allows neither.
TEST(Tables, EngineVariableRows) {
  struct Case {
    int n;
    const char *name, *type, *dims;
    bool readable, writable;
  } cases[] = {
      {0, "systemtime", "1", "", true, false},
      {1, "timer", "1", "", true, true},
      {2, "key", "1", "1", true, true},
      {43, "entity.x", "1", "1", true, true},
      {52, "_skewlines", "1", "1", false, false},
      {65, "entity.script", "3", "1", true, true},
      {84, "curmap.name", "3", "", true, false},
      {88, "zone.name", "3", "", false, false},
      {97, "layer.parallaxx", "1", "1", true, true},
      {102, "playerdiagonals", "1", "", true, true},
  };
  for (const Case& c : cases) {
    const h3::libvar_row& v = h3::libvars[c.n];
    EXPECT_STREQ(v.name, c.name) << c.n;
    EXPECT_STREQ(v.type, c.type) << c.n;
    EXPECT_STREQ(v.dims, c.dims) << c.n;
    EXPECT_EQ(v.readable, c.readable) << c.n;
    EXPECT_EQ(v.writable, c.writable) << c.n;
  }
  // The enumerators spell the dot of a name as an underscore, and a name that starts with one gets
  // two after hv.
  EXPECT_EQ(h3::hv_entity_x, 43);
  EXPECT_EQ(h3::hv__skewlines, 52);
}

// The value is text to put in place of the name and not a number, so string constants carry their
// own quotes inside it.
TEST(Tables, ConstantRowsKeepTheirOrderAndText) {
  struct Case {
    int n;
    const char *name, *value;
  } cases[] = {
      {0, "_version", "\"Halda 3.0b5 2005.12.28\""},
      {2, "_os", "\"win\""},
      {8, "SEEK_END", "2"},
      {9, "SCAN_ESC", "01"},   // scan codes sit between SEEK_END and CF_NONE
      {16, "SCAN_7", "08"},    // replacement text, kept with its leading zero
      {91, "SCAN_DEL", "83"},
      {92, "SCAN_F11", "87"},
      {93, "SCAN_F12", "88"},
      {94, "CF_NONE", "0"},
      {101, "CF_CUSTOM", "7"},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(h3::hdefs[c.n].name, c.name) << c.n;
    EXPECT_STREQ(h3::hdefs[c.n].value, c.value) << c.n;
  }
}

// The compiler matches every name ignoring case, so no two may collide that way, and every
// type text must hold only codes the compiler and the interpreter know.
TEST(Tables, NamesAreUniqueIgnoringCaseAndTypeCodesAreKnown) {
  // One set serves all three tables, so a builtin also may not share its name with an engine
  // variable or a constant. insert reports false in second when the lowercase name is already
  // there.
  std::set<std::string> names;
  auto add = [&](const char* name) {
    std::string low(name);
    // tolower is undefined for negative values other than EOF, hence the step through unsigned
    // char.
    for (char& ch : low) ch = (char)tolower((unsigned char)ch);
    EXPECT_TRUE(names.insert(low).second) << name;
  };
  for (const auto& f : h3::libfuncs) {
    add(f.name);
    // The length needs its own check, because strchr also finds the terminating zero: an empty
    // return type would pass the next line.
    EXPECT_EQ(strlen(f.returntype), 1u) << f.name;
    EXPECT_NE(strchr("1235", f.returntype[0]), nullptr) << f.name;
    // strspn counts the leading characters that belong to the set, so it equals the length exactly
    // when all of them do. An empty list passes.
    EXPECT_EQ(strspn(f.argtypes, "123"), strlen(f.argtypes)) << f.name;
  }
  for (const auto& v : h3::libvars) {
    add(v.name);
    EXPECT_TRUE(!strcmp(v.type, "1") || !strcmp(v.type, "3")) << v.name;
    EXPECT_TRUE(!strcmp(v.dims, "") || !strcmp(v.dims, "1")) << v.name;
  }
  for (const auto& d : h3::hdefs) add(d.name);
}

// Compiled scripts store these numbers, so changing one would make existing bytecode mean
// something else. Some values are written as characters: '<' is 60, 'Z' is 90 and '^' is 94.
TEST(Opcodes, ValuesOfEachFamily) {
  EXPECT_EQ(h3::opRETURN, 1);
  EXPECT_EQ(h3::opPLUGINFUNC, 104);
  EXPECT_EQ(h3::opCASE, 6);
  EXPECT_EQ(h3::intIMMEDIATE, 50);
  EXPECT_EQ(h3::intPLUGINFUNC, 102);
  EXPECT_EQ(h3::cmbXOR, 40);
  EXPECT_EQ(h3::cmbEND, 41);
  EXPECT_EQ(h3::strMID, 81);
  EXPECT_EQ(h3::strPLUGINFUNC, 103);
  EXPECT_EQ(h3::sopCONCAT, '<');
  EXPECT_EQ(h3::sopEND, '=');
  EXPECT_EQ(h3::catSTRLOCAL, h3::strLOCAL);  // categories reuse the source values
  EXPECT_EQ(h3::catHVAR1, h3::intHVAR1);
  EXPECT_EQ(h3::asgSET, 'Z');
  EXPECT_EQ(h3::asgDEC, '\\');
  EXPECT_EQ(h3::asgSUB, '^');
}

// A number has a meaning only within its family: 6 is opCASE among the switch entries but no code
// at all as a statement, while opRETURN is 1 in both. A caller must therefore know which family it
// expects before it asks for a name.
TEST(Opcodes, NamesDependOnTheFamilyAndZeroIsNoCode) {
  struct Case {
    CodeFamily family;
    int value;
    const char* name;  // nullptr: no code of that family
  } cases[] = {
      {CodeFamily::statement, 1, "opRETURN"},
      {CodeFamily::statement, 6, nullptr},  // a switch entry, not a statement
      {CodeFamily::statement, 7, nullptr},
      {CodeFamily::switchentry, 1, "opRETURN"},
      {CodeFamily::switchentry, 7, "opDEFAULT"},
      {CodeFamily::switchentry, 2, nullptr},
      {CodeFamily::intsource, 20, "intNOT"},
      {CodeFamily::intsource, 100, "intPLUGINVAR"},
      {CodeFamily::combiner, 30, nullptr},
      {CodeFamily::combiner, 35, "cmbMOD"},
      {CodeFamily::strsource, 78, "strINT"},
      {CodeFamily::stroperator, 61, "sopEND"},
      {CodeFamily::asgcategory, 54, "catARRAY"},
      {CodeFamily::asgcategory, 56, nullptr},
      {CodeFamily::asgoperator, 93, "asgADD"},
      {CodeFamily::asgoperator, 95, nullptr},
  };
  for (const Case& c : cases) {
    const char* got = h3::CodeName(c.family, c.value);
    if (c.name)
      EXPECT_STREQ(got, c.name) << c.value;
    else
      EXPECT_EQ(got, nullptr) << c.value;
  }
  // 0 and 255, the two ends of the byte range, must be unassigned in each family listed, so
  // CodeName has to return null there and not read past its tables.
  for (CodeFamily f : {CodeFamily::statement, CodeFamily::switchentry, CodeFamily::intsource,
                       CodeFamily::combiner, CodeFamily::strsource, CodeFamily::stroperator,
                       CodeFamily::asgcategory, CodeFamily::asgoperator}) {
    EXPECT_EQ(h3::CodeName(f, 0), nullptr);
    EXPECT_EQ(h3::CodeName(f, 255), nullptr);
  }
  // The layout text depends on the family as well: for a statement it describes the operands that
  // follow the code, for a combiner it is the operator's symbol.
  EXPECT_STREQ(h3::CodeLayout(CodeFamily::statement, h3::opIF), "E D");
  EXPECT_STREQ(h3::CodeLayout(CodeFamily::combiner, h3::cmbSHL), "<<");
}
