// The colour filters, scaling, rotation and mosaic against plain per-pixel models of their
// definitions, through every loop the processor offers (portable, AVX2, AVX-512).
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>

#include "draw_support.h"

using namespace h3;
using namespace h3test;

namespace {

uint32_t Next(uint32_t& seed) { return seed = seed * 1664525u + 1013904223u; }

// A w x h image whose rows are pad pixels longer than it, as a shell's are.
Image Padded(int w, int h, int pad) {
  Image img(new image(w + pad, h));
  Clear(0, img.get());
  img->width = w;
  img->SetClip(0, 0, w - 1, h - 1);
  return img;
}

// Random pixels, every keyEvery-th (about) the transparent colour; at 32 bpp the unused top
// byte is random too.
Image Noise(int w, int h, int pad, uint32_t seed, int keyEvery) {
  Image img = Padded(w, h, pad);
  const uint32_t full = vid_bpp == 32 ? 0xFFFFFFFFu : vid_bpp == 16 ? 0xFFFFu : 0x7FFFu;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      const uint32_t v = Next(seed);
      PutPixel(x, y, keyEvery && (v >> 24) % keyEvery == 0 ? transColor : int((v ^ (v << 11)) & full), img.get());
    }
  return img;
}

// A copy with the same size, pitch, clip and pixels.
Image Copy(const image* img) {
  Image c(new image(img->pitch, img->height));
  memcpy(c->data, img->data, size_t(img->pitch) * img->height * vid_bytesperpixel);
  c->width = img->width;
  c->SetClip(img->clip_x1, img->clip_y1, img->clip_x2, img->clip_y2);
  return c;
}

// Every pixel of every row, the bytes beyond the width included.
std::vector<uint8_t> Bytes(const image* img) {
  const uint8_t* p = static_cast<const uint8_t*>(img->data);
  return std::vector<uint8_t>(p, p + size_t(img->pitch) * img->height * vid_bytesperpixel);
}

// The destination rectangle (x, y, w, h) cut by dest's clip rectangle; sx, sy: the columns
// and rows cut off at the left and top.
bool ClipModel(const image* dest, long long x, long long y, long long w, long long h, long long& sx, long long& sy,
               long long& x1, long long& y1, long long& x2, long long& y2) {
  x1 = std::max<long long>(x, dest->clip_x1), y1 = std::max<long long>(y, dest->clip_y1);
  x2 = std::min<long long>(x + w - 1, dest->clip_x2), y2 = std::min<long long>(y + h - 1, dest->clip_y2);
  sx = x1 - x, sy = y1 - y;
  return w > 0 && h > 0 && x1 <= x2 && y1 <= y2;
}

// ScaleBlit as defined: 16.16 steps, each destination pixel through PutPixel.
void ScaleModel(int x, int y, int dw, int dh, image* src, image* dest, bool keyed) {
  long long sx, sy, x1, y1, x2, y2;
  if (!ClipModel(dest, x, y, dw, dh, sx, sy, x1, y1, x2, y2)) return;
  const long long xstep = (long long)src->width * 65536 / dw, ystep = (long long)src->height * 65536 / dh;
  long long srow = (ystep * sy) >> 16, frac = (ystep * sy) & 0xFFFF;
  for (long long j = y1; j <= y2; j++) {
    long long pos = xstep * sx;
    for (long long i = x1; i <= x2; i++, pos += xstep) {
      const int s = ReadPixel(int(pos >> 16), int(srow), src);
      if (!keyed || s != transColor) PutPixel(int(i), int(j), s, dest);
    }
    frac += ystep;
    srow += frac >> 16;
    frac &= 0xFFFF;
  }
}

