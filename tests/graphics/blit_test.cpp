// The blitter family: rectangle clipping against a model of what each member must show,
// scaling, tiling, wrapping, mirroring, rotation, silhouettes, at each depth.
#include <climits>
#include <cmath>
#include <functional>

#include "draw_support.h"

using namespace h3;
using namespace h3test;

namespace {

// A source whose every third pixel is transparent, the rest distinct.
Image Patterned(int w, int h) {
  // The transparent pixels form diagonals: columns 0, 3, 6 in row 0, then 1, 4, 7 in row 1. A blit
  // that slips by one row or one column therefore shows the holes in the wrong place.
  return Painted(w, h, [](int x, int y) { return (x + 2 * y) % 3 == 0 ? transColor : Distinct(x, y); });
}

// What a rectangle blit must leave in dest: at each pixel of the clip rectangle that the
// source covers, what pick(source x, source y, old pixel) says; elsewhere the old pixel.
std::vector<int> Model(image* dest, const std::vector<int>& before, int x, int y, int sw, int sh,
                       const std::function<int(int, int, int)>& pick) {
  std::vector<int> v = before;
  for (int dy = dest->clip_y1; dy <= dest->clip_y2; dy++)
    for (int dx = dest->clip_x1; dx <= dest->clip_x2; dx++) {
      // The subtraction needs 64 bits: with x at INT_MIN, dx - x does not fit in an int. For x =
      // -5 and dx = 2 it gives source column 7.
      long long sx = (long long)dx - x, sy = (long long)dy - y;
      if (sx >= 0 && sy >= 0 && sx < sw && sy < sh) {
        int& p = v[dy * dest->width + dx];
        p = pick(int(sx), int(sy), p);
      }
    }
  return v;
}

// The pairs sit on either side of an edge. For the 8 x 7 source and the clip 2,1 to 12,9, position
// -5,-5 leaves one pixel, source 7,6 at 2,1; x = 12 leaves one column and 13 none; y = 9 leaves
// one row and 10 none. The last four would overflow an int if the size were added or the position
// negated carelessly.
const int kPositions[][2] = {{-5, -5}, {2, 1}, {12, 0}, {13, 0}, {0, 9}, {0, 10}, {-8, 3}, {-9, 3},
                             {7, -7}, {7, -8}, {INT_MAX, 0}, {0, INT_MAX}, {INT_MIN, INT_MIN}, {INT_MAX, INT_MIN}};

}  // namespace

TEST(Blit, QuarterOfASourceHalfOffTheTopLeft) {
  UseDepth(16);
  Image scr = Filled(320, 240, 0);
  Image src = Painted(10, 10, Distinct);
  Blit(-5, -5, src.get(), scr.get());
  // Source pixels 5 to 9 land on 0 to 4 each way; the loops go one further, to 5, to see that the
  // blit stops there.
  for (int y = 0; y < 6; y++)
    for (int x = 0; x < 6; x++)
      EXPECT_EQ(ReadPixel(x, y, scr.get()), x < 5 && y < 5 ? Distinct(x + 5, y + 5) : 0) << x << "," << y;
}

using BlitCase = std::function<void(int x, int y, image* src, image* dest)>;

