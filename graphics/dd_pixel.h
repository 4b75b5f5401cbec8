// Pixel formats, the per-pixel write operations (copy and every blend) and the clipping
// shared by all drawing members. Internal to graphics/: members are templates on these.
#pragma once

#include <algorithm>
#include <cstdint>
#include <type_traits>

#include "graphics/draw.h"

// The loops of the drawing members are compiled twice, for the baseline instruction set
// and for AVX2, and the program picks one when it starts (GCC on x86-64).
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define H3_PIXEL_LOOP __attribute__((target_clones("avx2", "default")))
#else
#define H3_PIXEL_LOOP
#endif

// Some loops have a hand-written form for x86-64 processors that have the instructions
// (checked once, when first needed); every other processor takes the portable loop.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define H3_X86_KERNELS 1
// GCC 12 warns about the deliberately undefined lanes inside the AVX-512 intrinsics.
#if !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#endif

namespace h3 {
namespace dd {

#ifdef H3_X86_KERNELS
inline bool cpuHasAvx2() {
  static const bool yes = __builtin_cpu_supports("avx2");
  return yes && dd_kernel_limit >= 1;
}
inline bool cpuHasAvx512() {
  static const bool yes = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                          __builtin_cpu_supports("avx512vl");
  return yes && dd_kernel_limit >= 2;
}
#else
inline bool cpuHasAvx2() { return false; }
inline bool cpuHasAvx512() { return false; }
#endif

// Channel layout of each depth. The blends are the only code that depends on it.
struct Fmt16 {
  using P = uint16_t;
  using Lane = uint16_t;  // what the blends compute a channel in
  static constexpr uint32_t rmask = 0xF800, gmask = 0x07E0, bmask = 0x001F;
  static constexpr int rshift = 11, gshift = 5, bshift = 0;
  static constexpr int rbits = 5, gbits = 6, bbits = 5;
  static constexpr uint32_t tmask = 0xF7DE;
  static constexpr int ashift = 5, amax = 63;  // AlphaBlit reads the green channel
};
struct Fmt15 {
  using P = uint16_t;
  using Lane = uint16_t;
  static constexpr uint32_t rmask = 0x7C00, gmask = 0x03E0, bmask = 0x001F;
  static constexpr int rshift = 10, gshift = 5, bshift = 0;
  static constexpr int rbits = 5, gbits = 5, bbits = 5;
  static constexpr uint32_t tmask = 0x7BDE;
  static constexpr int ashift = 0, amax = 31;  // AlphaBlit reads the blue channel
};
struct Fmt32 {
  using P = uint32_t;
  using Lane = uint32_t;  // no narrowing between the pixel and its channels
  static constexpr uint32_t rmask = 0xFF0000, gmask = 0x00FF00, bmask = 0x0000FF;
  static constexpr int rshift = 16, gshift = 8, bshift = 0;
  static constexpr int rbits = 8, gbits = 8, bbits = 8;
  static constexpr uint32_t tmask = 0xFEFEFEFE;
  static constexpr int ashift = 0, amax = 255;  // AlphaBlit reads the blue channel
};

// The colour conversions. They neither clamp nor mask their inputs: callers pass 0-255.
// Scripts may pass anything, so the shifts are done on unsigned words (a negative channel
// sets high bits rather than being undefined).
template <class F>
inline int makeColor(int r, int g, int b) {
  return int((uint32_t(r >> (8 - F::rbits)) << F::rshift) | (uint32_t(g >> (8 - F::gbits)) << F::gshift) |
             (uint32_t(b >> (8 - F::bbits)) << F::bshift));
}

// One channel scaled to 8 bits, low bits not replicated.
template <class F>
inline int channel8(uint32_t c, uint32_t mask, int shift, int bits) {
  return int(((c & mask) >> shift) << (8 - bits));
}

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

// The blends work on channels shifted down to bit 0, in the format's Lane type. Every
// intermediate value stays below 65536 (at most 255 * 100 + 99): 16-bit pixels blend in
// 16-bit lanes, 32-bit pixels in 32-bit lanes so that nothing needs narrowing.
template <class L, int shift, uint32_t mask>
inline L chan(uint32_t p) { return L((p & mask) >> shift); }

// x / 100: on 16 bits the compiler makes it a high-half multiply; on 32 bits the same
// multiply-and-shift is written out (exact for every x below 43700).
inline uint16_t div100(uint16_t x) { return uint16_t(x / 100); }
inline uint32_t div100(uint32_t x) { return (x * 5243u) >> 19; }

// Applies f(source channel, destination channel, shift, channel maximum) to each channel
// and packs the results.
template <class F, class Fn>
inline typename F::P perChannel(typename F::P s, typename F::P d, Fn f) {
  using L = typename F::Lane;
  auto one = [&](auto shift, auto mask) {
    constexpr int sh = decltype(shift)::value;
    constexpr uint32_t m = decltype(mask)::value;
    return uint32_t(f(chan<L, sh, m>(s), chan<L, sh, m>(d), sh, L(m >> sh))) << sh;
  };
  using std::integral_constant;
  return typename F::P(one(integral_constant<int, F::rshift>{}, integral_constant<uint32_t, F::rmask>{}) |
                       one(integral_constant<int, F::gshift>{}, integral_constant<uint32_t, F::gmask>{}) |
                       one(integral_constant<int, F::bshift>{}, integral_constant<uint32_t, F::bmask>{}));
}

// General lucency: every channel becomes (s_c * ialpha + d_c * alpha) / 100.
template <class F>
struct OpLucent {
  using P = typename F::P;
  using L = typename F::Lane;
  L a, ia;
  static OpLucent make() { return {L(alpha), L(ialpha)}; }
  P operator()(P s, P d) const {
    const L a_ = a, ia_ = ia;
    return perChannel<F>(s, d, [=](L sc, L dc, int, L) { return div100(L(sc * ia_ + dc * a_)); });
  }
};

// How much of the source channel an additive or subtractive blit applies: all of it,
// half, or ialpha percent. The blend is defined on channels left in place (masked, not
// shifted) and shifted down afterwards, rounding towards minus infinity; on shifted
// channels that is: add floor(amount); subtract floor(amount) from the channel at bit 0
// (blue), and from the others the amount rounded up once its fraction reaches
// 1 / 2^shift, which is all that the bits below an in-place channel can hold.
struct AmountAll {
  int ia;
  static AmountAll make() { return {100}; }
  template <class L>
  L add(L sc) const { return sc; }
  template <class L>
  L sub(L sc, int) const { return sc; }
};
struct AmountHalf {
  int ia;
  static AmountHalf make() { return {50}; }
  template <class L>
  L add(L sc) const { return L(sc >> 1); }
  template <class L>
  L sub(L sc, int shift) const { return L((sc + (shift ? 1 : 0)) >> 1); }
};
struct AmountLucent {
  int ia;
  static AmountLucent make() { return {ialpha}; }
  template <class L>
  L add(L sc) const { return div100(L(L(ia) * sc)); }
  // ia * sc = 100 m + r subtracts m + 1 when r * 2^shift >= 100, i.e. r >= ceil(100 / 2^shift).
  template <class L>
  L sub(L sc, int shift) const {
    const int least = shift == 0 ? 100 : (100 + (1 << shift) - 1) >> shift;
    return div100(L(L(ia) * sc + L(100 - least)));
  }
};

// Additive: every channel min(d_c + amount, channel maximum), a select rather than a branch.
template <class F, class A>
struct OpAdd {
  using P = typename F::P;
  using L = typename F::Lane;
  A amount;
  static OpAdd make() { return {A::make()}; }
  P operator()(P s, P d) const {
    const A am = amount;
    return perChannel<F>(s, d, [=](L sc, L dc, int, L max) { return std::min<L>(L(dc + am.add(sc)), max); });
  }
};

// Subtractive: every channel max(d_c - amount, 0), again a select.
template <class F, class A>
struct OpSub {
  using P = typename F::P;
  using L = typename F::Lane;
  A amount;
  static OpSub make() { return {A::make()}; }
  P operator()(P s, P d) const {
    const A am = amount;
    return perChannel<F>(s, d, [=](L sc, L dc, int shift, L) {
      const L take = am.sub(sc, shift);
      return L(dc > take ? dc - take : 0);
    });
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

// d[i] gets from[i] through the writer, for i < n.
template <class P, class Op, bool Trans>
H3_PIXEL_LOOP void writeRow(P* d, const P* from, int n) {
  const auto write = Writer<P, Op, Trans>::make();
  for (int i = 0; i < n; i++) write(d[i], from[i]);
}

template <class P>
inline P* pixels(const image* img) { return static_cast<P*>(img->data); }
template <class P>
inline P* row(const image* img, int y) { return static_cast<P*>(img->data) + (long long)y * img->pitch; }

// Whether the pixel memory of a and b overlaps (an image drawn onto itself or onto a shell
// of itself): members whose order of reads and writes then shows take their plain walk.
template <class P>
inline bool sharesPixels(const image* a, const image* b) {
  auto first = static_cast<const char*>(a->data), second = static_cast<const char*>(b->data);
  const size_t na = size_t(a->pitch) * size_t(a->height) * sizeof(P), nb = size_t(b->pitch) * size_t(b->height) * sizeof(P);
  return first < second + nb && second < first + na;
}

// A source that can be drawn from: pixels, a size above 0 and a pitch that holds a row.
inline bool usable(const image* img) {
  return img && img->data && img->width > 0 && img->height > 0 && img->pitch >= img->width;
}

}  // namespace dd
}  // namespace h3