// RotScale as defined: the square, its clip, and a walk that tests every step.
void RotModel(int cx, int cy, float angle, float scale, image* src, image* dest) {
  const int sw = src->width, sh = src->height;
  const float A = float(atan2(double(sw), double(sh)));
  const float qw = float(sw) / scale, qh = float(sh) / scale;
  const long long size = (long long)(double(qw) * sin(double(A)) + double(qh) * cos(double(A))), half = size >> 1;
  const long long sn = (long long)(sin(-double(angle)) * 65536.0 * double(scale));
  const long long cs = (long long)(cos(-double(angle)) * 65536.0 * double(scale));
  long long ur = (long long)(sw >> 1) * 65536 - (cs + sn) * half, vr = (long long)(sh >> 1) * 65536 - (cs - sn) * half;
  long long x = cx - half, y = cy - half, w = size, h = size;
  if (size <= 1 || x > dest->clip_x2 || y > dest->clip_y2 || x + w < dest->clip_x1 || y + h < dest->clip_y1) return;
  if (x + w > dest->clip_x2) w = dest->clip_x2 - x + 1;
  if (y + h > dest->clip_y2) h = dest->clip_y2 - y + 1;
  if (x < dest->clip_x1) {
    const long long d = dest->clip_x1 - x;
    ur += d * cs, vr -= d * sn, w -= d, x = dest->clip_x1;
  }
  if (y < dest->clip_y1) {
    const long long d = dest->clip_y1 - y;
    ur += d * sn, vr += d * cs, h -= d, y = dest->clip_y1;
  }
  for (long long j = 0; j < h; j++, ur += sn, vr += cs) {
    long long u = ur, v = vr;
    for (long long i = 0; i < w; i++, u += cs, v -= sn) {
      const long long su = u >> 16, sv = v >> 16;
      if (su < 0 || su >= sw || sv < 0 || sv >= sh) continue;
      const int s = ReadPixel(int(su), int(sv), src);
      if (s != transColor) PutPixel(int(x + i), int(y + j), s, dest);
    }
  }
}

// Mosaic as defined: blocks from the clip rectangle's corner, channel averages.
void MosaicModel(int xs, int ys, image* dest) {
  if (vid_bpp == 15) return;
  for (long long bx = dest->clip_x1; bx <= dest->clip_x2; bx += xs)
    for (long long by = dest->clip_y1; by <= dest->clip_y2; by += ys) {
      const long long x2 = std::min<long long>(bx + xs - 1, dest->clip_x2), y2 = std::min<long long>(by + ys - 1, dest->clip_y2);
      long long sum[3] = {0, 0, 0};
      for (long long y = by; y <= y2; y++)
        for (long long x = bx; x <= x2; x++) {
          int c[3];
          GetColor(ReadPixel(int(x), int(y), dest), c[0], c[1], c[2]);
          for (int k = 0; k < 3; k++) sum[k] += c[k];
        }
      const long long n = (x2 - bx + 1) * (y2 - by + 1);
      const int colour = MakeColor(int(sum[0] / n), int(sum[1] / n), int(sum[2] / n));
      for (long long y = by; y <= y2; y++)
        for (long long x = bx; x <= x2; x++) PutPixel(int(x), int(y), colour, dest);
    }
}

struct Clip {
  int x1, y1, x2, y2;
};

// Runs draw on one copy of dest and model on another, under each loop limit and lucency,
// and expects the same bytes.
void ExpectSame(const image* dest, const std::vector<Clip>& clips, const std::vector<int>& lucencies,
                const std::function<void(image*)>& draw, const std::function<void(image*)>& model) {
  for (const Clip& c : clips)
    for (int lucency : lucencies) {
      Image want = Copy(dest);
      want->SetClip(c.x1, c.y1, c.x2, c.y2);
      SetLucent(lucency);
      model(want.get());
      for (int limit : {2, 1, 0}) {
        SCOPED_TRACE(testing::Message() << "clip " << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2
                                        << " lucency " << lucency << " loop limit " << limit);
        Image got = Copy(dest);
        got->SetClip(c.x1, c.y1, c.x2, c.y2);
        dd_kernel_limit = limit;
        draw(got.get());
        dd_kernel_limit = 2;
        ASSERT_TRUE(Bytes(got.get()) == Bytes(want.get()));
      }
      SetLucent(0);
    }
}

}  // namespace

