// The README's worked example: examples/meadow/build.sh makes the sprites, map and tileset
// from the files in the repository, checks them, and the game runs with the player placed.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/fixtures.h"
#include "tools/authoring/common.h"
#include "tools/authoring_support.h"

using namespace h3test;

TEST(MakingAGame, TheMeadowExampleBuildsChecksAndRuns) {
  ScratchDir dir;
  namespace fs = std::filesystem;
  fs::copy(fs::path(H3_SOURCE_DIR) / "examples" / "meadow", "meadow", fs::copy_options::recursive);
  for (const char* made : {"meadow.map", "meadow.vsp", "hero.chr"}) fs::remove(fs::path("meadow") / made);
  ToolRun b = RunTool("meadow/build.sh", fs::path(H3_MAP_TOOL).parent_path().string());
  ASSERT_EQ(b.status, 0) << b.out << b.err;
  EXPECT_EQ(b.err, "");
  EXPECT_NE(b.out.find("h3map check: 1 map, nothing missing"), std::string::npos) << b.out;
  for (const char* made : {"meadow.map", "meadow.vsp", "hero.chr", "villager.chr", "meadow_whole.png"})
    EXPECT_TRUE(FileExists(std::string("meadow/") + made)) << made;

  RunResult r = RunGame(fs::absolute("meadow").string(), "", "HALDA3_FIXED_TICKS=1 HALDA3_MAX_FRAMES=20 HALDA3_SCREENSHOT=shot.png");
  ASSERT_EQ(r.status, 0) << r.log << r.error;
  EXPECT_NE(r.log.find("Welcome! Walk with the arrows"), std::string::npos) << r.log;
  // The hero stands on the start cell (6, 8); the camera follows it (clamped at the left
  // edge), so its red shirt shows at (102, 116) of the 16-bit screen.
  h3tools::Picture shot = h3tools::ReadPNG("meadow/shot.png");
  const uint8_t* p = shot.at(102, 116);
  EXPECT_EQ(std::vector<int>({p[0] >> 3, p[1] >> 2, p[2] >> 3}), std::vector<int>({200 >> 3, 40 >> 2, 40 >> 3}));
}
