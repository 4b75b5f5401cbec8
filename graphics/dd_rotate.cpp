// RotScale: rotation about the source's centre with shrinking, a 16.16 walk of the source
// along each destination row over only the columns whose walk lies inside the source.
#include <cmath>
#include <cstdlib>

#include "graphics/dd_members.h"

namespace h3 {
namespace dd {
namespace {

constexpr int kRun = 1024;         // columns of one row sampled at a time
constexpr int kTile = 8;           // a tile is 8 columns wide and 8 or 4 rows tall
constexpr int kTileColumns = 512;  // columns of a band of tile rows sampled at a time

// floor(x / c) for c > 0.
inline long long floorDiv(long long x, long long c) { return x >= 0 ? x / c : -((-x + c - 1) / c); }

// One end of the rows' spans: for row j it is ceil(x_j / c), or floor(x_j / c) + 1 when
// strict, with x_j = x_0 + j * step. Kept as quotient and remainder and moved on one row
// at a time, so it is exact without a division per row.
struct Edge {
  long long q, r, c, sq, sr;
  bool strict;
  void start(long long x0, long long step, long long divisor, bool isStrict) {
    c = divisor, strict = isStrict;
    q = floorDiv(x0, c), r = x0 - q * c;
    sq = floorDiv(step, c), sr = step - sq * c;
  }
  long long value() const { return strict ? q + 1 : q + (r > 0); }
  void next() {
    q += sq, r += sr;
    if (r >= c) r -= c, q++;
  }
};

// The columns where one coordinate of the walk lies in [0, limit), row after row: at
// column i of the current row the coordinate is a + i * colStep; each row adds rowStep.
struct Bound {
  long long a, rowStep, colStep, limit;
  Edge lo, hi;  // the first column inside and the first one past it
  Bound(long long a0, long long rowStep_, long long colStep_, long long limit_)
      : a(a0), rowStep(rowStep_), colStep(colStep_), limit(limit_) {
    if (colStep > 0) {  // a + i * colStep >= 0 and < limit
      lo.start(-a, -rowStep, colStep, false);
      hi.start(limit - a, -rowStep, colStep, false);
    } else if (colStep < 0) {  // i * -colStep > a - limit and <= a
      lo.start(a - limit, rowStep, -colStep, true);
      hi.start(a, rowStep, -colStep, true);
    }
  }
  void cut(long long& first, long long& end) const {
    if (colStep == 0) {
      if (a < 0 || a >= limit) end = first;
    } else {
      first = std::max(first, lo.value());
      end = std::min(end, hi.value());
    }
  }
  void next() {
    a += rowStep;
    if (colStep) lo.next(), hi.next();
  }
};

// The clipped walk: destination row j starts at (ur + j * sn, vr + j * cs) and each column
// adds (cs, -sn); source pixel (u >> 16, v >> 16).
template <class P>
struct Walk {
  const P* sdata;
  long long spitch;
  int sw, sh;
  long long ur, vr, cs, sn;
  long long x, y, w, h;  // the clipped destination rectangle