// Every filter, with several custom colour pairs, gives exactly the per-pixel definition
// (dd_ColorFilter: read, split, recolour, PutPixel): every colour at 15 and 16 bpp and a
// large sample at 32 bpp, opaque; a clipped part of them under two lucencies.
TEST(ColorFilterModel, EveryFilterGivesThePerPixelDefinition) {
  const int customs[][6] = {
      {40, 20, 0, 215, 210, 180},  // first colour, then second minus first
      {255, 128, 0, -255, -128, 255},
      {10, 20, 250, 240, 0, -250},
      {7, 7, 7, 0, 0, 0},
      {300, -20, 7, 1000, -900, 3},  // beyond what the script function can set
  };
  for (int bpp : {16, 15, 32}) {
    UseDepth(bpp);
    uint32_t seed = 99;
    Image all = Padded(256, 256, 3);
    for (int y = 0; y < 256; y++)
      for (int x = 0; x < 256; x++)
        PutPixel(x, y, bpp == 32 ? int(Next(seed)) : y * 256 + x, all.get());
    for (int filter = CF_GREY; filter <= CF_CUSTOM; filter++)
      for (const auto& c : customs) {
        if (filter != CF_CUSTOM && &c != &customs[0]) continue;
        cf_r1 = c[0], cf_g1 = c[1], cf_b1 = c[2], cf_rr = c[3], cf_gr = c[4], cf_br = c[5];
        for (int lucency : {0, 50, 25}) {
          SCOPED_TRACE(testing::Message() << bpp << " bpp, filter " << filter << ", custom " << c[0] << " "
                                          << c[3] << ", lucency " << lucency);
          Image got = Copy(all.get()), want = Copy(all.get());
          if (lucency) got->SetClip(5, 3, 52, 42), want->SetClip(5, 3, 52, 42);
          SetLucent(lucency);
          ColorFilter(filter, got.get());
          dd_ColorFilter(filter, want.get());
          SetLucent(0);
          ASSERT_TRUE(Bytes(got.get()) == Bytes(want.get()));
        }
      }
  }
  cf_r1 = cf_g1 = cf_b1 = cf_rr = cf_gr = cf_br = 0;
}

TEST_P(AtDepth, ScaleBlitsMatchTheStepsPixelForPixel) {
  const struct {
    int sw, sh, pad, x, y, dw, dh;
  } cases[] = {
      {13, 9, 0, 0, 0, 70, 50},     {13, 9, 2, -7, -3, 37, 29},  {37, 53, 3, 9, 11, 7, 5},  {35, 25, 0, 0, 0, 70, 50},
      {64, 48, 1, -3, 2, 64, 48},   {40, 30, 0, 5, 5, 61, 47},   {2, 2, 0, 1, 1, 4, 4},     {70, 50, 0, -100, -50, 300, 200},
      {9, 40, 0, 0, 0, 130, 2},     {100, 3, 5, 3, 40, 17, 100}, {70, 20, 0, 0, 0, 64, 20},  {33, 10, 1, 2, 3, 32, 30},
  };
  const std::vector<Clip> clips = {{0, 0, 69, 49}, {3, 5, 60, 41}, {0, 20, 69, 20}};
  for (const auto& c : cases)
    for (bool keyed : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.sw << "x" << c.sh << " to " << c.dw << "x" << c.dh << " at " << c.x << ","
                                      << c.y << (keyed ? " keyed" : ""));
      Image src = Noise(c.sw, c.sh, c.pad, 7 + c.sw, 5), dest = Noise(70, 50, 3, 11, 0);
      // The table slot is read at each call: the lucency swaps its member.
      ExpectSame(dest.get(), clips, {0, 50, 25},
                 [&](image* d) { (keyed ? TScaleBlit : ScaleBlit)(c.x, c.y, c.dw, c.dh, src.get(), d); },
                 [&](image* d) { ScaleModel(c.x, c.y, c.dw, c.dh, src.get(), d, keyed); });
    }
  // Wider than the strips the columns are planned in.
  Image src = Noise(37, 2, 0, 3, 4), wide = Noise(2100, 3, 0, 4, 0);
  ExpectSame(wide.get(), {{0, 0, 2099, 2}, {900, 1, 2050, 2}}, {0, 25},
             [&](image* d) { ScaleBlit(-30, 0, 2090, 3, src.get(), d); },
             [&](image* d) { ScaleModel(-30, 0, 2090, 3, src.get(), d, false); });
}

