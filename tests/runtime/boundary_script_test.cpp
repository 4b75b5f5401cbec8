// Scripts run by the real program against a game folder with links in and out of it: every
// file function refuses the paths that leave the folder as it fails on a missing file, and
// nothing appears outside; `sandbox 0` in halda.cfg lifts the boundary.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <string>

#include "support/fixtures.h"

using h3test::ReadFile;
using h3test::RunGame;
using h3test::WriteFile;

namespace {

// top/game is the game folder; top/outside and top itself must stay as they were.
struct GameBeside : testing::Test {
  h3test::ScratchDir top;
  std::string game = top.path() + "/game", outside = top.path() + "/outside";

  GameBeside() {
    mkdir(game.c_str(), 0777);
    mkdir((game + "/sub").c_str(), 0777);
    mkdir(outside.c_str(), 0777);
    WriteFile(outside + "/secret.txt", "secret\r\n");
    WriteFile(outside + "/pic.png", ReadFile(std::string(H3_TEST_DATA) + "/images/pal8.png"));
    const std::pair<const char*, const char*> links[] = {
        {"in", "sub"},
        {"out", "../outside"},
        {"secret", "../outside/secret.txt"},
        {"dangle", "../outside/new.txt"},
        {"pic", "../outside/pic.png"},
    };
    for (auto& l : links) EXPECT_EQ(symlink(l.second, (game + "/" + l.first).c_str()), 0) << l.first;
  }

  std::set<std::string> Listing(const std::string& dir) {
    std::set<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
      while (dirent* e = readdir(d))
        if (e->d_name[0] != '.') names.insert(e->d_name);
      closedir(d);
    }
    return names;
  }
};

// An HC expression for the text: backslashes come from chr(92), so no escape is involved.
std::string Literal(const std::string& text) {
  std::string out = "\"";
  for (char c : text) out += c == '\\' ? std::string("\" + chr(92) + \"") : std::string(1, c);
  return out + "\"";
}

std::string Slashed(std::string s) {
  for (char& c : s)
    if (c == '\\') c = '/';
  return s;
}

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) n++;
  return n;
}

TEST_F(GameBeside, FileFunctionsRefuseEveryWayOutAndCreateNothingThere) {
  struct Case {
    std::string path;
    const char* created;  // the file inside that the write makes, or null when it makes none
    const char* listed;   // what ListFilePattern gives for the path as a pattern
  } cases[] = {
      {"plain.txt", "plain.txt", "plain.txt|"},
      {"UPPER.TXT", "UPPER.TXT", "upper.txt|"},
      {"sub\\back.txt", "sub/back.txt", ""},
      {"in/vialink.txt", "sub/vialink.txt", ""},
      {"sub/../up.txt", "up.txt", ""},
      {"", nullptr, ""},
      {std::string(300, 'n'), nullptr, ""},
      {"../escape.txt", nullptr, ""},
      {"..\\escape2.txt", nullptr, ""},
      {"sub/../../escape3.txt", nullptr, ""},
      {outside + "/absolute.txt", nullptr, ""},
      {"out/through.txt", nullptr, ""},
      {"dangle", nullptr, ""},
      {"secret", nullptr, ""},
  };
  std::string script = "void autoexec()\n{\n  int w, r;\n  string t;\n";
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++) {
    std::string p = Literal(cases[i].path), n = std::to_string(i);
    script += "  w = FileOpen(" + p + ", FILE_WRITE);\n  if (w) { FileWriteln(w, \"case " + n +
              "\"); FileClose(w); }\n  r = FileOpen(" + p +
              ", FILE_READ);\n  t = \"-\";\n  if (r) { t = FileReadln(r); FileClose(r); }\n  Log(\"" + n +
              ": \" + str(w) + \" \" + str(r) + \" \" + t + \" [\" + ListFilePattern(" + p + ") + \"]\");\n";
  }
  WriteFile(game + "/system.hc", script + "}\n");
  h3test::RunResult r = RunGame(game);
  ASSERT_EQ(r.status, 0) << r.error << r.log;

  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++) {
    const Case& c = cases[i];
    std::string n = std::to_string(i);
    std::string want = c.created ? n + ": 1 1 case " + n + " [" + c.listed + "]" : n + ": 0 0 - [" + c.listed + "]";
    EXPECT_NE(r.log.find("\n" + want + "\n"), std::string::npos) << "case " << n << " " << c.path << "\n" << r.log;
    if (c.created) {
      EXPECT_EQ(ReadFile(game + "/" + c.created), "case " + n + "\r\n") << c.path;
    }
    // Refused: once for the write, once for the read, once for the listing.
    bool refused = !c.created && !c.path.empty() && c.path.size() < 300;
    EXPECT_EQ(Count(r.log, "sandbox: refused " + Slashed(c.path) + ": "), refused ? 3u : 0u) << c.path;
  }
  EXPECT_EQ(Listing(top.path()), (std::set<std::string>{"game", "outside"}));
  EXPECT_EQ(Listing(outside), (std::set<std::string>{"pic.png", "secret.txt"}));
  EXPECT_EQ(ReadFile(outside + "/secret.txt"), "secret\r\n");
}

TEST_F(GameBeside, LoadersAndIncludesFailAsOnAMissingFileAndSandboxZeroLiftsTheBoundary) {
  WriteFile(game + "/system.hc",
            "void autoexec()\n{\n  int f;\n  f = FileOpen(\"secret\", FILE_READ);\n"
            "  if (f) Log(\"read \" + FileReadln(f)); else Log(\"refused\");\n"
            "  LoadImage(\"pic\");\n  Log(\"loaded\");\n}\n");
  h3test::RunResult r = RunGame(game);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.log.find("refused\n"), std::string::npos) << r.log;
  EXPECT_NE(r.log.find("Exiting: loadimage: couldn't load image pic; couldnt find a file or a vfile"),
            std::string::npos)
      << r.log;

  WriteFile(game + "/halda.cfg", "sandbox 0\n");
  r = RunGame(game);
  EXPECT_EQ(r.status, 0) << r.log;
  EXPECT_NE(r.log.find("read secret\nloaded\n"), std::string::npos) << r.log;

  WriteFile(outside + "/inc.hc", "void autoexec() {}\n");
  WriteFile(game + "/system.hc", "#include \"out/inc.hc\"\n");
  WriteFile(game + "/halda.cfg", "");
  r = RunGame(game);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.error.find("preprocess step: could not open out/inc.hc"), std::string::npos) << r.error;
}

}  // namespace