TEST_P(AtDepth, RectangleMembersClipLikeTheModel) {
  // Width and height differ so that swapped axes show; the mirror lambdas below rely on the last
  // column being 7 and the last row 6.
  Image src = Patterned(8, 7);
  // (source x, source y, old) -> new pixel, per member.
  auto copy = [&](int sx, int sy, int) { return ReadPixel(sx, sy, src.get()); };
  auto keyed = [&](int sx, int sy, int old) {
    int s = ReadPixel(sx, sy, src.get());
    return s == transColor ? old : s;
  };
  // Only the shape comes from the source: each opaque pixel becomes 0x15 whatever its own colour.
  auto shadow = [&](int sx, int sy, int old) { return ReadPixel(sx, sy, src.get()) == transColor ? old : 0x15; };
  // sx counts from the left edge of the drawn rectangle, not of the source. At x = -5 the first
  // clip column, 2, has sx = 7 and must show source column 0, so clipping on the left has to drop
  // pixels from the source's right end.
  auto mirrorX = [&](int sx, int sy, int) { return ReadPixel(7 - sx, sy, src.get()); };
  auto mirrorY = [&](int sx, int sy, int) { return ReadPixel(sx, 6 - sy, src.get()); };
  auto mirrorXY = [&](int sx, int sy, int) { return ReadPixel(7 - sx, 6 - sy, src.get()); };
  const struct {
    const char* name;
    BlitCase draw;
    std::function<int(int, int, int)> pick;
  } members[] = {
      {"Blit", [](int x, int y, image* s, image* d) { Blit(x, y, s, d); }, copy},
      {"TBlit", [](int x, int y, image* s, image* d) { TBlit(x, y, s, d); }, keyed},
      {"Silhouette", [](int x, int y, image* s, image* d) { Silhouette(x, y, 0x15, s, d); }, shadow},
      {"FlipBlit none", [](int x, int y, image* s, image* d) { FlipBlit(x, y, false, false, s, d); }, copy},
      {"FlipBlit x", [](int x, int y, image* s, image* d) { FlipBlit(x, y, true, false, s, d); }, mirrorX},
      {"FlipBlit y", [](int x, int y, image* s, image* d) { FlipBlit(x, y, false, true, s, d); }, mirrorY},
      {"FlipBlit xy", [](int x, int y, image* s, image* d) { FlipBlit(x, y, true, true, s, d); }, mirrorXY},
  };
  for (const auto& m : members) {
    for (const auto& p : kPositions) {
      SCOPED_TRACE(testing::Message() << m.name << " at " << p[0] << "," << p[1]);
      // Each background pixel has its own value, from 1 to 252, so an old pixel that was moved or
      // overwritten shows up in the comparison.
      Image dest = Painted(16, 12, [](int x, int y) { return x * 16 + y + 1; });
      dest->SetClip(2, 1, 12, 9);
      std::vector<int> before = Pixels(dest.get());
      m.draw(p[0], p[1], src.get(), dest.get());
      // The whole destination is compared, so this also proves that the pixels outside the clip
      // kept their values.
      EXPECT_EQ(Pixels(dest.get()), Model(dest.get(), before, p[0], p[1], 8, 7, m.pick));
    }
  }
}

TEST_P(AtDepth, TileMembersDrawSixteenBySixteenRows) {
  Image tiles = Patterned(16, 32);  // two tiles one above the other, as a tileset keeps them
  // A tile is 256 pixels with its rows packed 16 apart, so the second one starts right after row
  // 15. Using the second tile also shows up a member that reads from the wrong start.
  const char* second = static_cast<char*>(tiles->data) + 256 * vid_bytesperpixel;
  for (bool keyed : {false, true}) {
    for (const auto& p : kPositions) {
      SCOPED_TRACE(testing::Message() << (keyed ? "TBlitTile" : "BlitTile") << " at " << p[0] << "," << p[1]);
      Image dest = Filled(20, 18, 3);
      // The clip is 14 rows high, less than a tile: at position 2,1 the tile covers rows 1 to 16
      // and loses one row at the top and one at the bottom.
      dest->SetClip(1, 2, 18, 15);
      std::vector<int> before = Pixels(dest.get());
      (keyed ? TBlitTile : BlitTile)(p[0], p[1], second, dest.get());
      EXPECT_EQ(Pixels(dest.get()), Model(dest.get(), before, p[0], p[1], 16, 16, [&](int sx, int sy, int old) {
                  int s = ReadPixel(sx, sy + 16, tiles.get());
                  return keyed && s == transColor ? old : s;
                }));
    }
  }
}

TEST_P(AtDepth, AllTransparentSourceChangesNothing) {
  Image src = Filled(5, 5, transColor), dest = Filled(8, 8, 4);
  for (auto draw : {TBlit, TAdditiveBlit, TSubtractiveBlit, BlitWrap, TWrapBlit}) draw(1, 1, src.get(), dest.get());
  TScaleBlit(0, 0, 8, 8, src.get(), dest.get());
  RotScale(4, 4, 0.3f, 0.5f, src.get(), dest.get());
  Silhouette(0, 0, 9, src.get(), dest.get());
  EXPECT_EQ(Pixels(dest.get()), std::vector<int>(64, 4));
}

TEST_P(AtDepth, ScaleBlitSamplesNearestPixelRoundingDown) {
  Image src = Painted(2, 2, Distinct);
  Image dest = Filled(6, 6, 0);
  // Each source pixel becomes a 2 x 2 block, and the ring of zeros around the 4 x 4 result must
  // survive.
  ScaleBlit(1, 1, 4, 4, src.get(), dest.get());
  for (int y = 0; y < 6; y++)
    for (int x = 0; x < 6; x++) {
      bool in = x >= 1 && x < 5 && y >= 1 && y < 5;
      EXPECT_EQ(ReadPixel(x, y, dest.get()), in ? Distinct((x - 1) / 2, (y - 1) / 2) : 0) << x << "," << y;
    }
  Image wide = Painted(6, 1, Distinct), out = Filled(4, 1, 0);
  ScaleBlit(0, 0, 4, 1, wide.get(), out.get());  // step 1.5: columns 0, 1, 3, 4
  EXPECT_EQ(Pixels(out.get()), std::vector<int>({Distinct(0, 0), Distinct(1, 0), Distinct(3, 0), Distinct(4, 0)}));
  // A zero or negative size must draw nothing, INT_MIN included, which cannot be negated in an
  // int.
  for (auto size : {std::pair{0, 4}, {4, 0}, {-3, 4}, {4, INT_MIN}}) {
    Image d = Filled(4, 4, 7);
    ScaleBlit(0, 0, size.first, size.second, src.get(), d.get());
    EXPECT_EQ(Pixels(d.get()), std::vector<int>(16, 7));
  }
}

