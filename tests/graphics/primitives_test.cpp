// Drawing primitives and filters: lines, boxes, rectangles, ellipses, triangles, colour
// filters, mosaic and region grabs.
#include <climits>
#include <set>

#include "draw_support.h"

using namespace h3;
using namespace h3test;

namespace {

using Points = std::set<std::pair<int, int>>;

// The positions in img that differ from the background colour bg.
Points Drawn(image* img, int bg = 0) {
  // The scan runs over the whole width and height and ignores the clip rectangle, so a stray write
  // outside the clip is found as well. A pixel drawn in the colour bg cannot be told from an
  // untouched one, which is why the tests here draw in colour 1 on 0.
  Points p;
  for (int y = 0; y < img->height; y++)
    for (int x = 0; x < img->width; x++)
      if (ReadPixel(x, y, img) != bg) p.insert({x, y});
  return p;
}

}  // namespace

// The line takes one step per pixel of its longer axis, and the other coordinate is the start plus
// a truncated fraction. From (0,0) to (3,1) y runs 0, 1/3, 2/3, 1 and so gives rows 0, 0, 0, 1.
// The case from -3 to 9 leaves the 6-pixel image on both sides and keeps columns 0 to 5.
TEST_P(AtDepth, LineStepsAlongTheLongerAxisAndEndsOnItsEndPoint) {
  const struct { int x1, y1, x2, y2; Points want; } cases[] = {
      {0, 0, 3, 1, {{0, 0}, {1, 0}, {2, 0}, {3, 1}}},
      {3, 1, 0, 0, {{3, 1}, {2, 1}, {1, 1}, {0, 0}}},  // from the other end the minor steps truncate towards 1
      {0, 0, 1, 3, {{0, 0}, {0, 1}, {0, 2}, {1, 3}}},
      {2, 2, 2, 2, {{2, 2}}},
      {0, 4, 4, 0, {{0, 4}, {1, 3}, {2, 2}, {3, 1}, {4, 0}}},
      {-3, 1, 9, 1, {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}}},
  };
  for (const auto& c : cases) {
    Image img = Filled(6, 6, 0);
    Line(c.x1, c.y1, c.x2, c.y2, 1, img.get());
    EXPECT_EQ(Drawn(img.get()), c.want) << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2;
  }
}

// The distance from INT_MIN to INT_MAX does not fit in an int, and a walk over all of its four
// thousand million steps would stall the test. The line has to be cut to the clip first, with
// wider arithmetic.
TEST_P(AtDepth, HugeLinesDrawOnlyTheirVisiblePartAndQuickly) {
  Image img = Filled(8, 8, 0);
  Line(INT_MIN, 3, INT_MAX, 3, 1, img.get());
  Line(5, INT_MIN, 5, INT_MAX, 1, img.get());
  Line(INT_MIN, INT_MIN, INT_MAX, INT_MAX, 1, img.get());
  Points p = Drawn(img.get());
  for (int x = 0; x < 8; x++) EXPECT_TRUE(p.count({x, 3}));
  for (int y = 0; y < 8; y++) EXPECT_TRUE(p.count({5, y}));
  // A clipped line shows the same pixels as the whole line.
  Image whole = Filled(20, 20, 0), part = Filled(20, 20, 0);
  part->SetClip(4, 3, 13, 11);
  // The line covers 32 columns and 15 rows, so the clip's left edge falls in the middle of its
  // slope. At x = 4 it is 11 columns along, and y is 2 + 11 * 15 / 32 = 7. A clipped line that
  // restarted its fraction at the edge would miss that row.
  Line(-7, 2, 25, 17, 1, whole.get());
  Line(-7, 2, 25, 17, 1, part.get());
  // The comparison gives 1 or 0, which is also the line's colour or the background, so one check
  // covers both sides of the clip.
  for (auto [x, y] : Drawn(whole.get())) EXPECT_EQ(ReadPixel(x, y, part.get()), x >= 4 && x <= 13 && y >= 3 && y <= 11);
  // One pixel for each column from 4 to 13, where y goes from 7 to 11 and stays inside the clip.
  // The count also catches pixels that only the clipped line has, which the loop above would not
  // see.
  EXPECT_EQ(Drawn(part.get()).size(), 10u);
}