  long long rowU(long long j) const { return ur + j * sn; }
  long long rowV(long long j) const { return vr + j * cs; }
};

// The columns of each row, from the first row down, whose walk lies inside the source.
struct Spans {
  Bound u, v;
  long long w;
  template <class P>
  explicit Spans(const Walk<P>& wk)
      : u(wk.ur, wk.sn, wk.cs, (long long)wk.sw << 16), v(wk.vr, wk.cs, -wk.sn, (long long)wk.sh << 16), w(wk.w) {}
  // The next row's [first, end).
  void next(long long& first, long long& end) {
    first = 0, end = w;
    u.cut(first, end);
    v.cut(first, end);
    u.next();
    v.next();
  }
};

// The source pixels of n steps from (u, v), every one inside the source: their offsets
// are computed in 32 bits, several at a time, then fetched.
template <class P>
H3_PIXEL_LOOP void sampleWalk(const P* sdata, int32_t pitch, int32_t u, int32_t v, int32_t cs, int32_t sn, int n,
                              int32_t* at, P* out) {
  for (int k = 0; k < n; k++) at[k] = ((v - k * sn) >> 16) * pitch + ((u + k * cs) >> 16);
  for (int k = 0; k < n; k++) out[k] = sdata[at[k]];
}

template <class P, class Op>
void drawRow(const Walk<P>& wk, Spans& spans, long long j, image* dest) {
  long long first, end;
  spans.next(first, end);
  P* d = row<P>(dest, int(wk.y + j)) + wk.x;
  int32_t at[kRun];
  P buf[kRun];
  for (long long i = first; i < end; i += kRun) {
    const int n = int(std::min<long long>(kRun, end - i));
    sampleWalk(wk.sdata, int32_t(wk.spitch), int32_t(wk.rowU(j) + i * wk.cs), int32_t(wk.rowV(j) - i * wk.sn),
               int32_t(wk.cs), int32_t(wk.sn), n, at, buf);
    writeRow<P, Op, true>(d + i, buf, n);
  }
}

// Tiles: a row's walk crosses a new source row every pixel or two, so fetching pixel by
// pixel costs a load each. The source pixels of an 8 x 8 tile of destination pixels lie in
// a small window instead (at most 16 x 16 while the two steps together stay below 15/7 of
// a pixel: up to scale 1.5 at any angle);
// the window's rows are loaded whole and every pixel of the tile is picked out of them by
// permutes of 64 words or 32 double words at a time. Lanes of a tile that lie outside the
// source pick garbage, which is never written.
//
// A lane's window index, row * 16 + column, is worked out in 16-bit lanes: its offset d
// from the tile's first position p splits into d_hi * 65536 + d_lo, so (p + d) >> 16 is
// (p >> 16) + d_hi, plus one when d_lo + (p & 0xFFFF) carries. The d_hi parts of both
// coordinates make one constant per lane; the tile adds its own constant and the carries.
// Everything is taken modulo 2^16, which cannot change an index within the window.
struct TilePlan {
  // Per vector of 32 lanes (tile rows 0-3, then rows 4-7, eight columns each).
  alignas(64) int16_t whole[2][32];          // 16 * dv_hi + du_hi
  alignas(64) uint16_t ulo[2][32], vlo[2][32];
  alignas(64) uint16_t column[32];           // the column of each lane within its tile
  alignas(64) uint16_t laneRow[32];          // and its row within the first four
  int32_t umin, vmin;  // offsets of the tile's smallest u and v from its first position
  int height;          // tile rows, 8 or 4
  int rows;            // source rows a window holds
};

// Tiles 8 rows tall, or 4 when that needs fewer window rows per tile row (a steep walk
// down the source), if their windows fit in 16 x 16.
template <class P>
bool planTiles(const Walk<P>& wk, TilePlan& t) {
  if (!cpuHasAvx512() || wk.sw < 16 || wk.sw >= 16384 || wk.sh >= 16384) return false;
  const long long acs = std::llabs(wk.cs), asn = std::llabs(wk.sn);
  const int unit = sizeof(P) == 2 ? 4 : 2;  // source rows per permute table
  // Positions within a tile of height h differ by at most (7 |cs| + (h - 1) |sn|) >> 16
  // pixels across and ((h - 1) |cs| + 7 |sn|) >> 16 down, so the tile meets at most that
  // many plus two columns and rows.
  auto fits = [&](int h, int& rows) {
    const long long across = (((kTile - 1) * acs + (h - 1) * asn) >> 16) + 2;
    const long long down = (((h - 1) * acs + (kTile - 1) * asn) >> 16) + 2;
    rows = int((down + unit - 1) / unit * unit);
    return across <= 16 && down <= 16 && wk.sh >= rows;
  };
  int rows8 = 0, rows4 = 0;
  const bool tall = fits(8, rows8), low = fits(4, rows4);
  if (!tall && !low) return false;
  t.height = tall && !(low && 2 * rows4 < rows8) ? 8 : 4;
  t.rows = t.height == 8 ? rows8 : rows4;
  const int32_t cs = int32_t(wk.cs), sn = int32_t(wk.sn), last = t.height - 1;
  for (int q = 0; q < 2; q++)
    for (int l = 0; l < 32; l++) {
      const int r = 4 * q + l / kTile, c = l % kTile;
      const int32_t du = c * cs + r * sn, dv = r * cs - c * sn;
      t.whole[q][l] = int16_t(16 * (dv >> 16) + (du >> 16));
      t.ulo[q][l] = uint16_t(du & 0xFFFF), t.vlo[q][l] = uint16_t(dv & 0xFFFF);
      t.column[l] = uint16_t(c), t.laneRow[l] = uint16_t(l / kTile);
    }
  t.umin = (kTile - 1) * std::min(cs, 0) + last * std::min(sn, 0);
  t.vmin = last * std::min(cs, 0) + (kTile - 1) * std::min(-sn, 0);
  return true;
}

#ifdef H3_X86_KERNELS
#define H3_AVX512 __attribute__((target("avx512f,avx512bw,avx512vl")))

// Source rows r and r + 1 of a window, 16 pixels each, in one vector.
H3_AVX512 inline __m512i windowRows(const uint16_t* base, long long pitch, int r) {
  const __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(base + r * pitch));
  const __m256i second = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(base + (r + 1) * pitch));
  return _mm512_inserti64x4(_mm512_castsi256_si512(first), second, 1);
}
H3_AVX512 inline void put(uint16_t* to, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(to), v); }
H3_AVX512 inline void put(uint32_t* to, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), v); }
// Eight pixels where the mask has a bit; the others are left as they are (and are never
// touched, so they may lie beyond the row).
H3_AVX512 inline void store8(uint16_t* to, __mmask8 m, __m128i v) { _mm_mask_storeu_epi16(to, m, v); }
H3_AVX512 inline void store8(uint32_t* to, __mmask8 m, __m256i v) { _mm256_mask_storeu_epi32(to, m, v); }

