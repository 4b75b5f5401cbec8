// Blitters that walk the source other than one to one: ScaleBlit (16.16 steps), the
// tiling WrapBlit and the torus BlitWrap.
#include <cmath>
#include <cstring>

#include "graphics/dd_members.h"

namespace h3 {
namespace dd {
namespace {

// The remainder of v by m (m > 0), never negative.
inline int wrap(long long v, int m) {
  long long r = v % m;
  return int(r < 0 ? r + m : r);
}

// Destination columns sampled at a time: the column table and the row buffer live on the stack.
constexpr int kStrip = 1024;

// Nearest-pixel scaling to dw x dh, rounding down, in 16.16 steps: the walk as defined, one
// pixel after the other. Kept for drawing an image onto itself, where the order matters.
template <class P, class Op, bool Trans>
void scaleWalk(const Span s, long long xstep, long long ystep, image* src, image* dest) {
  const long long xstart = xstep * s.sx;
  long long srow = (ystep * s.sy) >> 16, frac = (ystep * s.sy) & 0xFFFF;
  auto write = Writer<P, Op, Trans>::make();
  for (int j = 0; j < s.h; j++) {
    const P* sp = row<P>(src, int(srow));
    P* d = row<P>(dest, s.y + j) + s.x;
    long long pos = xstart;
    for (int i = 0; i < s.w; i++, pos += xstep) write(d[i], sp[pos >> 16]);
    frac += ystep;
    srow += frac >> 16;
    frac &= 0xFFFF;
  }
}

// The source column of each destination column of a strip. Where a chunk of neighbouring
// columns comes from no more neighbouring source pixels than it has (always so when
// enlarging), the chunk is fetched as one window of the source row and rearranged by one
// permute: base is the window's first pixel (-1: fetched one by one), mask the permute.
// Chunks are 64 bytes of pixels with AVX-512, 8 pixels with AVX2.
struct Columns {
  int n, chunk;
  int32_t col[kStrip];
  int32_t base[kStrip / 8];
  alignas(64) uint8_t mask[kStrip / 8][64];
};

enum class Kernel { portable, avx2, avx512 };
inline Kernel kernel() { return cpuHasAvx512() ? Kernel::avx512 : cpuHasAvx2() ? Kernel::avx2 : Kernel::portable; }

template <class P>
void planColumns(Columns& c, long long pos, long long xstep, int n, int sw, Kernel kn) {
  c.n = n;
  for (int i = 0; i < n; i++, pos += xstep) c.col[i] = int32_t(pos >> 16);
  if (kn == Kernel::portable) return;
  const int w = c.chunk = kn == Kernel::avx512 ? 64 / int(sizeof(P)) : 8;
  for (int k = 0; k < n / w; k++) {
    const int32_t* col = c.col + k * w;
    const int32_t b = std::min(col[0], int32_t(sw - w));  // the window stays inside the row
    c.base[k] = sw >= w && col[w - 1] - b < w ? b : -1;
    for (int j = 0; j < w; j++) {
      const int at = col[j] - b;
      if (kn == Kernel::avx2 && sizeof(P) == 2) {  // a byte shuffle
        c.mask[k][2 * j] = uint8_t(2 * at);
        c.mask[k][2 * j + 1] = uint8_t(2 * at + 1);
      } else {  // a permute of whole pixels
        const P v = P(at);
        memcpy(&c.mask[k][sizeof(P) * j], &v, sizeof(P));
      }
    }
  }
}

// out[i] = sp[c.col[i]] for i < c.n.
template <class P>
H3_PIXEL_LOOP void sampleColumns(const P* sp, const Columns& c, P* out) {
  for (int i = 0; i < c.n; i++) out[i] = sp[c.col[i]];
}

#ifdef H3_X86_KERNELS
template <class P>
__attribute__((target("avx2"))) void sampleWindows8(const P* sp, const Columns& c, P* out) {
  const int chunks = c.n / 8;
  for (int k = 0; k < chunks; k++) {
    P* o = out + k * 8;
    if (c.base[k] < 0) {
      for (int j = 0; j < 8; j++) o[j] = sp[c.col[k * 8 + j]];
    } else if constexpr (sizeof(P) == 2) {
      const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sp + c.base[k]));
      const __m128i m = _mm_load_si128(reinterpret_cast<const __m128i*>(c.mask[k]));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_shuffle_epi8(w, m));
    } else {
      const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sp + c.base[k]));
      const __m256i m = _mm256_load_si256(reinterpret_cast<const __m256i*>(c.mask[k]));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(o), _mm256_permutevar8x32_epi32(w, m));
    }
  }
  for (int i = chunks * 8; i < c.n; i++) out[i] = sp[c.col[i]];
}

template <class P>
__attribute__((target("avx512f,avx512bw"))) void sampleWindows64(const P* sp, const Columns& c, P* out) {
  constexpr int w = 64 / sizeof(P);
  const int chunks = c.n / w;
  for (int k = 0; k < chunks; k++) {
    P* o = out + k * w;
    if (c.base[k] < 0) {
      for (int j = 0; j < w; j++) o[j] = sp[c.col[k * w + j]];
      continue;
    }
    const __m512i win = _mm512_loadu_si512(sp + c.base[k]), m = _mm512_load_si512(c.mask[k]);
    if constexpr (sizeof(P) == 2)
      _mm512_storeu_si512(o, _mm512_permutexvar_epi16(m, win));
    else
      _mm512_storeu_si512(o, _mm512_permutexvar_epi32(m, win));
  }
  for (int i = chunks * w; i < c.n; i++) out[i] = sp[c.col[i]];
}
#endif

