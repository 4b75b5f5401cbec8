// Bad input: every member, given out-of-range coordinates, negative or huge sizes,
// zero-size images and crossed or wild clip rectangles, stays inside its destination.
#include <climits>
#include <functional>

#include "draw_support.h"

using namespace h3;
using namespace h3test;

namespace {

// Sweeps a table of drawing members over extreme arguments and checks that nothing outside the
// area each may write to changes. Canvas supplies a fresh destination cut out of a guarded parent,
// a Member draws into it, and untouchedOutside then scans the parent. Two further tests reuse the
// table on a 0 x 0 destination and on overlapping images, where no pixels are compared. The guard
// fits in 16 bits, so it reads back the same at two or four bytes a pixel, and it differs from the
// drawing colour 0x1234.
constexpr int kGuard = 0x5A5A;
// INT_MIN and INT_MAX make a plain sum such as x + width overflow; 15 and 16 are the last column
// inside the 16 pixel wide destination and the first one past it.
const int kCoords[] = {INT_MIN, -1000000, -9, -1, 0, 7, 15, 16, 1000000, INT_MAX};

// A destination that is a window into a larger parent filled with a guard colour, so
// that a write outside the destination (or outside its clip) shows in the parent.
struct Canvas {
  Image parent;
  image dest;
  Canvas(int x1, int y1, int x2, int y2) : parent(Filled(40, 40, kGuard)) {
    // The fields are set by hand, the clip too, so that members meet crossed and wild rectangles
    // exactly as given. The pitch is the parent's 40, which puts each window row one parent row
    // further down.
    dest.width = 16, dest.height = 12, dest.pitch = 40, dest.bpp = vid_bpp, dest.shell = true;
    // Window pixel 0,0 is parent pixel 10,12, which is 490 pixels in, or 980 bytes at two bytes a
    // pixel. That leaves guard margins of 10 columns left, 14 right, 12 rows above and 16 below.
    dest.data = static_cast<char*>(parent->data) + (12 * 40 + 10) * vid_bytesperpixel;
    dest.clip_x1 = x1, dest.clip_y1 = y1, dest.clip_x2 = x2, dest.clip_y2 = y2;
  }
  // True when every parent pixel outside the destination's drawable area is untouched;
  // wholeWindow widens the area to the destination itself (members that ignore the clip).
  bool untouchedOutside(bool wholeWindow) {
    // Clip edges are inclusive. The clip 20,20 to 30,30 becomes 20,20 to 15,11: with the start
    // past the end no pixel counts as inside, so nothing at all may change. Crossed clips work out
    // the same way.
    int x1 = std::max(dest.clip_x1, 0), y1 = std::max(dest.clip_y1, 0);
    int x2 = std::min(dest.clip_x2, 15), y2 = std::min(dest.clip_y2, 11);
    if (wholeWindow) x1 = 0, y1 = 0, x2 = 15, y2 = 11;
    // Read directly: this runs for every case of the sweep.
    auto at = [&](int x, int y) -> int {
      return vid_bytesperpixel == 4 ? static_cast<uint32_t*>(parent->data)[y * 40 + x]
                                    : static_cast<uint16_t*>(parent->data)[y * 40 + x];
    };
    for (int y = 0; y < 40; y++)
      for (int x = 0; x < 40; x++) {
        bool inside = x >= 10 + x1 && x <= 10 + x2 && y >= 12 + y1 && y <= 12 + y2;
        if (!inside && at(x, y) != kGuard) return false;
      }
    return true;
  }
};

struct Member {
  const char* name;
  std::function<void(int a, int b, image* src, image* dest)> draw;
  // At lucency 0 windowWhileOpaque allows the whole destination, like window; at other values only
  // the clip, like clipped.
  enum { clipped, windowWhileOpaque, window } bounds = clipped;  // what it may write into
};

// Each entry spreads the two swept numbers over a full argument list. ~a reaches the far end of
// the range without overflow, INT_MIN turning into INT_MAX, where -a would overflow. The tile
// members take bare pixels with no size, so sources under 16 x 16 are skipped or they would be
// read past their end.
std::vector<Member> Members() {
  const int c = 0x1234;
  return {
      {"PutPixel", [=](int a, int b, image*, image* d) { PutPixel(a, b, c, d); }},
      {"HLine", [=](int a, int b, image*, image* d) { HLine(a, b, ~a, c, d); }},
      {"VLine", [=](int a, int b, image*, image* d) { VLine(a, b, b / 2 + 3, c, d); }},
      {"Line", [=](int a, int b, image*, image* d) { Line(a, b, b, a / 3, c, d); }},
      {"Box", [=](int a, int b, image*, image* d) { Box(a, b, 5, ~b, c, d); }},
      {"Rect", [=](int a, int b, image*, image* d) { Rect(a, b, b, a, c, d); }},
      {"Circle", [=](int a, int b, image*, image* d) { Circle(a, 5, b, 4, c, d); }},
      {"Sphere", [=](int a, int b, image*, image* d) { Sphere(5, a, 3, b, c, d); }},
      {"Triangle", [=](int a, int b, image*, image* d) { Triangle(a, b, 8, a, b, 3, c, d); }},
      {"ColorFilter", [=](int, int, image*, image* d) { ColorFilter(CF_INV, d); }},
      {"Mosaic", [=](int a, int b, image*, image* d) { Mosaic(a, b, d); }},
      {"Blit", [=](int a, int b, image* s, image* d) { Blit(a, b, s, d); }},
      {"TBlit", [=](int a, int b, image* s, image* d) { TBlit(a, b, s, d); }},
      {"BlitTile", [=](int a, int b, image* s, image* d) { if (s->width >= 16 && s->height >= 16) BlitTile(a, b, s->data, d); }},
      {"TBlitTile", [=](int a, int b, image* s, image* d) { if (s->width >= 16 && s->height >= 16) TBlitTile(a, b, s->data, d); }},
      {"ScaleBlit", [=](int a, int b, image* s, image* d) { ScaleBlit(a, 2, b, a, s, d); }},
      {"TScaleBlit", [=](int a, int b, image* s, image* d) { TScaleBlit(-3, b, a, b, s, d); }},
      {"WrapBlit", [=](int a, int b, image* s, image* d) { WrapBlit(a, b, s, d); }},
      {"TWrapBlit", [=](int a, int b, image* s, image* d) { TWrapBlit(a, b, s, d); }},
      {"BlitWrap", [=](int a, int b, image* s, image* d) { BlitWrap(a, b, s, d); }, Member::windowWhileOpaque},
      {"RotScale", [=](int a, int b, image* s, image* d) { RotScale(a, b, float(a) / 7, 0.3f, s, d); }},
      {"RotScale big", [=](int a, int b, image* s, image* d) { RotScale(a, b, 1.0f, 1e-5f, s, d); }},
      {"FlipBlit", [=](int a, int b, image* s, image* d) { FlipBlit(a, b, a & 1, b & 2, s, d); }},
      {"Silhouette", [=](int a, int b, image* s, image* d) { Silhouette(a, b, c, s, d); }},
      {"AdditiveBlit", [=](int a, int b, image* s, image* d) { AdditiveBlit(a, b, s, d); }},
      {"TSubtractiveBlit", [=](int a, int b, image* s, image* d) { TSubtractiveBlit(a, b, s, d); }},
      {"AlphaBlit", [=](int a, int b, image* s, image* d) { AlphaBlit(a, b, s, s, d); }},
      {"GrabRegion", [=](int a, int b, image* s, image* d) { GrabRegion(a, b, ~a, 3, b, a, s, d); }, Member::window},
  };
}

}  // namespace

