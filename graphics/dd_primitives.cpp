// Depth-independent primitives: lines, boxes, filled rectangles, the midpoint ellipse,
// triangles, colour filters and region grabs, drawn only through the table's members.
#include <climits>
#include <cmath>

#include "graphics/dd_pixel.h"

namespace h3 {

namespace {

int sat(long long v) { return int(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, v))); }

// Ellipses wider or taller than this are not drawn: their error terms would leave 64 bits.
constexpr long long kMaxOval = 1 << 20;

}  // namespace

void dd_Line(int x1, int y1, int x2, int y2, int c, image* dest) {
  const long long dx = (long long)x2 - x1, dy = (long long)y2 - y1;
  const dd::Area a = dest ? dd::area(dest) : dd::Area{0, 0, -1, -1};
  if (!a.empty()) {
    // Only the steps whose major coordinate lies inside the clip area can draw, so the walk
    // is cut to those; the pixels are the same as for the whole walk.
    const bool steep = std::llabs(dx) < std::llabs(dy);
    const long long len = steep ? dy : dx;
    const long long from = steep ? y1 : x1;
    const long long lo = steep ? a.y1 : a.x1, hi = steep ? a.y2 : a.x2;
    const float k = steep ? float(dx) / float(dy) : (dx ? float(dy) / float(dx) : 0.0f);
    const long long s = len < 0 ? -1 : 1;
    long long t1 = 0, t2 = std::llabs(len) - 1;  // t = o * s over o = 0 .. len - s
    t1 = std::max(t1, s > 0 ? lo - from : from - hi);
    t2 = std::min(t2, s > 0 ? hi - from : from - lo);
    for (long long t = t1; t <= t2; t++) {
      long long o = t * s;
      long long minor = (long long)(float(o) * k);
      if (steep)
        PutPixel(sat(x1 + minor), sat(y1 + o), c, dest);
      else
        PutPixel(sat(x1 + o), sat(y1 + minor), c, dest);
    }
  }
  PutPixel(x2, y2, c, dest);
}

void dd_Box(int x1, int y1, int x2, int y2, int c, image* dest) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  HLine(x1, y1, x2, c, dest);
  HLine(x1, y2, x2, c, dest);
  VLine(x1, sat(y1 + 1LL), sat(y2 - 1LL), c, dest);
  VLine(x2, sat(y1 + 1LL), sat(y2 - 1LL), c, dest);
}

void dd_Rect(int x1, int y1, int x2, int y2, int c, image* dest) {
  if (!dest) return;
  if (y1 > y2) std::swap(y1, y2);
  const dd::Area a = dd::area(dest);
  // Rows outside the clip area draw nothing, so they are not visited.
  for (long long y = std::max(y1, a.y1), last = std::min(y2, a.y2); y <= last; y++) HLine(x1, int(y), x2, c, dest);
}

void dd_Oval(int x1, int y1, int x2, int y2, int c, bool filled, image* dest) {
  long long w = (long long)x2 - x1, h = (long long)y2 - y1;
  if (!dest || std::llabs(w) > kMaxOval || std::llabs(h) > kMaxOval) return;
  const long long w0sq = w * w;
  long long err = h * w * h, ex = 2 * err, ey;
  long long lastRow = 9999;
  // Draws one row of the initial width starting at left.
  auto drawRow = [&](long long left, long long rowy) {
    if (filled)
      HLine(sat(left), sat(rowy), sat(left + w - 1), c, dest);
    else {
      PutPixel(sat(left), sat(rowy), c, dest);
      PutPixel(sat(left + w), sat(rowy), c, dest);
    }
  };
  long long top = y1 + h / 2, bottom;
  drawRow(x1, top);
  long long xTop = x1, xBottom = x1;
  if (h % 2 == 0) {
    ey = -2 * w * w;
    bottom = top;
  } else {
    ey = 2 * w * w;
    bottom = top + 1;
    drawRow(x1, bottom);
  }
  const dd::Area a = dd::area(dest);
  auto visible = [&](long long rowy) { return rowy >= a.y1 && rowy <= a.y2; };
  while (w > 0) {
    if (err <= 0) {
      w -= 2;
      xTop += 1;
      xBottom += 1;
      ex -= 4 * h * h;
      err += ex;
    }
    if (err > 0) {
      top -= 1;
      bottom += 1;
      ey += 4 * w0sq;
      err -= ey;
    }
    if (!visible(top) && !visible(bottom)) {
      // Both rows lie outside the clip area: nothing to draw, only the error terms move.
    } else if (!filled || top == lastRow) {
      PutPixel(sat(xTop), sat(top), c, dest);
      PutPixel(sat(xTop + w), sat(top), c, dest);
      PutPixel(sat(xBottom), sat(bottom), c, dest);
      PutPixel(sat(xBottom + w), sat(bottom), c, dest);
    } else {
      HLine(sat(xTop), sat(top), sat(xTop + w - 1), c, dest);
      HLine(sat(xBottom), sat(bottom), sat(xBottom + w - 1), c, dest);
    }
    lastRow = top;
  }
}

