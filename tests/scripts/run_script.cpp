// Runs one script test: a .hc file whose comments give what the run must log, run as the
// system.hc of a fresh game folder through the real program, headless, with fixed ticks.
//
// Lines of the file that the runner reads (anywhere, each a whole comment line):
//   // expect: TEXT            the next line the script logs (in order, all of them)
//   // expect error: TEXT      the run ends with this fatal message (the text before the
//                              location lines of an execution error); status 1
//   // expect location: TEXT   the location line of that error, without its tab
//   // cfg: LINE               a line of halda.cfg
//   // env: NAME=VALUE         an environment variable of the run
//   // args: TEXT              the command line
//   // data: PATH              copies tests/data/PATH into the game folder (under its own name)
//   // also cfg: LINE          runs the whole test a second time with LINE added to halda.cfg
//                              (for instance windowmode 0: the same checks at 32 bpp)
// A line "//--- file: NAME" starts another file of the game folder: everything up to the
// next such line is written to NAME as it stands (system.hc is everything before the first).
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/fixtures.h"

namespace {

bool StartsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream in(text);
  std::string line;
  while (std::getline(in, line)) out.push_back(line);
  return out;
}

// The log without the compiler's own lines: its statistics block and the map lines.
std::vector<std::string> ScriptLog(const std::string& log) {
  std::vector<std::string> lines = Lines(log), out;
  for (size_t i = 0; i < lines.size(); i++) {
    if (StartsWith(lines[i], "HC System Compilation stats:")) {
      i += 2;  // the counts and the empty line the message ends with
      continue;
    }
    if (StartsWith(lines[i], "compiled ") && lines[i].find(".map, (") != std::string::npos) continue;
    out.push_back(lines[i]);
  }
  return out;
}

}  // namespace

namespace {
int Run(const char* label, const std::vector<std::pair<std::string, std::string>>& files,
        const std::vector<std::string>& data, const std::string& cfg, const std::string& env, const std::string& args,
        const std::vector<std::string>& expect, bool expect_error, const std::string& error,
        const std::string& location);
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: run_script TEST.hc\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    fprintf(stderr, "cannot read %s\n", argv[1]);
    return 2;
  }
  std::stringstream whole;
  whole << in.rdbuf();

  std::vector<std::pair<std::string, std::string>> files = {{"system.hc", ""}};
  std::vector<std::string> expect;
  std::string error, location, cfg, env = "HALDA3_FIXED_TICKS=1 HALDA3_MAX_FRAMES=10000", args, again;
  std::vector<std::string> data;
  bool expect_error = false;
  for (const std::string& line : Lines(whole.str())) {
    std::string t = line;
    size_t first = t.find_first_not_of(" \t");
    t = first == std::string::npos ? "" : t.substr(first);
    if (StartsWith(t, "//--- file: ")) {
      files.push_back({t.substr(12), ""});
      continue;
    }
    files.back().second += line + "\n";
    if (StartsWith(t, "// expect: ")) expect.push_back(t.substr(11));
    else if (t == "// expect:") expect.push_back("");
    else if (StartsWith(t, "// expect error: ")) {
      expect_error = true;
      error = t.substr(17);
    } else if (StartsWith(t, "// expect location: ")) location = t.substr(20);
    else if (StartsWith(t, "// cfg: ")) cfg += t.substr(8) + "\n";
    else if (StartsWith(t, "// env: ")) env += " " + t.substr(8);
    else if (StartsWith(t, "// args: ")) args = t.substr(9);
    else if (StartsWith(t, "// data: ")) data.push_back(t.substr(9));
    else if (StartsWith(t, "// also cfg: ")) again = t.substr(13);
  }

  int status = Run(argv[1], files, data, cfg, env, args, expect, expect_error, error, location);
  if (status == 0 && !again.empty()) {
    std::string label = std::string(argv[1]) + " (with " + again + ")";
    status = Run(label.c_str(), files, data, cfg + again + "\n", env, args, expect, expect_error, error, location);
  }
  return status;
}

namespace {

int Run(const char* label, const std::vector<std::pair<std::string, std::string>>& files,
        const std::vector<std::string>& data, const std::string& cfg, const std::string& env, const std::string& args,
        const std::vector<std::string>& expect, bool expect_error, const std::string& error,
        const std::string& location) {
  h3test::ScratchDir dir;
  for (const auto& [name, text] : files) h3test::WriteFile(name, text);
  for (const std::string& path : data)
    h3test::WriteFile(path.substr(path.find_last_of('/') + 1), h3test::ReadFile(std::string(H3_TEST_DATA) + "/" + path));
  if (!cfg.empty()) h3test::WriteFile("halda.cfg", cfg);
  h3test::RunResult r = h3test::RunGame(dir.path(), args, env);

  std::vector<std::string> got = ScriptLog(r.log);
  std::string failures;
  size_t exiting = got.size();
  for (size_t i = 0; i < got.size(); i++)
    if (StartsWith(got[i], "Exiting: ")) {
      exiting = i;
      break;
    }
  std::vector<std::string> logged(got.begin(), got.begin() + exiting);
  if (logged != expect) {
    failures += "log lines differ\n  expected:\n";
    for (const auto& l : expect) failures += "    |" + l + "\n";
    failures += "  got:\n";
    for (const auto& l : logged) failures += "    |" + l + "\n";
  }
  if (expect_error) {
    std::string message = exiting < got.size() ? got[exiting].substr(9) : "(no fatal error)";
    // An execution error's first line is the message followed by ": ".
    if (message != error && message != error + ": ") failures += "fatal message\n  expected: " + error + "\n  got:      " + message + "\n";
    if (!location.empty() && r.log.find("\t" + location + "\n") == std::string::npos)
      failures += "location line \"" + location + "\" not in the log\n";
    if (r.status != 1) failures += "exit status " + std::to_string(r.status) + ", expected 1\n";
  } else {
    if (exiting < got.size()) failures += "unexpected fatal error: " + got[exiting] + "\n";
    if (r.status != 0) failures += "exit status " + std::to_string(r.status) + ", expected 0\n";
  }
  if (!failures.empty()) {
    fprintf(stderr, "%s: FAILED\n%s--- h3.txt ---\n%s--- stderr ---\n%s", label, failures.c_str(), r.log.c_str(),
            r.error.c_str());
    return 1;
  }
  printf("%s: ok\n", label);
  return 0;
}

}  // namespace