TEST_P(AtDepth, NothingIsDrawnOutsideTheDestinationOrItsClip) {
  Image normal = Painted(17, 16, Distinct);
  Image empty(new image(0, 0));
  Image negative(new image(-7, -2));
  image narrow;  // a shell with no width over real pixels
  narrow.width = 0, narrow.height = 5, narrow.pitch = 17, narrow.shell = true, narrow.data = normal->data;
  image* sources[] = {normal.get(), empty.get(), negative.get(), &narrow};
  const int clips[][4] = {{0, 0, 15, 11}, {3, 2, 9, 8}, {9, 8, 3, 2}, {-5, -5, 100, 100}, {20, 20, 30, 30}};
  for (int lucency : {0, 50, 30}) {
    SetLucent(lucency);
    for (const Member& m : Members())
      for (const auto& clip : clips)
        for (image* src : sources)
          for (int a : kCoords)
            for (int b : kCoords) {
              // A new canvas for each case ties a stray write to the very arguments that made it.
              Canvas canvas(clip[0], clip[1], clip[2], clip[3]);
              m.draw(a, b, src, &canvas.dest);
              // BlitWrap ignores the clip only while it writes directly; GrabRegion sets its own.
              ASSERT_TRUE(canvas.untouchedOutside(m.bounds == Member::window ||
                                                  (m.bounds == Member::windowWhileOpaque && lucency == 0)))
                  << m.name << " at " << a << "," << b << " clip " << clip[0] << "," << clip[1] << "-" << clip[2] << ","
                  << clip[3] << " source " << src->width << "x" << src->height << " lucency " << lucency;
            }
  }
  SetLucent(0);
}

TEST_P(AtDepth, ZeroSizeDestinationsTakeNoPixels) {
  Image src = Painted(4, 4, Distinct);
  Image empty(new image(0, 0));
  for (const Member& m : Members())
    for (int a : {0, -1, 1})
      for (int b : {0, -1, 1}) m.draw(a, b, src.get(), empty.get());  // the sanitizer build sees any stray access
  Clear(1, empty.get());
  EXPECT_EQ(empty->width, 0);
}

TEST_P(AtDepth, DrawingAnImageOntoItselfStaysInside) {
  Image img = Painted(16, 16, Distinct);
  for (const Member& m : Members())
    for (int a : {-3, 0, 2, 9})
      for (int b : {-5, 0, 4}) m.draw(a, b, img.get(), img.get());
  Image shell(new image());
  // The shell borrows rows 4 to 11 of img, so its pitch must be img's 16 and not its own width of
  // 8.
  shell->width = 8, shell->height = 8, shell->pitch = 16, shell->shell = true, shell->bpp = vid_bpp;
  shell->data = static_cast<char*>(img->data) + (4 * 16 + 4) * vid_bytesperpixel;
  shell->SetClip(0, 0, 7, 7);
  for (const Member& m : Members())
    for (int a : {-3, 0, 2})
      for (int b : {-5, 0, 4}) {
        m.draw(a, b, img.get(), shell.get());
        m.draw(a, b, shell.get(), img.get());
      }
  SUCCEED();
}