void dd_Circle(int x, int y, int xr, int yr, int c, image* dest) {
  dd_Oval(sat((long long)x - xr), sat((long long)y - yr), sat((long long)x + xr - 1), sat((long long)y + yr - 1), c,
          false, dest);
}

void dd_Sphere(int x, int y, int xr, int yr, int c, image* dest) {
  dd_Oval(sat((long long)x - xr), sat((long long)y - yr), sat((long long)x + xr - 1), sat((long long)y + yr - 1), c,
          true, dest);
}

void dd_Triangle(int x1, int y1, int x2, int y2, int x3, int y3, int c, image* dest) {
  if (!dest) return;
  if (y3 < y1) { std::swap(x1, x3); std::swap(y1, y3); }
  if (y3 < y2) { std::swap(x2, x3); std::swap(y2, y3); }
  if (y2 < y1) { std::swap(x1, x2); std::swap(y1, y2); }
  const long long xa = x1, ya = y1, xb = x2, yb = y2, xc = x3, yc = y3;
  const long long longStep = (xc - xa) * 65536 / (yc == ya ? 1 : yc - ya);
  const dd::Area a = dd::area(dest);
  // Rows outside the clip area are skipped by computing each edge at its row directly;
  // the values are those that stepping row by row reaches.
  auto half = [&](long long from, long long to, long long sx, long long sy, long long shortStep) {
    for (long long y = std::max<long long>(from, a.y1), last = std::min<long long>(to - 1, a.y2); y <= last; y++) {
      long long shortX = sx * 65536 + (y - sy) * shortStep;
      long long longX = xa * 65536 + (y - ya) * longStep;
      HLine(sat(shortX >> 16), int(y), sat(longX >> 16), c, dest);
    }
  };
  if (ya != yb) half(ya, yb, xa, ya, (xb - xa) * 65536 / (yb - ya));
  if (yb != yc) half(yb, yc, xb, yb, (xc - xb) * 65536 / (yc - yb));
}

void dd_ColorFilter(int filter, image* dest) {
  if (filter <= CF_NONE || filter > CF_CUSTOM || !dest || !dest->data) return;
  const dd::Area a = dd::area(dest);
  for (int y = a.y1; y <= a.y2; y++) {
    for (int x = a.x1; x <= a.x2; x++) {
      int r, g, b;
      GetColor(ReadPixel(x, y, dest), r, g, b);
      const int m = (r + g + b) / 3;
      switch (filter) {
        case CF_GREY: r = g = b = m; break;
        case CF_GREYINV: r = g = b = 255 - m; break;
        case CF_INV: r = 255 - r; g = 255 - g; b = 255 - b; break;
        case CF_RED: r = m; g = b = 0; break;
        case CF_GREEN: g = m; r = b = 0; break;
        case CF_BLUE: b = m; r = g = 0; break;
        case CF_CUSTOM:
          r = cf_r1 + m * cf_rr / 255;
          g = cf_g1 + m * cf_gr / 255;
          b = cf_b1 + m * cf_br / 255;
          break;
      }
      PutPixel(x, y, MakeColor(r, g, b), dest);
    }
  }
}

static void grabRegion(int sx1, int sy1, int sx2, int sy2, int dx, int dy, image* src, image* dest,
                       void (*blit)(int, int, image*, image*)) {
  if (!src || !dest) return;
  if (sx1 > sx2) std::swap(sx1, sx2);
  if (sy1 > sy2) std::swap(sy1, sy2);
  const long long w = (long long)sx2 - sx1, h = (long long)sy2 - sy1;
  // The clip rectangle is clamped into dest, so a target region wholly beyond an edge
  // would otherwise become a one-pixel strip along that edge showing the wrong pixels.
  if (dx + w < 0 || dy + h < 0 || dx >= dest->width || dy >= dest->height) return;
  int cx1, cy1, cx2, cy2;
  dest->GetClip(cx1, cy1, cx2, cy2);
  dest->SetClip(dx, dy, sat(dx + w), sat(dy + h));
  blit(sat((long long)dx - sx1), sat((long long)dy - sy1), src, dest);
  dest->clip_x1 = cx1;
  dest->clip_y1 = cy1;
  dest->clip_x2 = cx2;
  dest->clip_y2 = cy2;
}

void GrabRegion(int sx1, int sy1, int sx2, int sy2, int dx, int dy, image* src, image* dest) {
  grabRegion(sx1, sy1, sx2, sy2, dx, dy, src, dest, Blit);
}

void TGrabRegion(int sx1, int sy1, int sx2, int sy2, int dx, int dy, image* src, image* dest) {
  grabRegion(sx1, sy1, sx2, sy2, dx, dy, src, dest, TBlit);
}

}  // namespace h3
