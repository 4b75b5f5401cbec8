// Runs the script cases of tests/compiler/scripts/*.hc: each "// case:" section is compiled
// on its own and must give exactly the compile error (or warnings) written in its comments.
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include "compile_support.h"

using namespace h3test;

namespace {

// Turns commented script files into one parameterized test per section. LoadCases reads the sorted
// files line by line, opens a case at each case line and stores the directives in it, and the
// Script test then writes the case's files to a scratch directory and compiles them. Error text
// and warnings must match exactly, the warnings also in order.
struct ScriptCase {
  std::string file;  // the .hc file the case comes from
  std::string name;
  int line = 0;      // where the case starts in that file
  bool map = false;  // compiled as the map script test.hc after an empty system.hc
  bool ok = false;
  std::string error;
  std::vector<std::string> warnings;
  std::map<std::string, std::string> files;
  std::string source;
};

const char kScripts[] = H3_TEST_DATA "/../compiler/scripts";

// Matches only at the start of a line and by prefix, then drops one space: "// error: x" with the
// word "error:" leaves "x". On no match rest keeps its old value.
bool Directive(const std::string& line, const char* word, std::string& rest) {
  std::string head = std::string("// ") + word;
  if (line.compare(0, head.size(), head) != 0) return false;
  rest = line.substr(head.size());
  if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
  return true;
}

std::vector<ScriptCase> LoadCases() {
  std::vector<std::string> names;
  // A directory that cannot be opened gives no cases, which the AreFound test reports.
  if (DIR* d = opendir(kScripts)) {
    while (dirent* e = readdir(d)) {
      std::string n = e->d_name;
      if (n.size() > 3 && n.compare(n.size() - 3, 3, ".hc") == 0) names.push_back(n);
    }
    closedir(d);
  }
  // readdir promises no order; sorting keeps the index in the test names steady.
  std::sort(names.begin(), names.end());
  std::vector<ScriptCase> cases;
  for (const std::string& n : names) {
    std::ifstream in(std::string(kScripts) + "/" + n, std::ios::binary);
    std::string line, rest;
    bool noeol = false;
    int number = 0;
    // Closes the case being read, so it must run before the next one is pushed and again at the
    // end of the file. Every line was given a newline, so noeol has to take the trailing ones off
    // here.
    auto finish = [&] {
      if (cases.empty() || cases.back().file != n) return;
      std::string& s = cases.back().source;
      if (noeol)
        while (!s.empty() && s.back() == '\n') s.pop_back();
      noeol = false;
    };
    while (std::getline(in, line)) {
      number++;
      if (Directive(line, "case:", rest)) {
        finish();
        ScriptCase c;
        c.file = n;
        c.name = rest;
        c.line = number;
        cases.push_back(c);
      }
      if (cases.empty() || cases.back().file != n) continue;
      // Fetched again for each line, as a push_back may move the cases.
      ScriptCase& c = cases.back();
      c.source += line + "\n";
      if (Directive(line, "error:", rest)) c.error = rest;
      if (Directive(line, "warning:", rest)) c.warnings.push_back(rest);
      if (Directive(line, "ok", rest)) c.ok = true;
      if (Directive(line, "mode: map", rest)) c.map = true;
      if (Directive(line, "noeol", rest)) noeol = true;
      if (Directive(line, "file ", rest)) {
        size_t colon = rest.find(": ");
        // Needs the form "file name: text"; repeated lines for one name add up to its content.
        c.files[rest.substr(0, colon)] += rest.substr(colon + 2) + "\n";
      }
    }
    finish();
  }
  return cases;
}

class Script : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(Script, GivesTheExpectedResult) {
  const ScriptCase& c = GetParam();
  SCOPED_TRACE(c.file + ":" + std::to_string(c.line) + ": " + c.name);
  ASSERT_TRUE(c.ok || !c.error.empty()) << "a case needs an error: or ok line";
  ScratchDir dir;
  for (const auto& f : c.files) WriteFile(f.first, f.second);
  if (!c.files.count("system.hc")) WriteFile("system.hc", c.map ? "" : c.source);
  h3::HCCompiler cc(true);
  bool ok = cc.CompileAll();
  if (c.map) {
    // The map script is checked by the same compiler, after the system script has compiled.
    ASSERT_TRUE(ok) << cc.errmsg;
    WriteFile("test.hc", c.source);
    ok = cc.CheckMap("test");
  }
  if (c.ok)
    EXPECT_TRUE(ok) << cc.errmsg;
  else
    EXPECT_EQ(std::string(ok ? "(compiled)" : cc.errmsg), c.error);
  EXPECT_EQ(cc.warnings, c.warnings);
}

std::string CaseName(const ::testing::TestParamInfo<ScriptCase>& info) {
  std::string n = info.param.file.substr(0, info.param.file.size() - 3) + "_" + info.param.name;
  for (char& ch : n)
    if (!isalnum((unsigned char)ch)) ch = '_';
  return n + "_" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(Cases, Script, ::testing::ValuesIn(LoadCases()), CaseName);

TEST(ScriptCases, AreFound) { EXPECT_FALSE(LoadCases().empty()) << kScripts; }

}  // namespace
