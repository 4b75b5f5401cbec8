// Per-pixel members: colour conversion, pixel reads and writes, clearing, horizontal and
// vertical runs, the alpha blit and the converters of loaded pixel data.
#include <cstring>

#include "core/log.h"
#include "graphics/dd_members.h"

namespace h3 {
namespace dd {
namespace {

// Low bits are not replicated: white at 16 bpp reads back as 248, 252, 248.
template <class F>
void getColor(int c, int& r, int& g, int& b) {
  // At 16 bpp, 0xFC00 splits into red 31 << 3 = 248, green 32 << 2 = 128 and blue 0.
  r = channel8<F>(uint32_t(c), F::rmask, F::rshift, F::rbits);
  g = channel8<F>(uint32_t(c), F::gmask, F::gshift, F::gbits);
  b = channel8<F>(uint32_t(c), F::bmask, F::bshift, F::bbits);
}

// Overwrites the whole pitch * height block, so neither the clip rectangle nor the current blend
// has a say.
template <class P>
H3_PIXEL_LOOP void clear(int c, image* dest) {
  if (!dest || !dest->data || dest->pitch <= 0 || dest->height <= 0) return;
  P* p = pixels<P>(dest);
  // Widened before multiplying, so a large image cannot overflow int.
  size_t n = size_t(dest->pitch) * size_t(dest->height);
  std::fill(p, p + n, P(c));
}

// Bounded by the image itself, not its clip rectangle. Outside it the result is 0, which a caller
// cannot tell from a black pixel.
template <class P>
int readPixel(int x, int y, image* src) {
  if (!src || !src->data || x < 0 || y < 0 || x >= src->width || y >= src->height) return 0;
  return row<P>(src, y)[x];
}

inline bool inside(const Area& a, int x, int y) { return x >= a.x1 && x <= a.x2 && y >= a.y1 && y <= a.y2; }

// Goes through the blend, so with a lucent Op the result depends on what is already there, and
// writing the same pixel twice blends it twice.
template <class P, class Op>
void putPixel(int x, int y, int c, image* dest) {
  if (!dest || !dest->data || !inside(area(dest), x, y)) return;
  P& d = row<P>(dest, y)[x];
  d = Op::make()(P(c), d);
}

template <class P, class Op>
H3_PIXEL_LOOP void hLine(int x1, int y, int x2, int c, image* dest) {
  if (!dest || !dest->data) return;
  if (x1 > x2) std::swap(x1, x2);
  Area a = area(dest);
  // Rejecting runs wholly outside first guarantees that x1 <= x2 still holds after the clamping,
  // and that y is a valid row before its pointer is formed.
  if (a.empty() || x1 > a.x2 || y > a.y2 || x2 < a.x1 || y < a.y1) return;
  // Both ends are inclusive: -5 to 10 in a clip area starting at 0 becomes 0 to 10, eleven pixels.
  x1 = std::max(x1, a.x1);
  x2 = std::min(x2, a.x2);
  P* d = row<P>(dest, y);
  Op op = Op::make();
  for (int x = x1; x <= x2; x++) d[x] = op(P(c), d[x]);
}

template <class P, class Op>
void vLine(int x, int y1, int y2, int c, image* dest) {
  if (!dest || !dest->data) return;
  if (y1 > y2) std::swap(y1, y2);
  Area a = area(dest);
  if (a.empty() || x > a.x2 || y1 > a.y2 || x < a.x1 || y2 < a.y1) return;
  y1 = std::max(y1, a.y1);
  y2 = std::min(y2, a.y2);
  Op op = Op::make();
  // Must follow the clamping of y1, since the pointer starts at the first visible row and then
  // steps by pitch, counted in pixels.
  P* d = row<P>(dest, y1) + x;
  const long long pitch = dest->pitch;
  for (int y = y1; y <= y2; y++, d += pitch) *d = op(P(c), *d);
}

// Weighted mean of one channel, left in its place in the pixel. With max 63, a = 32, source 31 and
// destination 0 give 992 / 63 = 15; a = 0 keeps the destination exactly and a = max gives the
// source.
inline uint32_t mix(uint32_t s, uint32_t d, uint32_t a, uint32_t max, int shift, uint32_t mask) {
  uint32_t sc = (s & mask) >> shift, dc = (d & mask) >> shift;
  return ((a * sc + (max - a) * dc) / max) << shift;
}

// Mixes by a per-pixel alpha read from one channel of a second image of src's size.
template <class F>
H3_PIXEL_LOOP void alphaBlit(int x, int y, image* src, image* alphaimg, image* dest) {
  using P = typename F::P;
  if (!src || !alphaimg || alphaimg->width != src->width || alphaimg->height != src->height)
    err("AlphaBlit: Alpha image MUST have same dimensions as source image");
  if (!usable(src) || !usable(alphaimg) || !usable(dest)) return;
  Span s;
  // What is cut off at the left or top moves into sx and sy: x = -3 against a clip edge of 0 gives
  // s.x = 0 and s.sx = 3. Source and alpha rows share that offset, which keeps them aligned.
  if (!clipRect(area(dest), x, y, src->width, src->height, s)) return;
  constexpr uint32_t max = F::amax;
  for (int j = 0; j < s.h; j++) {
    const P* sp = row<P>(src, s.sy + j) + s.sx;
    const P* ap = row<P>(alphaimg, s.sy + j) + s.sx;
    P* d = row<P>(dest, s.y + j) + s.x;
    for (int i = 0; i < s.w; i++) {
      uint32_t a = (ap[i] >> F::ashift) & max;
      d[i] = P(mix(sp[i], d[i], a, max, F::rshift, F::rmask) | mix(sp[i], d[i], a, max, F::gshift, F::gmask) |
               mix(sp[i], d[i], a, max, F::bshift, F::bmask));
    }
  }
}

// Converts the palette once, then looks each pixel up. All 256 entries are read, so palette must
// hold 768 bytes even if few colours are used.
template <class F>
image* from8bpp(const unsigned char* pixels, int w, int h, const unsigned char* palette) {
  using P = typename F::P;
  P table[256];
  for (int i = 0; i < 256; i++) table[i] = P(makeColor<F>(palette[i * 3], palette[i * 3 + 1], palette[i * 3 + 2]));
  image* img = new image(w, h);
  P* d = static_cast<P*>(img->data);
  // The destination is filled as one unbroken run, which relies on a new image having no padding
  // between rows.
  size_t n = size_t(img->width) * size_t(img->height);
  for (size_t i = 0; i < n; i++) d[i] = table[pixels[i]];
  return img;
}

// A new image from bytes per pixel; channels(p) gives red, green, blue of the pixel at p.
template <class F, int bytes, class Channels>
image* fromBytes(const unsigned char* pixels, int w, int h, Channels channels) {
  using P = typename F::P;
  image* img = new image(w, h);
  P* d = static_cast<P*>(img->data);
  size_t n = size_t(img->width) * size_t(img->height);
  for (size_t i = 0; i < n; i++, pixels += bytes) d[i] = P(channels(pixels));
  return img;
}

template <class F>
image* from24bpp(const unsigned char* pixels, int w, int h) {
  return fromBytes<F, 3>(pixels, w, h, [](const unsigned char* p) { return makeColor<F>(p[0], p[1], p[2]); });
}

// Bytes come as blue, green, red, unlike the 24-bit form; the fourth is skipped.
template <class F>
image* from32bpp(const unsigned char* pixels, int w, int h) {
  return fromBytes<F, 4>(pixels, w, h, [](const unsigned char* p) { return makeColor<F>(p[2], p[1], p[0]); });
}

}  // namespace

// The tag values only carry types, recovered by decltype. A depth other than 15, 16 or 32 leaves m
// untouched.
void fillPixelMembers(Members& m, int depth, Blend b) {
  forDepth(depth, b, [&](auto f, auto op, auto, auto) {
    using F = decltype(f);
    using P = typename F::P;
    using Op = decltype(op);
    m.MakeColor = makeColor<F>;
    m.GetColor = getColor<F>;
    m.Clear = clear<P>;
    m.ReadPixel = readPixel<P>;
    // Only these three slots vary with the blend; the others set here depend on the depth alone.
    m.PutPixel = putPixel<P, Op>;
    m.HLine = hLine<P, Op>;
    m.VLine = vLine<P, Op>;
    m.AlphaBlit = alphaBlit<F>;
    m.ImageFrom8bpp = from8bpp<F>;
    m.ImageFrom24bpp = from24bpp<F>;
    m.ImageFrom32bpp = from32bpp<F>;
  });
}

}  // namespace dd
}  // namespace h3
