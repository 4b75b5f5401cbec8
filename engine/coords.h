// Pixel coordinates worked out wide: positions, camera, hot spots and sizes come from scripts
// and files as any int, so their sums are taken in 64 bits and brought back into an int here.
#pragma once

#include <cstdint>

namespace h3 {

// v held at the ends of the int range.
inline int Saturate(int64_t v) { return v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : (int)v; }

// v held within 2^30 of 0: still far off any screen, and room is left for the blitter to add
// an image's size to it without overflowing.
inline int FarOff(int64_t v) {
  constexpr int64_t kFar = int64_t(1) << 30;
  return (int)(v < -kFar ? -kFar : v > kFar ? kFar : v);
}

}  // namespace h3
