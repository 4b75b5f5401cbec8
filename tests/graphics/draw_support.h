// Helpers of the drawing tests: choosing a depth, making small images and reading them.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "graphics/draw.h"

namespace h3test {

// Sets the depth and fills the drawing table for it, as a mode set does.
inline void UseDepth(int bpp) {
  h3::vid_bpp = bpp;
  h3::vid_bytesperpixel = bpp == 32 ? 4 : 2;
  h3::SetLucent(0);
  h3::dd_RegisterBlitters();
}

// Tests that run at each depth get it as their parameter.
class AtDepth : public testing::TestWithParam<int> {
 protected:
  void SetUp() override { UseDepth(GetParam()); }
  void TearDown() override { h3::SetLucent(0); }
};

// Every depth-parameterised test runs at 16, 32 and 15 bpp (instantiated in surface_test.cpp).
inline std::string DepthName(const testing::TestParamInfo<int>& info) { return "bpp" + std::to_string(info.param); }

using Image = std::unique_ptr<h3::image>;

// A w x h image filled with colour c (in the current format).
inline Image Filled(int w, int h, int c) {
  Image img(new h3::image(w, h));
  h3::Clear(c, img.get());
  return img;
}

// An image whose pixel (x, y) is the colour f(x, y).
template <class Fn>
Image Painted(int w, int h, Fn f) {
  Image img(new h3::image(w, h));
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) h3::PutPixel(x, y, f(x, y), img.get());
  return img;
}

// Every pixel of img, row after row (pitch skipped).
inline std::vector<int> Pixels(h3::image* img) {
  std::vector<int> v;
  for (int y = 0; y < img->height; y++)
    for (int x = 0; x < img->width; x++) v.push_back(h3::ReadPixel(x, y, img));
  return v;
}

// A distinct colour for each position, never the transparent colour.
inline int Distinct(int x, int y) { return h3::MakeColor(8 + x * 8 % 240, 16 + y * 4 % 236, 40); }

}  // namespace h3test
