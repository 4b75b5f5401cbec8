// The game-folder boundary: which paths leave the folder, and that the openers treat a
// refused path as a missing file (with one log line) while pack members stay reachable.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "files/sandbox.h"
#include "graphics/draw_support.h"
#include "graphics/font.h"
#include "graphics/loadimage.h"
#include "support/fixtures.h"
#include "tests/files/files_support.h"

using namespace h3;
using h3test::FatalMessage;
using h3test::ReadFile;
using h3test::WriteFile;

namespace {

const char kAbsolute[] = "it is an absolute path";
const char kClimbs[] = "it climbs out of the game folder";
const char kLink[] = "a symbolic link in it leads out of the game folder";
const char kLoop[] = "its symbolic links go round in a loop";

// top/outside holds what scripts must not reach; top/game is the working directory, with
// links that stay inside and links that lead out.
struct Boundary : h3test::PackTest {
  h3test::ScratchDir top;
  std::string outside = top.path() + "/outside";
  std::string picture = ReadFile(std::string(H3_TEST_DATA) + "/images/pal8.png");

  Boundary() {
    mkdir(outside.c_str(), 0777);
    mkdir("game", 0777);
    mkdir("game/sub", 0777);
    WriteFile(outside + "/secret.txt", "secret");
    WriteFile(outside + "/pic.png", picture);
    WriteFile("game/sub/pic.png", picture);
    WriteFile("game/sub/note.txt", "note");
    const std::pair<std::string, std::string> links[] = {
        {"in", "sub"},
        {"back", top.path() + "/game/sub"},
        {"out", "../outside"},
        {"abs", outside},
        {"secret", "../outside/secret.txt"},
        {"pic", "../outside/pic.png"},
        {"dangle", "../outside/new.txt"},
        {"loop", "loop"},
    };
    for (auto& l : links) EXPECT_EQ(symlink(l.second.c_str(), ("game/" + l.first).c_str()), 0) << l.first;
    EXPECT_EQ(chdir("game"), 0);
    sandbox = true;
    log_Init(true);
  }
  ~Boundary() override { sandbox = false; }

  std::string opened(const std::string& path) {
    VFILE* f = vopen(path.c_str());
    if (!f) return "(null)";
    std::string s = h3test::ReadAll(f);
    vclose(f);
    return s;
  }
};

TEST_F(Boundary, PathsThatLeaveTheFolderAreRefusedWithTheirReason) {
  struct {
    std::string path;
    const char* why;
  } cases[] = {
      {"x.txt", nullptr},
      {"sub/x.txt", nullptr},
      {"SUB\\X.TXT", nullptr},
      {"", nullptr},
      {std::string(300, 'a'), nullptr},  // fails to open as a missing file would
      {"sub/../x.txt", nullptr},
      {"../game/x.txt", nullptr},
      {"in/x.txt", nullptr},
      {"in/../x.txt", nullptr},
      {"back/note.txt", nullptr},
      {"out/../game/x.txt", nullptr},
      {"/etc/hostname", kAbsolute},
      {"\\etc\\hostname", kAbsolute},
      {top.path() + "/game/x.txt", kAbsolute},
      {"../x.txt", kClimbs},
      {"..\\x.txt", kClimbs},
      {"..", kClimbs},
      {"sub/../../x.txt", kClimbs},
      {"nothere/../../x.txt", kClimbs},
      {"out/secret.txt", kLink},
      {"abs/secret.txt", kLink},
      {"secret", kLink},
      {"dangle", kLink},
      {"in/../out/x.txt", kLink},
      {"IN\\..\\out\\x.txt", kLink},  // IN is not on this disk; out is
      {"loop", kLoop},
      {"loop/x", kLoop},
  };
  for (auto& c : cases) {
    const char* why = sandbox_Refusal(c.path.c_str());
    EXPECT_STREQ(why, c.why) << c.path;
  }
  sandbox = false;
  for (auto& c : cases) EXPECT_EQ(sandbox_Refusal(c.path.c_str()), nullptr) << c.path;
}

TEST_F(Boundary, ARefusedVirtualFileIsMissingAndLoggedOnce) {
  EXPECT_EQ(opened("in/note.txt"), "note");
  EXPECT_EQ(opened("BACK\\..\\sub\\note.txt"), "(null)");  // case matters on this disk
  EXPECT_EQ(opened("secret"), "(null)");
  EXPECT_EQ(opened("..\\outside\\secret.txt"), "(null)");
  EXPECT_EQ(opened(outside + "/secret.txt"), "(null)");
  EXPECT_EQ(ReadFile("h3.txt"),
            "sandbox: refused secret: " + std::string(kLink) + "\n" +
                "sandbox: refused ../outside/secret.txt: " + kClimbs + "\n" + "sandbox: refused " + outside +
                "/secret.txt: " + kAbsolute + "\n");
  sandbox = false;
  EXPECT_EQ(opened("secret"), "secret");
}

TEST_F(Boundary, PackMembersAreReachedWhateverTheirNames) {
  pack_Write("data.pak", {{"secret", "member", true}, {"../up.txt", "up"}, {"/abs.txt", "abs"}});
  MountVFile("data.pak");
  EXPECT_EQ(opened("secret"), "member");  // the override flag gives way only to a file allowed here
  EXPECT_EQ(opened("../up.txt"), "up");
  EXPECT_EQ(opened("\\abs.txt"), "abs");
  EXPECT_EQ(ReadFile("h3.txt"), "");
}

// Every image loader, fonts among them, gives a refused path the fatal message of a missing one.
TEST_F(Boundary, LoadersFailOnARefusedPathAsOnAMissingFile) {
  h3test::UseDepth(16);
  struct {
    const char* name;
    void (*load)(const char*);
  } loaders[] = {
      {"LoadImage", [](const char* p) { delete xLoadImage(p); }},
      {"LoadImage0", [](const char* p) { delete xLoadImage0(p); }},
      {"LoadImage8", [](const char* p) { delete xLoadImage8(p); }},
      {"Font", [](const char* p) { Font f(p, 1, 1); }},
  };
  const std::string refused[] = {"pic", "out/pic.png", "abs\\pic.png", "../outside/pic.png", outside + "/pic.png"};
  for (auto& l : loaders) {
    for (const std::string& path : refused) {
      std::string slashed = path;
      for (char& c : slashed)
        if (c == '\\') c = '/';
      EXPECT_EQ(FatalMessage([&] { l.load(path.c_str()); }),
                "loadimage: couldn't load image " + slashed + "; couldnt find a file or a vfile")
          << l.name << " " << path;
    }
    EXPECT_EQ(FatalMessage([&] { l.load("in/pic.png"); }), "(no error)") << l.name;
  }
}

}  // namespace
