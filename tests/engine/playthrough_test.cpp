// The demo played through from its recording in tests/playthrough: title, village, the
// elder's words, the house, the chest, saving, leaving, loading and quitting, with the log of
// the game's events, the saved game and the screen at every checkpoint exactly as recorded.
// scripts/record_playthrough.sh records it again after an intended change.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <vector>

#include "files/imagedecode.h"
#include "support/fixtures.h"

using namespace h3test;

namespace {
const std::string kTop = std::string(H3_TEST_DATA) + "/../../";
const std::string kPlaythrough = kTop + "tests/playthrough/";

struct Checkpoint {
  int page;
  std::string name;
};

std::vector<Checkpoint> ReadCheckpoints() {
  std::vector<Checkpoint> out;
  std::istringstream in(ReadFile(kPlaythrough + "checkpoints.txt"));
  Checkpoint c;
  while (in >> c.page >> c.name) out.push_back(c);
  return out;
}

h3::DecodedImage Decode(const std::string& path) {
  std::string bytes = ReadFile(path);
  h3::DecodedImage image;
  if (bytes.empty() || h3::image_Decode((const unsigned char*)bytes.data(), bytes.size(), image) != h3::DecodeResult::ok)
    ADD_FAILURE() << path << " is no readable picture";
  return image;
}

// How many pixels differ, and where the first one is.
std::string Difference(const h3::DecodedImage& got, const h3::DecodedImage& want) {
  if (got.width != want.width || got.height != want.height || got.paletted != want.paletted)
    return "a " + std::to_string(got.width) + "x" + std::to_string(got.height) + " picture, not " +
           std::to_string(want.width) + "x" + std::to_string(want.height);
  int differ = 0, first = -1;
  size_t bpp = got.paletted ? 1 : 3;
  for (size_t i = 0; i + bpp <= got.pixels.size() && i + bpp <= want.pixels.size(); i += bpp)
    if (!std::equal(&got.pixels[i], &got.pixels[i] + bpp, &want.pixels[i]) || (got.paletted && got.palette != want.palette)) {
      if (first < 0) first = (int)(i / bpp);
      differ++;
    }
  if (!differ) return "";
  return std::to_string(differ) + " pixels differ, the first at (" + std::to_string(first % got.width) + ", " +
         std::to_string(first / got.width) + ")";
}
}  // namespace

TEST(Playthrough, TheRecordedSessionPlaysTheSameEveryTime) {
  ScratchDir dir;
  ASSERT_EQ(system(("'" + kTop + "scripts/demo_game.sh' copy .").c_str()), 0);
  ASSERT_TRUE(FileExists("village.map")) << "demo/village.map is missing: the build makes it";
  std::vector<Checkpoint> checkpoints = ReadCheckpoints();
  ASSERT_FALSE(checkpoints.empty());
  std::string pages;
  for (const Checkpoint& c : checkpoints) pages += (pages.empty() ? "" : ",") + std::to_string(c.page);

  RunResult r = RunGame(dir.path(), "",
                        "HALDA3_REPLAY='" + kPlaythrough + "playthrough.rec' HALDA3_SCREENSHOT=shot.png "
                        "HALDA3_SCREENSHOT_FRAMES=" + pages);
  ASSERT_EQ(r.status, 0) << r.error << r.log;
  size_t start = r.log.find("halda3 demo, run");
  EXPECT_EQ(start == std::string::npos ? r.log : r.log.substr(start), ReadFile(kPlaythrough + "expected.log"));
  EXPECT_EQ(ReadFile("game.sav"), ReadFile(kPlaythrough + "expected.sav"));
  for (const Checkpoint& c : checkpoints) {
    std::string shot = "shot-" + std::to_string(c.page) + ".png";
    EXPECT_EQ(Difference(Decode(shot), Decode(kPlaythrough + c.name + ".png")), "")
        << "checkpoint " << c.name << ", page " << c.page;
  }
}