TEST_P(AtDepth, RotScaleMatchesTheWalkPixelForPixel) {
  const float k37 = 37 * 3.14159f / 180;
  const struct {
    int sw, sh, pad, cx, cy;
    float angle, scale;
  } cases[] = {
      {13, 9, 0, 45, 35, 0.7f, 0.5f},         // narrower than a window: row by row
      {64, 48, 0, 45, 35, k37, 1.0f},          // tiles
      {64, 48, 2, 45, 35, 0.0f, 1.0f},         {64, 48, 0, 40, 30, float(M_PI / 4), 1.0f},
      {64, 48, 0, 45, 35, float(M_PI / 2), 1.0f}, {37, 53, 3, 20, 60, 2.9f, 0.6f},
      {37, 53, 0, 80, 10, -0.7f, 1.4f},        // the tallest window
      {64, 48, 0, 45, 35, 1.3f, 1.5f},         // too far apart for a window: row by row
      {64, 48, 0, 45, 35, 10.0f, 3.0f},        {16, 16, 0, 0, 0, 0.3f, 0.9f},
      {16, 200, 0, 45, 35, 0.2f, 1.0f},        {64, 48, 1, -20, 60, -2.0f, 1.3f},
  };
  const std::vector<Clip> clips = {{0, 0, 89, 69}, {7, 5, 80, 61}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sw << "x" << c.sh << " angle " << c.angle << " scale " << c.scale);
    Image src = Noise(c.sw, c.sh, c.pad, 5 + c.sh, 6), dest = Noise(90, 70, 1, 13, 0);
    ExpectSame(dest.get(), clips, {0, 25}, [&](image* d) { RotScale(c.cx, c.cy, c.angle, c.scale, src.get(), d); },
               [&](image* d) { RotModel(c.cx, c.cy, c.angle, c.scale, src.get(), d); });
  }
  // Rows wider than the pieces that tiles and single rows are fetched in.
  Image src = Noise(600, 30, 0, 8, 6), wide = Noise(1200, 40, 0, 9, 0);
  ExpectSame(wide.get(), {{0, 0, 1199, 39}, {5, 3, 1190, 36}}, {0},
             [&](image* d) { RotScale(600, 20, 0.2f, 0.5f, src.get(), d); },
             [&](image* d) { RotModel(600, 20, 0.2f, 0.5f, src.get(), d); });
}

TEST_P(AtDepth, MosaicMatchesTheBlockAverages) {
  const struct {
    int w, h, xs, ys;
    Clip clip;
  } cases[] = {
      {37, 29, 4, 4, {0, 0, 36, 28}},   {37, 29, 3, 7, {2, 1, 33, 27}},     {37, 29, 1, 1, {5, 5, 9, 9}},
      {37, 29, 5, 1, {0, 0, 36, 28}},   {37, 29, 40, 3, {1, 2, 30, 20}},    {12, 1100, 3, 1100, {0, 0, 11, 1099}},
      {12, 600, 5, 300, {1, 3, 10, 590}}, {1300, 3, 600, 2, {0, 0, 1299, 2}}, {1300, 3, 513, 3, {3, 0, 1290, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " blocks " << c.xs << "x" << c.ys);
    Image img = Noise(c.w, c.h, 2, 17 + c.xs, 0);
    ExpectSame(img.get(), {c.clip}, {0}, [&](image* d) { Mosaic(c.xs, c.ys, d); },
               [&](image* d) { MosaicModel(c.xs, c.ys, d); });
  }
  // Large blocks whose averages lie just below a whole number: white but for one pixel
  // one step darker, so the division must not round up.
  for (auto [xs, ys] : {std::pair{64, 70}, {100, 70}, {128, 70}}) {
    Image img = Filled(128, 70, MakeColor(255, 255, 255));
    PutPixel(3, 4, MakeColor(254, 254, 254), img.get());
    Image want = Copy(img.get());
    MosaicModel(xs, ys, want.get());
    Mosaic(xs, ys, img.get());
    EXPECT_TRUE(Bytes(img.get()) == Bytes(want.get())) << xs << "x" << ys;
  }
}

// An image scaled or turned onto itself shows the walk's order: each pixel read after the
// ones before it were written.
TEST_P(AtDepth, DrawingOntoItselfKeepsThePixelOrder) {
  Image img = Noise(64, 48, 2, 21, 5);
  ExpectSame(img.get(), {{0, 0, 63, 47}}, {0, 25},
             [&](image* d) {
               ScaleBlit(3, 2, 90, 70, d, d);
               TScaleBlit(-5, 4, 30, 20, d, d);
               RotScale(30, 20, 0.7f, 0.8f, d, d);
             },
             [&](image* d) {
               ScaleModel(3, 2, 90, 70, d, d, false);
               ScaleModel(-5, 4, 30, 20, d, d, true);
               RotModel(30, 20, 0.7f, 0.8f, d, d);
             });
}
