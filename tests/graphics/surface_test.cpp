// Surfaces and colour: conversions per depth, the clip rectangle, the per-pixel members,
// the converters of loaded pixel data and the filling of the table.
#include "core/log.h"
#include "draw_support.h"

using namespace h3;
using namespace h3test;

struct ColorCase {
  int bpp, r, g, b, color, r2, g2, b2;  // MakeColor(r, g, b) == color, GetColor -> r2, g2, b2
};

// The low bits a depth cannot hold are cut off, not rounded: at 16 bpp 7,3,7 becomes 0, while
// 8,4,8 sets the lowest bit of each channel, 0x0821. GetColor leaves those bits zero, so white
// reads back as 248,252,248.
TEST(Color, ConvertsPerDepth) {
  const ColorCase cases[] = {
      {16, 255, 0, 255, 0xF81F, 248, 0, 248},     {15, 255, 0, 255, 0x7C1F, 248, 0, 248},
      {32, 255, 0, 255, 0xFF00FF, 255, 0, 255},   {16, 255, 255, 255, 0xFFFF, 248, 252, 248},
      {15, 255, 255, 255, 0x7FFF, 248, 248, 248}, {32, 1, 2, 3, 0x010203, 1, 2, 3},
      {16, 7, 3, 7, 0, 0, 0, 0},                  {16, 8, 4, 8, 0x0821, 8, 4, 8},
  };
  for (const ColorCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bpp << " bpp " << c.r << "," << c.g << "," << c.b);
    UseDepth(c.bpp);
    EXPECT_EQ(MakeColor(c.r, c.g, c.b), c.color);
    int r, g, b;
    GetColor(c.color, r, g, b);
    EXPECT_EQ(r, c.r2);
    EXPECT_EQ(g, c.g2);
    EXPECT_EQ(b, c.b2);
  }
}

// The mask is every colour bit except the lowest of each channel, so a masked pixel can be shifted
// right by one without a bit entering the next channel. The transparent colour is what 255,0,255
// becomes at that depth.
TEST(Table, FillSetsMaskAndTransparentColourAndRejectsOtherDepths) {
  const struct { int bpp, tmask, trans, bytes; } cases[] = {
      {16, 0xF7DE, 0xF81F, 2}, {15, 0x7BDE, 0x7C1F, 2}, {32, int(0xFEFEFEFE), 0xFF00FF, 4}};
  for (auto c : cases) {
    UseDepth(c.bpp);
    EXPECT_EQ(tmask, c.tmask);
    EXPECT_EQ(transColor, c.trans);
    Image img(new image(3, 2));
    EXPECT_EQ(img->bpp, c.bpp);
  }
  // The depth is set directly, so that the error can come from the registration alone.
  vid_bpp = 8;
  try {
    dd_RegisterBlitters();
    FAIL() << "no fatal error";
  } catch (const FatalError& e) {
    EXPECT_STREQ(e.what(), "vid_bpp (8) not a standard value");
  }
  // vid_bpp is global and still holds 8 here; a valid depth is put back for the tests that follow.
  UseDepth(16);
}

TEST(Table, TimelessDoesNothing) {
  UseDepth(16);
  Image src = Filled(256, 256, 5), dst = Filled(4, 4, 7);
  Timeless(1, 2, 3, src.get(), dst.get());
  EXPECT_EQ(Pixels(dst.get()), std::vector<int>(16, 7));
}

TEST(Image, ConstructionAndOwnership) {
  UseDepth(32);
  image img(5, 3);
  EXPECT_EQ(img.pitch, 5);
  EXPECT_FALSE(img.shell);
  int x1, y1, x2, y2;
  img.GetClip(x1, y1, x2, y2);
  EXPECT_EQ(std::vector<int>({x1, y1, x2, y2}), std::vector<int>({0, 0, 4, 2}));
  {
    // A shell over img's pixels never frees them.
    image* s = new image();
    s->width = 2, s->height = 2, s->pitch = img.pitch, s->shell = true, s->bpp = 32;
    // The shell starts one pixel into img and keeps its pitch of 5. Clear then writes 5 x 2 pixels
    // from there, which still fit in the 15 that img has.
    s->data = static_cast<uint32_t*>(img.data) + 1;
    s->SetClip(0, 0, 1, 1);
    Clear(9, s);
    delete s;
  }
  // This read comes after the shell is deleted, so it also shows that img's pixels outlived it.
  EXPECT_EQ(ReadPixel(1, 0, &img), 9);
  image negative(-4, 7);
  EXPECT_EQ(negative.width, 0);
  EXPECT_EQ(negative.height, 7);
}