// The arguments are x, y, x for HLine and x, y, y for VLine, followed by the colour. The first
// call therefore fills row 5 from column 10 back to column 2, both ends included.
TEST_P(AtDepth, HorizontalAndVerticalRunsOrderTheirEndsAndClip) {
  Image img = Filled(12, 8, 0);
  HLine(10, 5, 2, 1, img.get());
  Points want;
  for (int x = 2; x <= 10; x++) want.insert({x, 5});
  EXPECT_EQ(Drawn(img.get()), want);
  Image c = Filled(12, 8, 0);
  c->SetClip(3, 2, 8, 6);
  HLine(INT_MIN, 2, INT_MAX, 1, c.get());
  VLine(4, INT_MAX, INT_MIN, 1, c.get());
  HLine(0, 1, 11, 1, c.get());  // above the clip
  VLine(9, 0, 7, 1, c.get());   // right of it
  Points w2;
  for (int x = 3; x <= 8; x++) w2.insert({x, 2});
  for (int y = 2; y <= 6; y++) w2.insert({4, y});
  EXPECT_EQ(Drawn(c.get()), w2);
}

// White at half strength over black halves each channel, 31, 63, 31 to 15, 31, 15, which is
// 0x7BEF. A corner shared by two sides and blended twice would come out brighter. The corners are
// given in reverse order, and row and column 5 must stay black.
TEST(Primitives, HalfLucentBoxBlendsEachOutlinePixelOnce) {
  UseDepth(16);
  Image img = Filled(6, 6, 0);
  SetLucent(50);
  Box(4, 4, 0, 0, 0xFFFF, img.get());
  SetLucent(0);
  for (int y = 0; y < 6; y++)
    for (int x = 0; x < 6; x++) {
      bool edge = x <= 4 && y <= 4 && (x == 0 || x == 4 || y == 0 || y == 4);
      EXPECT_EQ(ReadPixel(x, y, img.get()), edge ? 0x7BEF : 0) << x << "," << y;
    }
}

// Both corners belong to the rectangle: 3,4 to 1,2 is 3 x 3 = 9 pixels. Larger ones are cut to the
// image, 8 x 6 = 48, and the INT_MIN to INT_MAX case has a width that overflows an int. The last
// two start one pixel beyond the right and bottom edges and draw nothing.
TEST_P(AtDepth, RectFillsInclusiveCornersInEitherOrder) {
  const struct { int x1, y1, x2, y2; size_t count; } cases[] = {
      {0, 0, 0, 0, 1}, {3, 4, 1, 2, 9}, {-100, -100, 100, 100, 48}, {INT_MIN, INT_MIN, INT_MAX, INT_MAX, 48},
      {8, 0, 9, 5, 0}, {0, 6, 7, 6, 0}};
  for (auto c : cases) {
    Image img = Filled(8, 6, 0);
    Rect(c.x1, c.y1, c.x2, c.y2, 1, img.get());
    EXPECT_EQ(Drawn(img.get()).size(), c.count) << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2;
  }
}

// The box of an ellipse runs from centre - radius to centre + radius - 1, here 3 to 6, an even
// width with no middle pixel. At this size the outline is the full square with its corners. The
// filled shape lacks the rightmost column and covers only 3 to 5.
TEST_P(AtDepth, SmallEllipsesPixelForPixel) {
  Image outline = Filled(10, 10, 0), filled = Filled(10, 10, 0);
  Circle(5, 5, 2, 2, 1, outline.get());
  Sphere(5, 5, 2, 2, 1, filled.get());
  Points ring, block;
  for (int i = 3; i <= 6; i++) ring.insert({{i, 3}, {i, 6}, {3, i}, {6, i}});
  for (int y = 3; y <= 6; y++)
    for (int x = 3; x <= 5; x++) block.insert({x, y});
  EXPECT_EQ(Drawn(outline.get()), ring);
  EXPECT_EQ(Drawn(filled.get()), block);
}

TEST_P(AtDepth, EllipsesAreSymmetricAndInsideTheirBox) {
  const int radii[][2] = {{10, 10}, {13, 6}, {5, 14}, {25, 3}};
  for (auto r : radii)
    for (bool fill : {false, true}) {
      Image img = Filled(64, 64, 0);
      (fill ? Sphere : Circle)(30, 31, r[0], r[1], 1, img.get());
      // Centre 30,31 with radii 10,10 gives columns 20 to 39 and rows 21 to 40. The mirror of a
      // coordinate is then the sum of both edges minus it, for example 59 - x.
      int x1 = 30 - r[0], x2 = 30 + r[0] - 1, y1 = 31 - r[1], y2 = 31 + r[1] - 1;
      Points p = Drawn(img.get());
      EXPECT_FALSE(p.empty());
      SCOPED_TRACE(testing::Message() << "radii " << r[0] << "," << r[1] << (fill ? " filled" : ""));
      for (auto [x, y] : p) {
        EXPECT_TRUE(x >= x1 && x <= x2 && y >= y1 && y <= y2) << x << "," << y;
        EXPECT_TRUE(p.count({x, y1 + y2 - y})) << "vertical mirror of " << x << "," << y;
        // A filled ellipse is not symmetric from left to right, as the small case above shows, so
        // only outlines get this check.
        if (!fill) {
          EXPECT_TRUE(p.count({x1 + x2 - x, y})) << "horizontal mirror of " << x << "," << y;
        }
      }
      // The middle row starts at the box's left edge.
      EXPECT_TRUE(p.count({x1, y1 + (y2 - y1) / 2}));
    }
  Image img = Filled(8, 8, 0);
  Circle(4, 4, INT_MAX, INT_MAX, 1, img.get());
  Sphere(INT_MIN, INT_MIN, INT_MAX, 3, 1, img.get());
  Circle(4, 4, 0, 0, 1, img.get());  // zero radius still marks the centre's neighbours
  // The bound holds for all three calls together, so neither of the huge ellipses may spill over
  // the 8 x 8 image when its box overflows an int.
  EXPECT_LE(Drawn(img.get()).size(), 4u);
}

