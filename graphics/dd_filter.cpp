// The whole-image filters: ColorFilter (each filter a loop of its own that works on all the
// channels of a pixel at once) and Mosaic (block averages gathered a band of rows at a time).
#include "graphics/dd_members.h"

namespace h3 {
namespace dd {
namespace {

// The custom filter's first colour and the size and sign of the difference to the second,
// per channel; the fast loops take it when every channel stays within 0-255 (always so
// for colours set by the script function), so the lanes of the format hold the arithmetic.
struct Custom {
  int first[3], size[3];
  bool down[3];
  bool inRange() const {
    for (int i = 0; i < 3; i++) {
      const int last = first[i] + (down[i] ? -size[i] : size[i]);
      if (first[i] < 0 || first[i] > 255 || last < 0 || last > 255) return false;
    }
    return true;
  }
};

// (r + g + b) / 3 of channels scaled to 8 bits (a sum of at most 765). On 16 bits the
// compiler makes the division a high-half multiply; on 32 bits it is written out, exact for
// every sum below 131072.
inline uint16_t div3(uint16_t x) { return uint16_t(x / 3); }
inline uint32_t div3(uint32_t x) { return (x * 0xAAABu) >> 17; }

// m * size / 255 for m and size within 0-255 (a product below 65536), exact.
inline uint16_t div255(uint16_t x) { return uint16_t(x / 255); }
inline uint32_t div255(uint32_t x) { return (x * 32897u) >> 23; }

// The filtered colour of pixel p, exactly MakeColor of the filter's channels (GetColor's).
// Every channel stays within 0-255 (the custom filter's too, see Custom), so everything
// computes in the format's lanes.
template <class F, int Filter>
inline typename F::P filtered(typename F::P p, const Custom& c) {
  using P = typename F::P;
  using L = typename F::Lane;
  const L r = L(L((p & F::rmask) >> F::rshift) << (8 - F::rbits));
  const L g = L(L((p & F::gmask) >> F::gshift) << (8 - F::gbits));
  const L b = L(L((p & F::bmask) >> F::bshift) << (8 - F::bbits));
  const L m = div3(L(r + g + b));
  auto pack = [](L r8, L g8, L b8) {
    return P((L(r8 >> (8 - F::rbits)) << F::rshift) | (L(g8 >> (8 - F::gbits)) << F::gshift) |
             (L(b8 >> (8 - F::bbits)) << F::bshift));
  };
  if constexpr (Filter == CF_GREY) {
    return pack(m, m, m);
  } else if constexpr (Filter == CF_GREYINV) {
    return pack(L(255 - m), L(255 - m), L(255 - m));
  } else if constexpr (Filter == CF_INV) {
    return pack(L(255 - r), L(255 - g), L(255 - b));
  } else if constexpr (Filter == CF_RED) {
    return pack(m, 0, 0);
  } else if constexpr (Filter == CF_GREEN) {
    return pack(0, m, 0);
  } else if constexpr (Filter == CF_BLUE) {
    return pack(0, 0, m);
  } else {
    static_assert(Filter == CF_CUSTOM);
    // first + m * difference / 255 with the division towards zero: first -+ m * size / 255.
    auto channel = [&](int i) {
      const L q = div255(L(m * L(c.size[i])));
      return L(c.down[i] ? L(c.first[i]) - q : L(c.first[i]) + q);
    };
    return pack(channel(0), channel(1), channel(2));
  }
}

template <class F, int Filter, class Op>
H3_PIXEL_LOOP void filterArea(const Area a, image* dest, const Custom c) {
  using P = typename F::P;
  const Op op = Op::make();
  const int n = a.x2 - a.x1 + 1;
  for (int y = a.y1; y <= a.y2; y++) {
    P* d = row<P>(dest, y) + a.x1;
    for (int i = 0; i < n; i++) d[i] = op(filtered<F, Filter>(d[i], c), d[i]);
  }
}

// The pixels dd_ColorFilter gives (read, split, recolour, PutPixel), written by the loop of
// the filter for this depth and blend.
template <class F, class Op>
void colorFilter(int filter, image* dest) {
  if (filter <= CF_NONE || filter > CF_CUSTOM || !dest || !dest->data) return;
  const Area a = area(dest);
  if (a.empty()) return;
  auto magnitude = [](int d) { return d < 0 ? -(long long)d : (long long)d; };
  const Custom c{{cf_r1, cf_g1, cf_b1},
                 {int(std::min(magnitude(cf_rr), 256LL)), int(std::min(magnitude(cf_gr), 256LL)),
                  int(std::min(magnitude(cf_br), 256LL))},
                 {cf_rr < 0, cf_gr < 0, cf_br < 0}};
  switch (filter) {
    case CF_GREY: return filterArea<F, CF_GREY, Op>(a, dest, c);
    case CF_GREYINV: return filterArea<F, CF_GREYINV, Op>(a, dest, c);
    case CF_INV: return filterArea<F, CF_INV, Op>(a, dest, c);
    case CF_RED: return filterArea<F, CF_RED, Op>(a, dest, c);
    case CF_GREEN: return filterArea<F, CF_GREEN, Op>(a, dest, c);
    case CF_BLUE: return filterArea<F, CF_BLUE, Op>(a, dest, c);
  }
  if (c.inRange())
    filterArea<F, CF_CUSTOM, Op>(a, dest, c);
  else
    dd_ColorFilter(filter, dest);  // colours set by hand beyond 0-255: the definition itself
}

// Averages each block of the clip rectangle; channels summed scaled to 8 bits. Blocks are
// independent, so they are taken a band of ys rows at a time, in strips of whole blocks:
// the band's rows are summed column by column (channels shifted down: scaling the sum
// afterwards is the same), the columns block by block, and the band's rows are then
// filled from one row of the blocks' colours.
constexpr int kMosaicColumns = 512;

// x / n for every x <= 255 * n, by a multiply while that is exact (n below 4104).
struct Divisor {
  uint64_t n, inverse;
  explicit Divisor(uint64_t d) : n(d), inverse(d < 4104 ? (uint64_t(1) << 32) / d + 1 : 0) {}
  int operator()(uint64_t x) const { return int(inverse ? (x * inverse) >> 32 : x / n); }
};

// Column sums are 16 bits wide, so a band's rows are summed this many at a time.
template <class F>
constexpr int kSumRows = 65535 / int((F::gmask >> F::gshift) > (F::rmask >> F::rshift) ? F::gmask >> F::gshift : F::rmask >> F::rshift);

// r[i], g[i], b[i] += the shifted channels of rows y1..y2 of column x + i, for i < n.
template <class F>
H3_PIXEL_LOOP void sumColumns(const image* img, int x, int n, int y1, int y2, uint16_t* r, uint16_t* g, uint16_t* b) {
  using P = typename F::P;
  for (int y = y1; y <= y2; y++) {
    const P* s = row<P>(img, y) + x;
    for (int i = 0; i < n; i++) {
      r[i] = uint16_t(r[i] + ((s[i] & F::rmask) >> F::rshift));
      g[i] = uint16_t(g[i] + ((s[i] & F::gmask) >> F::gshift));
      b[i] = uint16_t(b[i] + ((s[i] & F::bmask) >> F::bshift));
    }
  }
}

template <class F>
void mosaic(int xs, int ys, image* dest) {
  using P = typename F::P;
  if (xs <= 0 || ys <= 0 || !dest || !dest->data) return;
  const Area a = area(dest);
  if (a.empty()) return;
  const long long perStrip = std::max(1, kMosaicColumns / xs);  // blocks side by side
  uint16_t cr[kMosaicColumns], cg[kMosaicColumns], cb[kMosaicColumns];
  uint64_t br[kMosaicColumns], bg[kMosaicColumns], bb[kMosaicColumns];
  P colour[kMosaicColumns], line[kMosaicColumns];
  for (long long by = a.y1; by <= a.y2; by += ys) {
    const int y1 = int(by), y2 = int(std::min<long long>(by + ys - 1, a.y2));
    for (long long bx = a.x1; bx <= a.x2; bx += perStrip * xs) {
      const long long sx2 = std::min<long long>(bx + perStrip * xs - 1, a.x2);
      const int nb = int((sx2 - bx) / xs + 1);
      for (int k = 0; k < nb; k++) br[k] = bg[k] = bb[k] = 0;
      // Columns in pieces of at most kMosaicColumns (several only for one block wider than
      // that), rows in pieces of kSumRows.
      for (long long cx = bx; cx <= sx2; cx += kMosaicColumns) {
        const int cn = int(std::min<long long>(kMosaicColumns, sx2 - cx + 1));
        for (int ry = y1; ry <= y2; ry += kSumRows<F>) {
          for (int i = 0; i < cn; i++) cr[i] = cg[i] = cb[i] = 0;
          sumColumns<F>(dest, int(cx), cn, ry, std::min(y2, ry + kSumRows<F> - 1), cr, cg, cb);
          int k = int((cx - bx) / xs), left = int(xs - (cx - bx) % xs);
          uint64_t r = 0, g = 0, b = 0;
          for (int i = 0; i < cn; i++) {
            r += cr[i], g += cg[i], b += cb[i];
            if (--left == 0 || i == cn - 1) {
              br[k] += r, bg[k] += g, bb[k] += b;
              r = g = b = 0;
              if (left == 0) k++, left = xs;
            }
          }
        }
      }
      const uint64_t rows = uint64_t(y2 - y1 + 1);
      const Divisor whole(uint64_t(xs) * rows);  // every block but perhaps the last
      for (int k = 0; k < nb; k++) {
        const long long x1 = bx + (long long)k * xs, x2 = std::min<long long>(x1 + xs - 1, a.x2);
        const Divisor div = x2 - x1 + 1 == xs ? whole : Divisor(uint64_t(x2 - x1 + 1) * rows);
        colour[k] = P(makeColor<F>(div(br[k] << (8 - F::rbits)), div(bg[k] << (8 - F::gbits)), div(bb[k] << (8 - F::bbits))));
      }
      if (perStrip == 1) {  // one block, perhaps wider than a line
        for (int y = y1; y <= y2; y++) std::fill(row<P>(dest, y) + bx, row<P>(dest, y) + sx2 + 1, colour[0]);
        continue;
      }
      const int width = int(sx2 - bx + 1);
      for (int k = 0; k < nb; k++)
        for (int i = k * xs, end = std::min(width, i + xs); i < end; i++) line[i] = colour[k];
      for (int y = y1; y <= y2; y++) std::copy(line, line + width, row<P>(dest, y) + bx);
    }
  }
}

void noMosaic(int, int, image*) {}

}  // namespace

void fillFilterMembers(Members& m, int depth, Blend b) {
  forDepth(depth, b, [&](auto f, auto op, auto, auto) {
    using F = decltype(f);
    m.ColorFilter = colorFilter<F, decltype(op)>;
    m.Mosaic = depth == 15 ? noMosaic : mosaic<F>;
  });
}

}  // namespace dd
}  // namespace h3