// Each coordinate is limited on its own, x to 0-319 and y to 0-239, and the corners are never
// swapped: 400,300 to -1,-1 becomes 319,239 to 0,0.
TEST(Image, SetClipClampsEachCorner) {
  UseDepth(16);
  const struct { int x1, y1, x2, y2, e1, f1, e2, f2; } cases[] = {
      {-5, -5, 1000, 1000, 0, 0, 319, 239},
      {10, 20, 30, 40, 10, 20, 30, 40},
      {30, 40, 10, 20, 30, 40, 10, 20},  // crossed corners are kept: an empty region
      {400, 300, -1, -1, 319, 239, 0, 0},
  };
  image img(320, 240);
  for (auto c : cases) {
    img.SetClip(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(std::vector<int>({img.clip_x1, img.clip_y1, img.clip_x2, img.clip_y2}),
              std::vector<int>({c.e1, c.f1, c.e2, c.f2}));
  }
}


TEST_P(AtDepth, PutPixelWritesOnlyInsideTheClipRectangle) {
  Image img = Filled(8, 6, 0);
  img->SetClip(2, 1, 5, 4);
  const struct { int x, y; bool written; } cases[] = {
      {5, 4, true}, {6, 4, false}, {5, 5, false}, {2, 1, true}, {1, 1, false}, {2, 0, false}, {-1, -1, false}};
  // A new colour for each point, so a value left by an earlier write cannot pass for this one.
  int c = 1;
  for (auto p : cases) {
    PutPixel(p.x, p.y, c, img.get());
    EXPECT_EQ(ReadPixel(p.x, p.y, img.get()), p.written ? c : 0) << p.x << "," << p.y;
    c++;
  }
  img->SetClip(5, 4, 2, 1);  // crossed: nothing at all
  PutPixel(3, 2, 77, img.get());
  EXPECT_EQ(ReadPixel(3, 2, img.get()), 0);
}

// SetClip would have limited these corners. Written straight into the fields, they admit points
// that an image of no pixels does not have, so the drawing calls must check the image's size as
// well as the clip.
TEST_P(AtDepth, PutPixelStaysInsideAnImageWhoseClipWasSetWrongByHand) {
  Image img(new image(0, 0));
  img->clip_x1 = img->clip_y1 = -1;
  img->clip_x2 = img->clip_y2 = 100;
  PutPixel(-1, -1, 1, img.get());  // the sanitizer build catches a stray write
  PutPixel(0, 0, 1, img.get());
  HLine(-5, 0, 50, 1, img.get());
  VLine(0, -5, 50, 1, img.get());
  Clear(3, img.get());
  EXPECT_EQ(ReadPixel(0, 0, img.get()), 0);
}

TEST_P(AtDepth, ReadPixelOutsideTheImageGivesZero) {
  Image img = Filled(4, 4, 3);
  // For the last point, row 2^30 times a pitch of 4 is 2^32 and wraps to 0 in 32 bits, so the
  // coordinates have to be tested before an offset is made from them.
  for (auto p : {std::pair{-1, 0}, {0, -1}, {4, 0}, {0, 4}, {1 << 30, 1 << 30}}) EXPECT_EQ(ReadPixel(p.first, p.second, img.get()), 0);
  EXPECT_EQ(ReadPixel(3, 3, img.get()), 3);
}

TEST_P(AtDepth, ClearIgnoresTheClipAndCoversThePitch) {
  Image parent = Filled(6, 3, 1);
  image shell;
  // The shell flag keeps the destructor from freeing memory that belongs to parent.
  shell.width = 2, shell.height = 2, shell.pitch = 6, shell.shell = true, shell.bpp = vid_bpp;
  shell.data = static_cast<char*>(parent->data) + 6 * vid_bytesperpixel;  // row 1
  shell.SetClip(0, 0, 0, 0);
  Clear(2, &shell);
  // pitch x height from data: rows 1 and 2 of the parent, every column.
  EXPECT_EQ(Pixels(parent.get()), std::vector<int>({1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2}));
}

TEST_P(AtDepth, ConvertersReadRowsWithoutPadding) {
  unsigned char palette[768] = {};
  for (int i = 0; i < 256; i++) palette[i * 3] = i, palette[i * 3 + 1] = 255 - i, palette[i * 3 + 2] = i / 2;
  // Rows of three bytes follow each other directly, so the second row starts at idx[3]. A reader
  // that rounded rows up to four bytes would take pixel 2,1 from beyond the array.
  const unsigned char idx[6] = {5, 0, 255, 1, 2, 3};
  Image p8(ImageFrom8bpp(idx, 3, 2, palette));
  EXPECT_EQ(ReadPixel(0, 0, p8.get()), MakeColor(5, 250, 2));
  EXPECT_EQ(ReadPixel(2, 0, p8.get()), MakeColor(255, 0, 127));
  EXPECT_EQ(ReadPixel(2, 1, p8.get()), MakeColor(3, 252, 1));

  const unsigned char rgb[6] = {10, 20, 30, 200, 100, 50};
  Image p24(ImageFrom24bpp(rgb, 1, 2));
  EXPECT_EQ(ReadPixel(0, 1, p24.get()), MakeColor(200, 100, 50));

  // Four bytes a pixel in the order blue, green, red, unused: 10,20,30,40 is red 30, green 20,
  // blue 10. The 24-bit data above has red first.
  const unsigned char bgrx[8] = {10, 20, 30, 40, 1, 2, 3, 4};
  Image p32(ImageFrom32bpp(bgrx, 2, 1));
  EXPECT_EQ(ReadPixel(0, 0, p32.get()), MakeColor(30, 20, 10));
  EXPECT_EQ(ReadPixel(1, 0, p32.get()), MakeColor(3, 2, 1));
  EXPECT_EQ(p32->bpp, vid_bpp);
}

// The fixture comes from a shared header, so AtDepth tests of other files linked into the same
// program get their depths from this line too.
INSTANTIATE_TEST_SUITE_P(Depths, AtDepth, testing::Values(16, 32, 15), DepthName);