// The columns [first, end) of each tile row that are drawn, relative to the band's first
// column; tiles from inner to innerEnd lie within every row's columns.
struct TileBounds {
  alignas(16) uint16_t first[8], end[8];
  int inner, innerEnd;
};

// Fills out[r][0, n) (n a multiple of 8) with the source pixels of tile row r, starting
// from the position (u0, v0) of row 0 and column 0. Positions wrap in 32 bits: those
// inside the source are exact. Direct: out[r] are the destination rows, and only the
// pixels within the bounds that are not the colour key are stored (a plain transparent
// copy without a second pass).
template <class P, bool Direct, int Height>
H3_AVX512 void sampleTiles(const Walk<P>& wk, const TilePlan& t, int32_t u0, int32_t v0, int n, P* const* rowsOut,
                           const TileBounds& bounds, P key) {
  // Everything the loop reads is copied into locals: the stores below may alias anything.
  const uint32_t cs8 = uint32_t(wk.cs) * kTile, sn8 = uint32_t(wk.sn) * kTile;
  const long long pitch = wk.spitch;
  const int sw = wk.sw, sh = wk.sh, rows = t.rows, inner = bounds.inner, innerEnd = bounds.innerEnd;
  const uint32_t umin = uint32_t(t.umin), vmin = uint32_t(t.vmin);
  const P* const sdata = wk.sdata;
  constexpr int Q = Height / 4;  // vectors of 32 lanes per tile
  P* out[Height];
  for (int r = 0; r < Height; r++) out[r] = rowsOut[r];
  const __m512i whole[2] = {_mm512_load_si512(t.whole[0]), _mm512_load_si512(t.whole[1])};
  const __m512i ulo[2] = {_mm512_load_si512(t.ulo[0]), _mm512_load_si512(t.ulo[1])};
  const __m512i vlo[2] = {_mm512_load_si512(t.vlo[0]), _mm512_load_si512(t.vlo[1])};
  const __m512i column = _mm512_load_si512(t.column);
  // Each lane's row bounds: the eight rows' values spread to their lanes.
  const __m512i laneRow[2] = {_mm512_load_si512(t.laneRow),
                              _mm512_add_epi16(_mm512_load_si512(t.laneRow), _mm512_set1_epi16(4))};
  const __m512i rowFirst = _mm512_castsi128_si512(_mm_load_si128(reinterpret_cast<const __m128i*>(bounds.first)));
  const __m512i rowEnd = _mm512_castsi128_si512(_mm_load_si128(reinterpret_cast<const __m128i*>(bounds.end)));
  const __m512i first[2] = {_mm512_permutexvar_epi16(laneRow[0], rowFirst), _mm512_permutexvar_epi16(laneRow[1], rowFirst)};
  const __m512i end[2] = {_mm512_permutexvar_epi16(laneRow[0], rowEnd), _mm512_permutexvar_epi16(laneRow[1], rowEnd)};
  const __m512i one = _mm512_set1_epi16(1), sixteen = _mm512_set1_epi16(16);
  uint32_t bu = uint32_t(u0), bv = uint32_t(v0);
  for (int k = 0; k < n; k += kTile, bu += cs8, bv -= sn8) {
    const int su0 = std::max(0, std::min(int32_t(bu + umin) >> 16, sw - 16));
    const int sv0 = std::max(0, std::min(int32_t(bv + vmin) >> 16, sh - rows));
    const P* base = sdata + sv0 * pitch + su0;
    const __m512i offset = _mm512_set1_epi16(short(16 * ((int32_t(bv) >> 16) - sv0) + (int32_t(bu) >> 16) - su0));
    const __m512i ucarry = _mm512_set1_epi16(short(0xFFFF - (bu & 0xFFFF)));
    const __m512i vcarry = _mm512_set1_epi16(short(0xFFFF - (bv & 0xFFFF)));
    __m512i at[Q];  // window index of each lane
    for (int q = 0; q < Q; q++) {
      const __m512i i = _mm512_add_epi16(whole[q], offset);
      const __m512i iu = _mm512_mask_add_epi16(i, _mm512_cmpgt_epu16_mask(ulo[q], ucarry), i, one);
      at[q] = _mm512_mask_add_epi16(iu, _mm512_cmpgt_epu16_mask(vlo[q], vcarry), iu, sixteen);
    }
    __mmask32 drawn[Q];  // lanes within their row's bounds (Direct)
    for (int q = 0; q < Q; q++) drawn[q] = ~0u;
    if (Direct && (k < inner || k >= innerEnd)) {
      const __m512i col = _mm512_add_epi16(column, _mm512_set1_epi16(short(k)));
      for (int q = 0; q < Q; q++)
        drawn[q] = _mm512_cmpge_epu16_mask(col, first[q]) & _mm512_cmplt_epu16_mask(col, end[q]);
    }
    if constexpr (sizeof(P) == 2) {
      // Two window rows of 16 pixels per vector, a table of four rows per permute.
      __m512i lo = windowRows(base, pitch, 0), hi = windowRows(base, pitch, 2), got[Q];
      for (int q = 0; q < Q; q++) got[q] = _mm512_permutex2var_epi16(lo, at[q], hi);
      for (int r = 4; r < rows; r += 4) {
        lo = windowRows(base, pitch, r), hi = windowRows(base, pitch, r + 2);
        const __m512i from = _mm512_set1_epi16(short(r * 16));
        for (int q = 0; q < Q; q++)
          got[q] = _mm512_mask_mov_epi16(got[q], _mm512_cmpge_epu16_mask(at[q], from), _mm512_permutex2var_epi16(lo, at[q], hi));
      }
      for (int q = 0; q < Q; q++) {
        uint32_t m = ~0u;
        if constexpr (Direct) m = drawn[q] & _mm512_cmpneq_epi16_mask(got[q], _mm512_set1_epi16(short(key)));
        P* const* o = out + 4 * q;
        if constexpr (Direct) {
          store8(o[0] + k, __mmask8(m), _mm512_castsi512_si128(got[q]));
          store8(o[1] + k, __mmask8(m >> 8), _mm512_extracti32x4_epi32(got[q], 1));
          store8(o[2] + k, __mmask8(m >> 16), _mm512_extracti32x4_epi32(got[q], 2));
          store8(o[3] + k, __mmask8(m >> 24), _mm512_extracti32x4_epi32(got[q], 3));
        } else {
          put(o[0] + k, _mm512_castsi512_si128(got[q]));
          put(o[1] + k, _mm512_extracti32x4_epi32(got[q], 1));
          put(o[2] + k, _mm512_extracti32x4_epi32(got[q], 2));
          put(o[3] + k, _mm512_extracti32x4_epi32(got[q], 3));
        }
      }
    } else {
      // One window row of 16 pixels per vector, a table of two rows per permute; the
      // indices widened to double words, two tile rows per vector.
      __m512i idx[2 * Q];
      for (int q = 0; q < Q; q++) {
        idx[2 * q] = _mm512_cvtepu16_epi32(_mm512_castsi512_si256(at[q]));
        idx[2 * q + 1] = _mm512_cvtepu16_epi32(_mm512_extracti64x4_epi64(at[q], 1));
      }
      __m512i lo = _mm512_loadu_si512(base), hi = _mm512_loadu_si512(base + pitch), got[2 * Q];
      for (int q = 0; q < 2 * Q; q++) got[q] = _mm512_permutex2var_epi32(lo, idx[q], hi);
      for (int r = 2; r < rows; r += 2) {
        lo = _mm512_loadu_si512(base + r * pitch), hi = _mm512_loadu_si512(base + (r + 1) * pitch);
        const __m512i from = _mm512_set1_epi32(r * 16);
        for (int q = 0; q < 2 * Q; q++)
          got[q] = _mm512_mask_mov_epi32(got[q], _mm512_cmpge_epi32_mask(idx[q], from), _mm512_permutex2var_epi32(lo, idx[q], hi));
      }
      for (int q = 0; q < 2 * Q; q++) {
        if constexpr (Direct) {
          const uint32_t m = (drawn[q / 2] >> (16 * (q % 2))) & _mm512_cmpneq_epi32_mask(got[q], _mm512_set1_epi32(int(key)));
          store8(out[2 * q] + k, __mmask8(m), _mm512_castsi512_si256(got[q]));
          store8(out[2 * q + 1] + k, __mmask8(m >> 8), _mm512_extracti64x4_epi64(got[q], 1));
        } else {
          put(out[2 * q] + k, _mm512_castsi512_si256(got[q]));
          put(out[2 * q + 1] + k, _mm512_extracti64x4_epi64(got[q], 1));
        }
      }
    }
  }
}
#endif