template <class P>
void sampleRow(const P* sp, const Columns& c, P* out, Kernel kn) {
#ifdef H3_X86_KERNELS
  if (kn == Kernel::avx512) return sampleWindows64(sp, c, out);
  if (kn == Kernel::avx2) return sampleWindows8(sp, c, out);
#endif
  sampleColumns(sp, c, out);
}

// A copy of a destination row already drawn; a loop rather than memcpy, which the compiler
// would make a string move that is slow to start on short rows.
template <class P>
H3_PIXEL_LOOP void copyRow(P* d, const P* from, int n) {
  for (int i = 0; i < n; i++) d[i] = from[i];
}

// The same pixels as scaleWalk, a strip of columns at a time: the source column of every
// destination column is worked out once per call, and a source row that the vertical step
// repeats is sampled once (an opaque copy copies the destination row drawn from it).
template <class P, class Op, bool Trans>
void scaleBlit(int x, int y, int dw, int dh, image* src, image* dest) {
  if (dw <= 0 || dh <= 0 || !usable(src) || !usable(dest)) return;
  Span s;
  if (!clipRect(area(dest), x, y, dw, dh, s)) return;
  const long long xstep = (long long)src->width * 65536 / dw;
  const long long ystep = (long long)src->height * 65536 / dh;
  if (sharesPixels<P>(src, dest)) return scaleWalk<P, Op, Trans>(s, xstep, ystep, src, dest);
  constexpr bool kCopy = std::is_same_v<Op, OpCopy> && !Trans;
  const Kernel kn = kernel();
  Columns cols;
  P buf[kStrip];
  for (int c0 = 0; c0 < s.w; c0 += kStrip) {
    const int n = std::min(kStrip, s.w - c0);
    planColumns<P>(cols, xstep * (s.sx + c0), xstep, n, src->width, kn);
    long long srow = (ystep * s.sy) >> 16, frac = (ystep * s.sy) & 0xFFFF;
    long long sampled = -1;
    const P* last = nullptr;  // the destination row drawn from source row `sampled`
    for (int j = 0; j < s.h; j++) {
      P* d = row<P>(dest, s.y + j) + s.x + c0;
      if constexpr (kCopy) {
        if (srow == sampled)
          copyRow(d, last, n);
        else
          sampleRow(row<P>(src, int(srow)), cols, d, kn);
        last = d;
      } else {
        if (srow != sampled) sampleRow(row<P>(src, int(srow)), cols, buf, kn);
        writeRow<P, Op, Trans>(d, buf, n);
      }
      sampled = srow;
      frac += ystep;
      srow += frac >> 16;
      frac &= 0xFFFF;
    }
  }
}

// Fills the clip rectangle with copies of src; its top-left shows source (x, y) mod size.
template <class P, class Op, bool Trans>
H3_PIXEL_LOOP void wrapBlit(int x, int y, image* src, image* dest) {
  if (!usable(src) || !usable(dest)) return;
  Area a = area(dest);
  if (a.empty()) return;
  const int sw = src->width, sh = src->height;
  const int x0 = wrap(x, sw);
  int sr = wrap(y, sh);
  auto write = Writer<P, Op, Trans>::make();
  for (int dy = a.y1; dy <= a.y2; dy++) {
    const P* sp = row<P>(src, sr);
    P* d = row<P>(dest, dy);
    int col = x0;
    for (int dx = a.x1; dx <= a.x2;) {
      int n = std::min(sw - col, a.x2 - dx + 1);
      for (int i = 0; i < n; i++) write(d[dx + i], sp[col + i]);
      dx += n;
      col = 0;
    }
    if (++sr == sh) sr = 0;
  }
}

// src drawn on dest as on a torus; the clip rectangle is not consulted. The plain member
// writes directly; the blending one draws each pixel through PutPixel, which clips.
template <class P, bool ThroughPutPixel>
H3_PIXEL_LOOP void blitWrap(int x, int y, image* src, image* dest) {
  if (!usable(src) || !usable(dest)) return;
  const P key = P(transColor);
  const int dw = dest->width, dh = dest->height, sw = src->width, sh = src->height;
  int dy = wrap(y, dh);
  const int dx0 = wrap(x, dw);
  for (int j = 0; j < sh; j++) {
    const P* sp = row<P>(src, j);
    P* d = row<P>(dest, dy);
    int dx = dx0;
    for (int i = 0; i < sw; i++) {
      if (sp[i] != key) {
        if constexpr (ThroughPutPixel)
          PutPixel(dx, dy, sp[i], dest);
        else
          d[dx] = sp[i];
      }
      if (++dx == dw) dx = 0;
    }
    if (++dy == dh) dy = 0;
  }
}

}  // namespace

void fillScaleMembers(Members& m, int depth, Blend b) {
  forDepth(depth, b, [&](auto f, auto op, auto, auto) {
    using P = typename decltype(f)::P;
    using Op = decltype(op);
    m.ScaleBlit = scaleBlit<P, Op, false>;
    m.TScaleBlit = scaleBlit<P, Op, true>;
    m.WrapBlit = wrapBlit<P, Op, false>;
    m.TWrapBlit = wrapBlit<P, Op, true>;
    m.BlitWrap = b == Blend::plain ? blitWrap<P, false> : blitWrap<P, true>;
  });
}

}  // namespace dd
}  // namespace h3
