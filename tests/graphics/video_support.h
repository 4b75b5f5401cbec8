// Video test helpers: the video layer started afresh per test under SDL's headless
// driver, and PNG files read back for comparison.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace h3test {

class VideoTest : public testing::Test {
 protected:
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;
};

struct Png {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;  // 3 bytes a pixel, rows without padding
  bool ok = false;
};
Png ReadPng(const std::string& path);

}  // namespace h3test
