// Pixel formats, the per-pixel write operations (copy and every blend) and the clipping
// shared by all drawing members. Internal to graphics/: members are templates on these.
#pragma once

#include <algorithm>
#include <cstdint>

#include "graphics/draw.h"

namespace h3 {
namespace dd {

// Channel layout of each depth. The blends are the only code that depends on it.
struct Fmt16 {
  using P = uint16_t;
  static constexpr uint32_t rmask = 0xF800, gmask = 0x07E0, bmask = 0x001F;
  static constexpr int rshift = 11, gshift = 5, bshift = 0;
  static constexpr int rbits = 5, gbits = 6, bbits = 5;
  static constexpr uint32_t tmask = 0xF7DE;
  static constexpr int ashift = 5, amax = 63;  // AlphaBlit reads the green channel
};
struct Fmt15 {
  using P = uint16_t;
  static constexpr uint32_t rmask = 0x7C00, gmask = 0x03E0, bmask = 0x001F;
  static constexpr int rshift = 10, gshift = 5, bshift = 0;
  static constexpr int rbits = 5, gbits = 5, bbits = 5;
  static constexpr uint32_t tmask = 0x7BDE;
  static constexpr int ashift = 0, amax = 31;  // AlphaBlit reads the blue channel
};
struct Fmt32 {
  using P = uint32_t;
  static constexpr uint32_t rmask = 0xFF0000, gmask = 0x00FF00, bmask = 0x0000FF;
  static constexpr int rshift = 16, gshift = 8, bshift = 0;
  static constexpr int rbits = 8, gbits = 8, bbits = 8;
  static constexpr uint32_t tmask = 0xFEFEFEFE;
  static constexpr int ashift = 0, amax = 255;  // AlphaBlit reads the blue channel
};

// Write operations: new destination pixel from source s and destination d. Each is made
// once per call from the globals (make()), so the inner loops carry no mode test.
struct OpCopy {
  static OpCopy make() { return {}; }
  template <class P>
  P operator()(P s, P) const { return s; }
};

template <class F>
struct OpHalf {
  using P = typename F::P;
  static OpHalf make() { return {}; }
  P operator()(P s, P d) const { return P(((d & F::tmask) + (s & F::tmask)) >> 1); }
};

// General lucency: every channel becomes (s_c * ialpha + d_c * alpha) / 100.
template <class F>
struct OpLucent {
  using P = typename F::P;
  uint32_t a, ia;
  static OpLucent make() { return {uint32_t(alpha), uint32_t(ialpha)}; }
  static uint32_t chan(uint32_t s, uint32_t d, uint32_t a, uint32_t ia, int shift, uint32_t mask) {
    uint32_t sc = (s >> shift) & (mask >> shift), dc = (d >> shift) & (mask >> shift);
    return ((sc * ia + dc * a) / 100) << shift;
  }
  P operator()(P s, P d) const {
    return P(chan(s, d, a, ia, F::rshift, F::rmask) | chan(s, d, a, ia, F::gshift, F::gmask) |
             chan(s, d, a, ia, F::bshift, F::bmask));
  }
};

// How much of the source an additive or subtractive blit applies: all, half, or ialpha %.
struct AmountAll {
  static AmountAll make() { return {}; }
  uint32_t operator()(uint32_t sc) const { return sc; }
};
struct AmountHalf {
  static AmountHalf make() { return {}; }
  uint32_t operator()(uint32_t sc) const { return sc >> 1; }
};
struct AmountLucent {
  uint32_t ia;
  static AmountLucent make() { return {uint32_t(ialpha)}; }
  uint32_t operator()(uint32_t sc) const { return (ia * sc) / 100; }
};

// Additive: per channel min((D_c + A(S_c)) >> shift, max), D_c and S_c in place. The
// saturation is a select on the channel's carry, never a branch.
template <class F, class A>
struct OpAdd {
  using P = typename F::P;
  A amount;
  static OpAdd make() { return {A::make()}; }
  uint32_t chan(uint32_t s, uint32_t d, uint32_t mask) const {
    uint32_t sum = (d & mask) + amount(s & mask);
    return sum > mask ? mask : sum & mask;
  }
  P operator()(P s, P d) const { return P(chan(s, d, F::rmask) | chan(s, d, F::gmask) | chan(s, d, F::bmask)); }
};

// Subtractive: per channel max((D_c - A(S_c)) >> shift, 0), the shift rounding towards
// minus infinity; so green and red lose the amount rounded up, blue rounded down.
template <class F, class A>
struct OpSub {
  using P = typename F::P;
  A amount;
  static OpSub make() { return {A::make()}; }
  static uint32_t chan(int32_t diff, int shift, uint32_t mask) {
    int32_t c = diff >> shift;  // arithmetic: floor
    return c < 0 ? 0 : (uint32_t(c) << shift) & mask;
  }
  P operator()(P s, P d) const {
    return P(chan(int32_t(d & F::rmask) - int32_t(amount(s & F::rmask)), F::rshift, F::rmask) |
             chan(int32_t(d & F::gmask) - int32_t(amount(s & F::gmask)), F::gshift, F::gmask) |
             chan(int32_t(d & F::bmask) - int32_t(amount(s & F::bmask)), F::bshift, F::bmask));
  }
};

// The drawable area of an image: its clip rectangle cut to the image itself, so that a
// clip rectangle set by hand (or a zero-size image) can never lead outside the pixels.
struct Area {
  int x1, y1, x2, y2;
  bool empty() const { return x1 > x2 || y1 > y2; }
};
inline Area area(const image* img) {
  return {std::max(img->clip_x1, 0), std::max(img->clip_y1, 0), std::min(img->clip_x2, img->width - 1),
          std::min(img->clip_y2, img->height - 1)};
}

// A clipped rectangle: destination start (x, y), source offset (sx, sy) and size (w, h).
struct Span {
  int x, y, sx, sy, w, h;
};
// The rectangle clip of the blitters, in 64 bits so that no coordinate can overflow.
inline bool clipRect(const Area& a, long long x, long long y, long long w, long long h, Span& out) {
  if (a.empty() || w <= 0 || h <= 0) return false;
  if (x > a.x2 || y > a.y2 || x + w <= a.x1 || y + h <= a.y1) return false;
  if (x + w > a.x2) w = a.x2 - x + 1;
  if (y + h > a.y2) h = a.y2 - y + 1;
  long long sx = 0, sy = 0;
  if (x < a.x1) { sx = a.x1 - x; w -= sx; x = a.x1; }
  if (y < a.y1) { sy = a.y1 - y; h -= sy; y = a.y1; }
  if (w <= 0 || h <= 0) return false;
  out = {int(x), int(y), int(sx), int(sy), int(w), int(h)};
  return true;
}

// Writes one pixel through the operation, skipping the transparent colour when Trans.
template <class P, class Op, bool Trans>
struct Writer {
  Op op;
  P key;
  static Writer make() { return {Op::make(), P(transColor)}; }
  void operator()(P& d, P s) const {
    if constexpr (Trans)
      d = s == key ? d : op(s, d);
    else
      d = op(s, d);
  }
};

template <class P>
inline P* pixels(const image* img) { return static_cast<P*>(img->data); }
template <class P>
inline P* row(const image* img, int y) { return static_cast<P*>(img->data) + (long long)y * img->pitch; }

// A source that can be drawn from: pixels, a size above 0 and a pitch that holds a row.
inline bool usable(const image* img) {
  return img && img->data && img->width > 0 && img->height > 0 && img->pitch >= img->width;
}

}  // namespace dd
}  // namespace h3