// Whatever a member draws inside a clip rectangle must be exactly what it draws there
// without the clip: the clipped walk starts where the whole walk would be.
TEST_P(AtDepth, ClippedWalksMatchTheWholeWalk) {
  // The odd sizes make the scaling steps fractional, such as 13 / 37 of a pixel, so a clipped walk
  // that skips ahead with different rounding picks other source pixels.
  Image src = Patterned(13, 9);
  const struct {
    const char* name;
    std::function<void(image*)> draw;
  } members[] = {
      {"ScaleBlit up", [&](image* d) { ScaleBlit(-7, -3, 37, 29, src.get(), d); }},
      {"TScaleBlit down", [&](image* d) { TScaleBlit(9, 11, 7, 5, src.get(), d); }},
      {"RotScale 0.7", [&](image* d) { RotScale(17, 15, 0.7f, 0.5f, src.get(), d); }},
      {"RotScale -2", [&](image* d) { RotScale(11, 20, -2.0f, 1.3f, src.get(), d); }},
      {"FlipBlit x", [&](image* d) { FlipBlit(5, 19, true, false, src.get(), d); }},
      {"FlipBlit xy", [&](image* d) { FlipBlit(19, 5, true, true, src.get(), d); }},
  };
  // The clips are an inner box, the top left corner, the bottom right corner, and the single
  // column 14 over the full height.
  const int clips[][4] = {{10, 10, 21, 19}, {0, 0, 12, 8}, {20, 18, 31, 31}, {14, 0, 14, 31}};
  for (const auto& m : members) {
    Image whole = Filled(32, 32, 1);
    m.draw(whole.get());
    for (const auto& c : clips) {
      SCOPED_TRACE(testing::Message() << m.name << " clip " << c[0] << "," << c[1] << "-" << c[2] << "," << c[3]);
      Image part = Filled(32, 32, 1);
      part->SetClip(c[0], c[1], c[2], c[3]);
      m.draw(part.get());
      for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++) {
          bool in = x >= c[0] && x <= c[2] && y >= c[1] && y <= c[3];
          ASSERT_EQ(ReadPixel(x, y, part.get()), in ? ReadPixel(x, y, whole.get()) : 1) << x << "," << y;
        }
    }
  }
}

TEST_P(AtDepth, RotScaleWithoutTurnOrShrinkIsTheImageInItsDiagonalSquare) {
  Image src = Painted(16, 16, Distinct);
  Image rot = Filled(40, 40, 0), plain = Filled(40, 40, 0);
  RotScale(20, 20, 0.0f, 1.0f, src.get(), rot.get());
  // Side 22 (the diagonal's integer part), half 11: the source starts 3 pixels inside.
  Blit(20 - 11 + 3, 20 - 11 + 3, src.get(), plain.get());
  EXPECT_EQ(Pixels(rot.get()), Pixels(plain.get()));
  Image half = Filled(40, 40, 0);
  RotScale(20, 20, 0.0f, 2.0f, src.get(), half.get());  // every second pixel, 8 x 8
  // Counting nonzero pixels gives the drawn area because the background is 0.
  int drawn = 0;
  for (int v : Pixels(half.get())) drawn += v != 0;
  EXPECT_EQ(drawn, 64);
  // No scale above 0, a square too large to mean anything, one that vanishes, no angle.
  for (float scale : {0.0f, -1.0f, NAN, INFINITY, 1e-30f, 1e30f}) {
    // With this 16 x 16 source, 1e-30f asks for a side of about 2e31 pixels, more than an int can
    // hold, and 1e30f for far less than one pixel.
    Image d = Filled(8, 8, 0);
    RotScale(4, 4, 0.0f, scale, src.get(), d.get());
    EXPECT_EQ(Pixels(d.get()), std::vector<int>(64, 0)) << scale;
  }
  for (float angle : {NAN, INFINITY, -INFINITY}) {
    Image d = Filled(8, 8, 0);
    RotScale(4, 4, angle, 1.0f, src.get(), d.get());
    EXPECT_EQ(Pixels(d.get()), std::vector<int>(64, 0)) << angle;
  }
}