// Row y spans columns 0 to 10 - y, both ends included: 11 pixels in row 0 and 2 in row 9. Row 10,
// which holds only the lowest corner, is not drawn.
TEST_P(AtDepth, TriangleFillsRowsAboveItsLowestCorner) {
  Image img = Filled(16, 16, 0);
  Triangle(0, 0, 10, 0, 0, 10, 1, img.get());
  Points want;
  for (int y = 0; y <= 9; y++)
    for (int x = 0; x <= 10 - y; x++) want.insert({x, y});
  EXPECT_EQ(Drawn(img.get()), want);
  // Corner order does not matter.
  Image other = Filled(16, 16, 0);
  Triangle(0, 10, 0, 0, 10, 0, 1, other.get());
  EXPECT_EQ(Drawn(other.get()), want);
  Image flat = Filled(16, 16, 0);
  Triangle(0, 5, 15, 5, 7, 5, 1, flat.get());
  Triangle(INT_MIN, INT_MIN, INT_MAX, 0, 0, INT_MAX, 1, flat.get());  // beyond 16.16: must only not crash or hang
  Image clip = Filled(16, 16, 0);
  clip->SetClip(2, 3, 6, 7);
  Triangle(0, 0, 10, 0, 0, 10, 1, clip.get());
  for (auto [x, y] : Drawn(clip.get())) EXPECT_TRUE(want.count({x, y}) && x >= 2 && x <= 6 && y >= 3 && y <= 7);
  EXPECT_EQ(Drawn(clip.get()).size(), 19u);  // rows 3-7: 5, 5, 4, 3, 2
  // 256 is the whole 16 x 16 image, so any picture passes; what matters is that both calls came
  // back.
  EXPECT_TRUE(Drawn(flat.get()).size() <= 256);
}

TEST_P(AtDepth, ColorFiltersRecolourTheClipRectangle) {
  const int r = 200, g = 100, b = 40;
  int r0, g0, b0;
  // The filter sees the colour as the depth stores it, so the expected values start from the
  // colour read back. At 15 bpp green 100 becomes 96, and the mean m is 112 instead of 113.
  GetColor(MakeColor(r, g, b), r0, g0, b0);
  const int m = (r0 + g0 + b0) / 3;
  // The custom filter takes a first colour and the difference to a second one, here 10,20,250
  // towards 250,20,0. With m = 113 red is 10 + 106 = 116 and blue 250 - 110 = 140, as the division
  // truncates towards zero.
  cf_r1 = 10, cf_g1 = 20, cf_b1 = 250, cf_rr = 240, cf_gr = 0, cf_br = -250;
  const struct { int filter, r, g, b; } cases[] = {
      {CF_GREY, m, m, m},     {CF_GREYINV, 255 - m, 255 - m, 255 - m}, {CF_INV, 255 - r0, 255 - g0, 255 - b0},
      {CF_RED, m, 0, 0},      {CF_GREEN, 0, m, 0},                     {CF_BLUE, 0, 0, m},
      {CF_CUSTOM, 10 + m * 240 / 255, 20, 250 + m * -250 / 255},
  };
  for (auto c : cases) {
    Image img = Filled(5, 4, MakeColor(r, g, b));
    img->SetClip(1, 1, 3, 2);
    ColorFilter(c.filter, img.get());
    for (int y = 0; y < 4; y++)
      for (int x = 0; x < 5; x++) {
        bool in = x >= 1 && x <= 3 && y >= 1 && y <= 2;
        EXPECT_EQ(ReadPixel(x, y, img.get()), in ? MakeColor(c.r, c.g, c.b) : MakeColor(r, g, b)) << c.filter;
      }
  }
  // Numbers that name no filter must leave the image as it was.
  for (int none : {int(CF_NONE), 8, -1}) {
    Image img = Filled(2, 2, 5);
    ColorFilter(none, img.get());
    EXPECT_EQ(Pixels(img.get()), std::vector<int>(4, 5));
  }
}