// Draws the 8 rows from j0 by tiles, over the columns where any of them meets the source.
// A plain transparent copy stores straight into the destination; a blend goes through
// row buffers.
template <class P, class Op, int Height>
void drawTileRows(const Walk<P>& wk, Spans& spans, const TilePlan& t, long long j0, image* dest) {
#ifdef H3_X86_KERNELS
  constexpr bool kDirect = std::is_same_v<Op, OpCopy>;
  long long first[Height], end[Height], lo = wk.w, hi = 0, innerLo = 0, innerHi = wk.w;
  for (int r = 0; r < Height; r++) {
    spans.next(first[r], end[r]);
    if (first[r] < end[r]) lo = std::min(lo, first[r]), hi = std::max(hi, end[r]);
    innerLo = std::max(innerLo, first[r]), innerHi = std::min(innerHi, end[r]);
  }
  P bufs[kDirect ? 1 : Height][kDirect ? 1 : kTileColumns];
  P* out[Height];
  TileBounds bounds{};
  for (long long c0 = lo; c0 < hi; c0 += kTileColumns) {
    const int n = int(std::min<long long>(kTileColumns, hi - c0));
    for (int r = 0; r < Height; r++) {
      out[r] = kDirect ? row<P>(dest, int(wk.y + j0 + r)) + wk.x + c0 : bufs[kDirect ? 0 : r];
      const long long f = std::max(first[r], c0) - c0, e = std::min(end[r], c0 + n) - c0;
      bounds.first[r] = uint16_t(f < e ? f : 0), bounds.end[r] = uint16_t(f < e ? e : 0);
    }
    // Tiles wholly inside every row's columns: [inner, innerEnd) in multiples of 8.
    bounds.inner = int((std::max(innerLo - c0, 0LL) + kTile - 1) / kTile * kTile);
    bounds.innerEnd = int(std::max(0LL, std::min<long long>(innerHi - c0, n)) / kTile * kTile);
    sampleTiles<P, kDirect, Height>(wk, t, int32_t(uint64_t(wk.rowU(j0) + c0 * wk.cs)), int32_t(uint64_t(wk.rowV(j0) - c0 * wk.sn)),
                            (n + kTile - 1) / kTile * kTile, out, bounds, P(transColor));
    if constexpr (!kDirect)
      for (int r = 0; r < Height; r++) {
        const long long f = std::max(first[r], c0), e = std::min(end[r], c0 + n);
        if (f < e) writeRow<P, Op, true>(row<P>(dest, int(wk.y + j0 + r)) + wk.x + f, out[r] + (f - c0), int(e - f));
      }
  }
#endif
}

