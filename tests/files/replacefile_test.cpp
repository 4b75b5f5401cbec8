// Replacing files the engine writes whole: nothing is written through a link that leads out
// of the game folder, a failed write keeps the old file, and no temporary stays behind.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "files/replacefile.h"
#include "files/sandbox.h"
#include "support/fixtures.h"

using h3::ReplaceFile;
using h3test::FileExists;
using h3test::ReadFile;
using h3test::WriteFile;

namespace {

// The working directory is top/game and outside.txt lies one level above it, beyond the boundary.
// Member order matters: outside is built from top.path(), so top must be declared first.
struct Replace : testing::Test {
  h3test::ScratchDir top;
  std::string outside = top.path() + "/outside.txt";
  Replace() {
    WriteFile(outside, "outside");
    mkdir("game", 0777);
    EXPECT_EQ(chdir("game"), 0);
    h3::sandbox = true;
  }
  // The sandbox flag is global, so it is switched off again for the tests that follow.
  ~Replace() override { h3::sandbox = false; }

  // True only if the file opened, the text was written and the commit succeeded. Passing false for
  // ok plays the part of a write that failed, and must leave the old file in place.
  static bool Write(const char* path, const std::string& text, bool ok = true) {
    ReplaceFile f(path);
    return f.file() && fputs(text.c_str(), f.file()) >= 0 && f.commit(ok);
  }
  // Uses lstat because stat would follow the link and describe its target.
  static bool IsLink(const char* path) {
    struct stat st;
    return lstat(path, &st) == 0 && S_ISLNK(st.st_mode);
  }
};

TEST_F(Replace, NewContentsReplaceTheOldOnlyWhenCommitted) {
  WriteFile("code.bin", "old");
  // An unusual mode, so that the check below shows the replacement took it over from the old file.
  chmod("code.bin", 0640);
  EXPECT_FALSE(Write("code.bin", "half", false));
  EXPECT_EQ(ReadFile("code.bin"), "old");
  {
    ReplaceFile abandoned("code.bin");  // a write that never reaches its commit
    fputs("lost", abandoned.file());
  }
  EXPECT_EQ(ReadFile("code.bin"), "old");
  EXPECT_TRUE(Write("code.bin", "new"));
  EXPECT_EQ(ReadFile("code.bin"), "new");
  struct stat st;
  ASSERT_EQ(stat("code.bin", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_FALSE(FileExists("code.bin.tmp"));
}

TEST_F(Replace, LinksOutOfTheFolderAreReplacedNeverWrittenThrough) {
  ASSERT_EQ(symlink(outside.c_str(), "system.xhc"), 0);
  ASSERT_EQ(symlink(outside.c_str(), "town.map.tmp"), 0);  // a planted temporary
  EXPECT_TRUE(Write("system.xhc", "code"));
  EXPECT_TRUE(Write("town.map", "map"));
  EXPECT_EQ(ReadFile(outside), "outside");
  EXPECT_FALSE(IsLink("system.xhc"));
  EXPECT_EQ(ReadFile("system.xhc"), "code");
  EXPECT_EQ(ReadFile("town.map"), "map");
  EXPECT_FALSE(FileExists("town.map.tmp"));
}

TEST_F(Replace, ALinkThatStaysInsideHasItsTargetReplaced) {
  mkdir("maps", 0777);
  WriteFile("maps/town.map", "old");
  ASSERT_EQ(symlink("maps/town.map", "town.map"), 0);
  // Here the link itself must survive and the file it points to must change, the reverse of the
  // case of a link that leads out.
  EXPECT_TRUE(Write("town.map", "new"));
  EXPECT_TRUE(IsLink("town.map"));
  EXPECT_EQ(ReadFile("maps/town.map"), "new");
}

}  // namespace
