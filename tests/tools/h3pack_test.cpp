// The packfile tool: a folder survives create, list and extract byte for byte, the packs
// it writes mount in the engine, and verify finds damaged packs and changed files.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include "files/packwriter.h"
#include "files/vfile.h"
#include "support/fixtures.h"

using h3test::FileExists;
using h3test::ReadFile;
using h3test::WriteFile;

namespace {

// Runs the pack tool in a scratch folder and checks its status, its printed text and the files it
// makes. Tests that need content call MakeGame first, which lays out nested folders with an empty
// file, binary bytes and a file over 64 KB. One test mounts a pack inside the test process, so the
// fixture's destructor unmounts everything before the scratch folder member is destroyed.
struct Tool {
  int status;
  std::string out;
};

Tool Pack(const std::string& args) {
  // Both streams go into one file, so a test sees error messages and normal output together.
  std::string cmd = std::string("'") + H3_PACK_TOOL + "' " + args + " >tool.out 2>&1";
  int raw = system(cmd.c_str());
  Tool t{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile("tool.out")};
  remove("tool.out");
  return t;
}

struct H3Pack : testing::Test {
  h3test::ScratchDir dir;
  ~H3Pack() override { h3::vfile_UnmountAll(); }
  void MakeGame() {
    std::filesystem::create_directories("game/maps/deep");
    WriteFile("game/halda.cfg", "xres 320\n");
    // The explicit length keeps the zero byte and what follows it.
    WriteFile("game/maps/town.map", std::string("H3MAP\0\x01\xff", 8));
    WriteFile("game/maps/deep/empty.dat", "");
    std::string big;
    for (int i = 0; i < 70000; i++) big += (char)(i * 31);
    WriteFile("game/big.bin", big);
  }
};

TEST_F(H3Pack, AFolderRoundTripsByteForByte) {
  MakeGame();
  ASSERT_EQ(Pack("create data.pak -C game .").status, 0);
  Tool listed = Pack("list data.pak");
  EXPECT_EQ(listed.status, 0);
  EXPECT_EQ(listed.out,
            "     70000 - big.bin\n"
            "         9 - halda.cfg\n"
            "         0 - maps/deep/empty.dat\n"
            "         8 - maps/town.map\n");
  ASSERT_EQ(Pack("extract data.pak out").status, 0);
  for (const char* f : {"big.bin", "halda.cfg", "maps/deep/empty.dat", "maps/town.map"})
    EXPECT_EQ(ReadFile(std::string("out/") + f), ReadFile(std::string("game/") + f)) << f;
  Tool ok = Pack("verify data.pak game");
  EXPECT_EQ(ok.status, 0) << ok.out;
  EXPECT_EQ(ok.out, "data.pak: ok, 4 members\n");
}

TEST_F(H3Pack, OverrideFlagsAreSetPerPathAndHonouredByTheEngine) {
  MakeGame();
  // -o marks just the path after it: halda.cfg gets the flag, the files under maps don't.
  ASSERT_EQ(Pack("create data.pak -C game -o halda.cfg maps").status, 0);
  EXPECT_EQ(Pack("list data.pak").out,
            "         9 o halda.cfg\n"
            "         0 - maps/deep/empty.dat\n"
            "         8 - maps/town.map\n");
  WriteFile("halda.cfg", "on disk");
  std::filesystem::create_directories("maps");
  WriteFile("maps/town.map", "on disk");
  h3::MountVFile("data.pak");
  h3::VFILE* cfg = h3::vopen("halda.cfg");
  // Upper case and a backslash must still find maps/town.map.
  h3::VFILE* map = h3::vopen("MAPS\\TOWN.MAP");
  ASSERT_TRUE(cfg && map);
  EXPECT_FALSE(cfg->inPack);  // override: the plain file wins
  EXPECT_TRUE(map->inPack);
  h3::vclose(cfg);
  h3::vclose(map);
}

TEST_F(H3Pack, VerifyReportsChangedMissingAndDamagedData) {
  MakeGame();
  ASSERT_EQ(Pack("create data.pak -C game .").status, 0);
  // Same length as before, so only a comparison of contents can notice the change.
  WriteFile("game/halda.cfg", "xres 640\n");
  remove("game/big.bin");
  Tool t = Pack("verify data.pak game");
  EXPECT_EQ(t.status, 1);
  EXPECT_EQ(t.out, "missing: game/big.bin\ndiffers: halda.cfg\ndata.pak: 2 problems\n");

  std::string bytes = ReadFile("data.pak");
  // With a header of 11 bytes and entries of 266, byte 300 falls inside the second of the four
  // directory entries.
  WriteFile("cut.pak", bytes.substr(0, 300));
  t = Pack("verify cut.pak");
  EXPECT_EQ(t.status, 1);
  EXPECT_NE(t.out.find("cut.pak is a damaged packfile"), std::string::npos) << t.out;
}

TEST_F(H3Pack, RefusesBadRequests) {
  MakeGame();
  // Status 2 stands for a command line the tool can't use, 1 for a request that fails. Packing
  // maps together with maps/town.map names one file twice and is refused.
  struct {
    const char* args;
    int status;
  } cases[] = {{"", 2}, {"frobnicate x.pak", 2}, {"create x.pak", 2},
               {"create x.pak -C game nothing-here", 1}, {"create x.pak -C game maps maps/town.map", 1},
               {"list missing.pak", 1}};
  for (auto& c : cases) EXPECT_EQ(Pack(c.args).status, c.status) << c.args;
  EXPECT_FALSE(FileExists("x.pak")) << "a failed create leaves no empty pack behind";
}

TEST_F(H3Pack, ExtractKeepsMembersInsideTheTargetFolder) {
  // A pack written by some other tool may hold any name; ours never writes this one.
  WriteFile("evil.pak", [] {
    // The header ends with a 32-bit member count of 1, low byte first.
    std::string s = std::string("H3PAK\0\x01", 7) + std::string("\x01\0\0\0", 4);
    std::string entry(266, '\0');
    entry.replace(0, 14, "../escaped.txt");
    entry[256] = 1;
    // Only the directory entry is XORed with the key; the header and the data byte x are stored
    // plain. Byte 256 of the entry gives the data's size, 1.
    for (char& c : entry) c = (char)(c ^ h3::kPackDirectoryKey);
    return s + entry + "x";
  }());
  EXPECT_EQ(Pack("extract evil.pak out").status, 1);
  EXPECT_FALSE(FileExists("escaped.txt"));
}

}  // namespace