// Rotation by angle about the source's centre, shrunk by scale, centred on (cx, cy). The
// floating point work happens once; the walk is 16.16 fixed point.
template <class P, class Op>
void rotScale(int cx, int cy, float angle, float scale, image* src, image* dest) {
  if (!usable(src) || !usable(dest) || !std::isfinite(angle) || !(scale > 0) || !std::isfinite(scale)) return;
  const int sw = src->width, sh = src->height;
  const float A = float(atan2(double(sw), double(sh)));
  const float qw = float(sw) / scale, qh = float(sh) / scale;
  const double diag = double(qw) * sin(double(A)) + double(qh) * cos(double(A));
  // Beyond this the square is far larger than any surface, and the steps would vanish.
  if (!(diag > 1) || diag >= double(1 << 30)) return;
  const long long size = (long long)diag;
  const long long half = size >> 1;
  const long long sn = (long long)(sin(-double(angle)) * 65536.0 * double(scale));
  const long long cs = (long long)(cos(-double(angle)) * 65536.0 * double(scale));
  long long ur = (long long)(sw >> 1) * 65536 - (cs + sn) * half;
  long long vr = (long long)(sh >> 1) * 65536 - (cs - sn) * half;
  const Area a = area(dest);
  long long x = (long long)cx - half, y = (long long)cy - half, w = size, h = size;
  if (a.empty() || size <= 1 || x > a.x2 || y > a.y2 || x + w < a.x1 || y + h < a.y1) return;
  if (x + w > a.x2) w = a.x2 - x + 1;
  if (y + h > a.y2) h = a.y2 - y + 1;
  if (x < a.x1) {
    long long d = a.x1 - x;
    ur += d * cs;
    vr -= d * sn;
    w -= d;
    x = a.x1;
  }
  if (y < a.y1) {
    long long d = a.y1 - y;
    ur += d * sn;
    vr += d * cs;
    h -= d;
    y = a.y1;
  }
  if (w <= 0 || h <= 0) return;
  const Walk<P> wk{pixels<P>(src), src->pitch, sw, sh, ur, vr, cs, sn, x, y, w, h};
  Spans spans(wk);
  // Inside the source the walk's positions are below 2^31 and a run's steps add up to
  // less than that: then 32 bits hold every offset. An image drawn onto itself keeps the
  // order of the definition, one pixel after the other.
  const bool narrow = sw < 32768 && sh < 32768 && (long long)src->pitch * sh < (1LL << 31) &&
                      std::llabs(cs) < (1LL << 20) && std::llabs(sn) < (1LL << 20);
  if (!narrow || sharesPixels<P>(src, dest)) {
    const auto write = Writer<P, Op, true>::make();
    for (long long j = 0; j < h; j++) {
      long long first, end;
      spans.next(first, end);
      P* d = row<P>(dest, int(y + j)) + x;
      long long u = wk.rowU(j) + first * cs, v = wk.rowV(j) - first * sn;
      for (long long i = first; i < end; i++, u += cs, v -= sn) write(d[i], wk.sdata[(v >> 16) * wk.spitch + (u >> 16)]);
    }
    return;
  }
  long long j = 0;
  TilePlan plan;
  if (planTiles(wk, plan)) {
    if (plan.height == 8)
      for (; j + 8 <= h; j += 8) drawTileRows<P, Op, 8>(wk, spans, plan, j, dest);
    else
      for (; j + 4 <= h; j += 4) drawTileRows<P, Op, 4>(wk, spans, plan, j, dest);
  }
  for (; j < h; j++) drawRow<P, Op>(wk, spans, j, dest);
}

}  // namespace

void fillRotateMembers(Members& m, int depth, Blend b) {
  forDepth(depth, b, [&](auto f, auto op, auto, auto) {
    m.RotScale = rotScale<typename decltype(f)::P, decltype(op)>;
  });
}

}  // namespace dd
}  // namespace h3