TEST_P(AtDepth, RotScaleQuarterTurnStandsAWideImageUpright) {
  Image src = Filled(12, 2, MakeColor(255, 255, 255));
  Image d = Filled(30, 30, 0);
  RotScale(15, 15, float(M_PI / 2), 1.0f, src.get(), d.get());
  // The bounds start inverted, so the first pixel found sets all four. If nothing is drawn the
  // height comes out as -99 and the check against 12 fails.
  int x1 = 99, y1 = 99, x2 = -1, y2 = -1;
  for (int y = 0; y < 30; y++)
    for (int x = 0; x < 30; x++)
      if (ReadPixel(x, y, d.get())) x1 = std::min(x1, x), x2 = std::max(x2, x), y1 = std::min(y1, y), y2 = std::max(y2, y);
  EXPECT_EQ(y2 - y1 + 1, 12);
  // sin of the single-precision quarter turn is just below 1, so the steps drift a little.
  EXPECT_LE(x2 - x1 + 1, 3);
}

TEST_P(AtDepth, WrapBlitTilesTheClipRectangleFromTheScrollOffset) {
  Image src = Patterned(5, 4);
  const int offsets[][2] = {{0, 0}, {-1, 0}, {7, -9}, {INT_MIN, INT_MAX}, {INT_MAX, INT_MIN}};
  for (bool keyed : {false, true})
    for (const auto& o : offsets) {
      SCOPED_TRACE(testing::Message() << keyed << " offset " << o[0] << "," << o[1]);
      Image dest = Filled(14, 11, 2);
      // The clip does not start at 0,0, which shows whether the offset is counted from the clip's
      // corner, as the model does, or from the destination's.
      dest->SetClip(1, 2, 12, 9);
      std::vector<int> before = Pixels(dest.get());
      (keyed ? TWrapBlit : WrapBlit)(o[0], o[1], src.get(), dest.get());
      std::vector<int> want = before;
      for (int j = 0; j <= 7; j++)
        for (int i = 0; i <= 11; i++) {
          // The remainder in C++ keeps the sign of the left side, so -1 % 5 is -1; adding 5 and
          // taking the remainder again gives 4. The sum is made in 64 bits because INT_MAX + 11
          // does not fit in an int.
          long long sx = (((long long)o[0] + i) % 5 + 5) % 5, sy = (((long long)o[1] + j) % 4 + 4) % 4;
          int s = ReadPixel(int(sx), int(sy), src.get());
          if (!keyed || s != transColor) want[(2 + j) * 14 + 1 + i] = s;
        }
      EXPECT_EQ(Pixels(dest.get()), want);
    }
  // x = -1: the first column of the clip rectangle shows the source's last column.
  Image d = Filled(10, 1, 0);
  Image s = Painted(5, 1, Distinct);
  WrapBlit(-1, 0, s.get(), d.get());
  EXPECT_EQ(ReadPixel(0, 0, d.get()), Distinct(4, 0));
  EXPECT_EQ(ReadPixel(1, 0, d.get()), Distinct(0, 0));
}

TEST_P(AtDepth, BlitWrapWrapsAroundTheDestinationIgnoringTheClip) {
  Image src = Painted(4, 2, Distinct);
  PutPixel(2, 1, transColor, src.get());
  Image dest = Filled(320, 3, 0);
  // None of the pixels expected below lies inside this clip, so a member that obeyed it would draw
  // nothing.
  dest->SetClip(100, 0, 200, 0);
  BlitWrap(318, -1, src.get(), dest.get());
  // Columns 318 to 321 wrap to 318, 319, 0, 1 and rows -1 and 0 become 2 and 0. Source pixel 2,1
  // is transparent, so destination 0,0 is missing from the list and 7 of the 8 pixels remain.
  const struct { int x, y, sx, sy; } hits[] = {{318, 2, 0, 0}, {319, 2, 1, 0}, {0, 2, 2, 0}, {1, 2, 3, 0},
                                               {318, 0, 0, 1}, {319, 0, 1, 1}, {1, 0, 3, 1}};
  int drawn = 0;
  for (int v : Pixels(dest.get())) drawn += v != 0;
  EXPECT_EQ(drawn, 7);
  for (auto h : hits) EXPECT_EQ(ReadPixel(h.x, h.y, dest.get()), Distinct(h.sx, h.sy)) << h.x << "," << h.y;
}