// White reads back as 248, 252, 248, whose mean is 249. Stored again, green loses its lowest bit,
// so grey white is 0xFFDF and not 0xFFFF.
TEST(Primitives, GreyFilterOfWhiteAt16Bpp) {
  UseDepth(16);
  Image img = Filled(1, 1, 0xFFFF);
  ColorFilter(CF_GREY, img.get());
  EXPECT_EQ(ReadPixel(0, 0, img.get()), MakeColor(249, 249, 249));
}

TEST_P(AtDepth, MosaicAveragesBlocksFromTheClipCorner) {
  Image img = Painted(12, 12, Distinct);
  // The averages must come from the untouched picture, since the mosaic overwrites its own source.
  Image before = Painted(12, 12, Distinct);
  img->SetClip(1, 1, 10, 10);
  Mosaic(4, 4, img.get());
  if (vid_bpp == 15) {
    EXPECT_EQ(Pixels(img.get()), Pixels(before.get()));
    return;
  }
  // Blocks start at 1, 5, 9; the last ones 2 wide or tall.
  const int starts[] = {1, 5, 9}, ends[] = {4, 8, 10};
  for (int bx = 0; bx < 3; bx++)
    for (int by = 0; by < 3; by++) {
      // The divisor is the number of pixels really in the block: 16 for a full one, 4 for the one
      // in the bottom right corner.
      int sr = 0, sg = 0, sb = 0, n = 0;
      for (int y = starts[by]; y <= ends[by]; y++)
        for (int x = starts[bx]; x <= ends[bx]; x++) {
          int r, g, b;
          GetColor(ReadPixel(x, y, before.get()), r, g, b);
          sr += r, sg += g, sb += b, n++;
        }
      for (int y = starts[by]; y <= ends[by]; y++)
        for (int x = starts[bx]; x <= ends[bx]; x++)
          EXPECT_EQ(ReadPixel(x, y, img.get()), MakeColor(sr / n, sg / n, sb / n)) << x << "," << y;
    }
  for (int x = 0; x < 12; x++) EXPECT_EQ(ReadPixel(x, 0, img.get()), Distinct(x, 0));
  Image same = Painted(4, 4, Distinct);
  // A block size of zero or less in either direction changes nothing, and must not divide by zero
  // or loop for ever.
  for (auto g : {std::pair{0, 2}, {2, 0}, {-1, 2}}) Mosaic(g.first, g.second, same.get());
  EXPECT_EQ(Pixels(same.get()), Pixels(Painted(4, 4, Distinct).get()));
}

TEST_P(AtDepth, GrabRegionCopiesTheInclusiveRegionAndRestoresTheClip) {
  Image src = Painted(16, 16, Distinct);
  const struct { int sx1, sy1, sx2, sy2, dx, dy; } cases[] = {
      {2, 3, 5, 4, 1, 1}, {5, 4, 2, 3, 1, 1}, {0, 0, 15, 15, -3, -2}, {0, 0, 3, 3, 7, 5}, {0, 0, 3, 3, -5, 0},
      {0, 0, 3, 3, 8, 0}, {0, 0, 3, 3, 0, 6}};
  for (auto c : cases) {
    SCOPED_TRACE(testing::Message() << c.sx1 << "," << c.sy1 << "-" << c.sx2 << "," << c.sy2 << " to " << c.dx << "," << c.dy);
    Image dest = Filled(8, 6, 0);
    dest->SetClip(2, 2, 3, 3);  // not consulted, and restored
    GrabRegion(c.sx1, c.sy1, c.sx2, c.sy2, c.dx, c.dy, src.get(), dest.get());
    EXPECT_EQ(std::vector<int>({dest->clip_x1, dest->clip_y1, dest->clip_x2, dest->clip_y2}), std::vector<int>({2, 2, 3, 3}));
    // The offsets w and h are one less than the size, as both corners count: columns 2 to 5 give w
    // = 3. Whatever the order of the source corners, dx,dy is where the top left one lands.
    int x1 = std::min(c.sx1, c.sx2), y1 = std::min(c.sy1, c.sy2), w = std::abs(c.sx2 - c.sx1), h = std::abs(c.sy2 - c.sy1);
    for (int y = 0; y < 6; y++)
      for (int x = 0; x < 8; x++) {
        bool in = x >= c.dx && x <= c.dx + w && y >= c.dy && y <= c.dy + h;
        // Source pixels that fall left of or above dest are skipped, not shifted: with dx,dy =
        // -3,-2 the pixel at 0,0 shows source 3,2.
        EXPECT_EQ(ReadPixel(x, y, dest.get()), in ? Distinct(x - c.dx + x1, y - c.dy + y1) : 0) << x << "," << y;
      }
  }
}
