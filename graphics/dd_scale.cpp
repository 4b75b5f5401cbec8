// Blitters that walk the source other than one to one: ScaleBlit (16.16 steps), the
// tiling WrapBlit, the torus BlitWrap, and RotScale (rotation and shrinking).
#include <cmath>

#include "graphics/dd_members.h"

namespace h3 {
namespace dd {
namespace {

// The remainder of v by m (m > 0), never negative.
inline int wrap(long long v, int m) {
  long long r = v % m;
  return int(r < 0 ? r + m : r);
}

// Nearest-pixel scaling to dw x dh, rounding down, in 16.16 steps.
template <class P, class Op, bool Trans>
H3_PIXEL_LOOP void scaleBlit(int x, int y, int dw, int dh, image* src, image* dest) {
  if (dw <= 0 || dh <= 0 || !usable(src) || !usable(dest)) return;
  Span s;
  if (!clipRect(area(dest), x, y, dw, dh, s)) return;
  const long long xstep = (long long)src->width * 65536 / dw;
  const long long ystep = (long long)src->height * 65536 / dh;
  const long long xstart = xstep * s.sx;
  long long srow = (ystep * s.sy) >> 16, frac = (ystep * s.sy) & 0xFFFF;
  auto write = Writer<P, Op, Trans>::make();
  const int w = s.w, h = s.h;
  for (int j = 0; j < h; j++) {
    const P* sp = row<P>(src, int(srow));
    P* d = row<P>(dest, s.y + j) + s.x;
    long long pos = xstart;
    for (int i = 0; i < w; i++, pos += xstep) write(d[i], sp[pos >> 16]);
    frac += ystep;
    srow += frac >> 16;
    frac &= 0xFFFF;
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

// Rotation by angle about the source's centre, shrunk by scale, centred on (cx, cy). The
// floating point work happens once; the walk is 16.16 fixed point.
template <class P, class Op>
H3_PIXEL_LOOP void rotScale(int cx, int cy, float angle, float scale, image* src, image* dest) {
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
  auto write = Writer<P, Op, true>::make();
  const P* sdata = pixels<P>(src);
  const long long spitch = src->pitch;
  for (long long j = 0; j < h; j++, ur += sn, vr += cs) {
    P* d = row<P>(dest, int(y + j)) + x;
    long long u = ur, v = vr;
    for (long long i = 0; i < w; i++, u += cs, v -= sn) {
      long long su = u >> 16, sv = v >> 16;
      if (su >= 0 && su < sw && sv >= 0 && sv < sh) write(d[i], sdata[sv * spitch + su]);
    }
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
    m.RotScale = rotScale<P, Op>;
  });
}

}  // namespace dd
}  // namespace h3
