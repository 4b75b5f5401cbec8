// Fonts: cell sizes fixed and measured, subsets and colour runs, line ends, proportional
// widths, and the built-in font's widths, pixels and pen. The font images in
// tests/data/fonts were written by make_fonts.py there, whose glyph rule is repeated here.
#include <gtest/gtest.h>

#include <memory>

#include "graphics/draw_support.h"
#include "graphics/font.h"
#include "support/fixtures.h"

using namespace h3;
using h3test::FatalMessage;

namespace {

const std::string kFonts = std::string(H3_TEST_DATA) + "/fonts/";
const int kBack = 0x123456;

struct FontTest : testing::Test {
  void SetUp() override { h3test::UseDepth(32); }
  h3test::Image canvas = nullptr;
  h3test::Image& Canvas() {
    canvas = h3test::Filled(120, 60, kBack);
    return canvas;
  }
  std::unique_ptr<Font> Load(const char* file, int cw = 0, int ch = 0) {
    std::string path = kFonts + file;
    return std::unique_ptr<Font>(cw ? new Font(path.c_str(), cw, ch) : new Font(path.c_str()));
  }
};

// The pixels the glyph of character c puts at (x, y), in `ink`, drawn with its top-left at (0, 0).
bool Ink(char c, int x, int y) {
  int g = (unsigned char)c - 32;
  return (y == 0 && x <= g % 8) || (y == 1 && x == (g / 8) % 8) || (y == 2 && x == 0 && g >= 64);
}

// Checks that exactly character c's glyph is drawn at (ox, oy) within its 8 x 7 cell.
void ExpectGlyph(image* img, char c, int ox, int oy, int ink) {
  for (int y = 0; y < 7; y++)
    for (int x = 0; x < 8; x++)
      EXPECT_EQ(ReadPixel(ox + x, oy + y, img), Ink(c, x, y) ? ink : kBack)
          << "'" << c << "' at " << ox << "," << oy << " pixel " << x << "," << y;
}

const int kWhite = 0xFFFFFF, kRed = 0xFF0000;

TEST_F(FontTest, FixedAndMeasuredCellSizes) {
  auto fixed = Load("font2.png", 8, 7);
  auto measured = Load("font2.png");
  for (Font* f : {fixed.get(), measured.get()}) {
    EXPECT_EQ(f->cellw, 8);
    EXPECT_EQ(f->cellh, 7);
    EXPECT_EQ(f->subsetcount, 2);
  }
  // A fixed font steps cellw + 2 per character, a measured one cellw + 1.
  EXPECT_EQ(fixed->Pixels("AB"), 20);
  EXPECT_EQ(measured->Pixels("AB"), 18);
  image* img = Canvas().get();
  fixed->PrintString("AB", 3, 2, img);
  ExpectGlyph(img, 'A', 3, 2, kWhite);
  ExpectGlyph(img, 'B', 13, 2, kWhite);
  measured->PrintString("%c%s", 3, 20, img, 'x', "~");
  ExpectGlyph(img, 'x', 3, 20, kWhite);
  ExpectGlyph(img, '~', 12, 20, kWhite);
}

TEST_F(FontTest, SubsetCountComesFromTheImageHeight) {
  struct {
    const char* file;
    int subsets;
  } cases[] = {{"cells9_h48.png", 0}, {"cells9_h51.png", 1}, {"cells9_h101.png", 2}};
  for (auto& c : cases) {
    auto f = Load(c.file, 9, 9);
    EXPECT_EQ(f->subsetcount, c.subsets) << c.file;
    image* img = Canvas().get();
    f->PrintString("@1Ab", 0, 0, img);  // no glyphs to draw is no fault
    EXPECT_EQ(h3test::Pixels(img), h3test::Pixels(h3test::Filled(120, 60, kBack).get()));
  }
}

TEST_F(FontTest, ColourRunsSwitchSubsets) {
  auto f = Load("font2.png", 8, 7);
  struct Drawn {
    char c;
    int x, ink;
  };
  struct {
    const char* text;
    std::vector<Drawn> drawn;
  } cases[] = {
      {"@1AB@C", {{'A', 0, kRed}, {'B', 10, kRed}, {'C', 20, kWhite}}},
      {"A@1B@@1C", {{'A', 0, kWhite}, {'B', 10, kRed}, {'C', 20, kRed}}},  // "@@": the run ends, "@1" again
      {"@5AB", {{'A', 0, kWhite}, {'B', 10, kWhite}}},  // no subset 5: the code is eaten, subset 0 used
      {"@0A@1B", {{'A', 0, kWhite}, {'1', 10, kWhite}, {'B', 20, kWhite}}},  // in a run '@' only ends it
  };
  for (auto& c : cases) {
    image* img = Canvas().get();
    f->PrintString("%s", 0, 0, img, c.text);
    for (const Drawn& d : c.drawn) ExpectGlyph(img, d.c, d.x, 0, d.ink);
    EXPECT_EQ(f->Pixels(c.text), 10 * (int)c.drawn.size()) << c.text;
    EXPECT_FALSE(f->colorrun);
  }
  EXPECT_EQ(f->Pixels("@1ab"), f->Pixels("ab"));
  EXPECT_EQ(f->Pixels("AB@"), 20);
}

TEST_F(FontTest, AFinalCarriageReturnKeepsTheRunForTheNextText) {
  auto f = Load("font2.png", 8, 7);
  for (const char* first : {"@1A\r", "@1\r"}) {
    image* img = Canvas().get();
    f->PrintString("%s", 0, 0, img, first);
    EXPECT_TRUE(f->colorrun) << first;
    f->PrintString("B", 0, 20, img);
    ExpectGlyph(img, 'B', 0, 20, kRed);
    EXPECT_FALSE(f->colorrun);
    EXPECT_EQ(f->subset, 0);
  }
}

TEST_F(FontTest, LineEndsReturnToTheStartOneCellLower) {
  auto f = Load("font2.png", 8, 7);
  for (const char* text : {"A\nB", "A\r\nB", "A\rB"}) {
    image* img = Canvas().get();
    f->PrintString("%s", 5, 3, img, text);
    ExpectGlyph(img, 'A', 5, 3, kWhite);
    ExpectGlyph(img, 'B', 5, 10, kWhite);
    EXPECT_EQ(ReadPixel(15, 3, img), kBack) << "nothing drawn after A on its line";
  }
}

TEST_F(FontTest, VariableWidthMeasuresSubsetZero) {
  auto f = Load("font2.png", 8, 7);
  f->EnableVariableWidth();
  EXPECT_EQ(f->advance[0], 8 * 60 / 100);
  for (int g = 1; g < 100; g++) {
    int right = std::max(g % 8, (g / 8) % 8);
    EXPECT_EQ(f->advance[g], right >= 1 ? right + 1 : 4) << g;
  }
  EXPECT_EQ(f->advance['`' - 32], 4);  // pixels only in column 0
  EXPECT_TRUE(f->ColumnEmpty('A' - 32, 7));
  EXPECT_FALSE(f->ColumnEmpty('A' - 32, 1));
  image* img = Canvas().get();
  f->PrintString("AB", 0, 0, img);
  ExpectGlyph(img, 'B', f->advance['A' - 32] + 1, 0, kWhite);
  EXPECT_EQ(f->Pixels("AB"), f->advance['A' - 32] + f->advance['B' - 32] + 2);
}

TEST_F(FontTest, RightAndCentredTextsAreNotFormattedTwice) {
  auto f = Load("font2.png", 8, 7);
  image* img = Canvas().get();
  f->PrintRight("%s", 100, 0, img, "%d");
  ExpectGlyph(img, '%', 80, 0, kWhite);
  ExpectGlyph(img, 'd', 90, 0, kWhite);
  f->PrintCenter("%s", 50, 20, img, "AB@1C");
  ExpectGlyph(img, 'A', 35, 20, kWhite);
  ExpectGlyph(img, 'C', 55, 20, kRed);
  f->DrawCenter("%s", 50, 40, img);
  ExpectGlyph(img, '%', 40, 40, kWhite);
}

TEST_F(FontTest, UnusableCellSizesAreFatal) {
  std::string path = kFonts + "font2.png";
  EXPECT_EQ(FatalMessage([&] { Font f(path.c_str(), 0, 7); }),
            "Font: " + path + ": character cells of 0 x 7 pixels do not fit the image");
  EXPECT_EQ(FatalMessage([&] { Font f(path.c_str(), 8, 500); }),
            "Font: " + path + ": character cells of 8 x 500 pixels do not fit the image");
  EXPECT_EQ(FatalMessage([] { Font f("missing.png"); }),
            "loadimage: couldn't load image missing.png; couldnt find a file or a vfile");
}

// ---- the built-in font ----

struct SmallFont : testing::Test {
  void SetUp() override {
    h3test::UseDepth(32);
    TextColor(-1);
    GotoXY(0, 0);
  }
};

TEST_F(SmallFont, GlyphWidthsAreTheFontsMetrics) {
  const int widths[97] = {2, 3, 3, 5, 5, 5, 3, 1, 2, 2, 5, 5, 2, 2, 1, 3, 3, 3, 4, 4, 4, 4, 4, 3, 4, 3, 1, 2, 2, 2, 3, 3, 5,
                          4, 4, 4, 4, 4, 4, 4, 4, 3, 4, 4, 3, 5, 4, 4, 4, 4, 4, 4, 3, 3, 3, 5, 5, 3, 5, 2, 3, 2, 3, 2, 3, 5,
                          4, 3, 4, 4, 4, 4, 4, 1, 3, 3, 3, 5, 4, 4, 4, 4, 4, 3, 3, 3, 3, 5, 3, 3, 4, 2, 7, 7, 7, 3, 2};
  for (int g = 0; g < 97; g++) EXPECT_EQ(smal_tbl[g][0], widths[g]) << "character " << g + 32;
  // Every glyph but the space and the placeholders has ink in its first and last column
  // or is narrower than three: nothing is wasted, so texts stay as tight as the metrics say.
  for (int g = 1; g < 97; g++) {
    int w = smal_tbl[g][0], ink = 0;
    for (int i = 0; i < 7 * w; i++) ink += smal_tbl[g][1 + i];
    EXPECT_GT(ink, 0) << "character " << g + 32 << " is blank";
  }
}

std::vector<std::string> Rows(image* img, int x, int y, int w) {
  std::vector<std::string> rows;
  for (int i = 0; i < 7; i++) {
    std::string r;
    for (int j = 0; j < w; j++) r += ReadPixel(x + j, y + i, img) == -1 ? '#' : '.';
    rows.push_back(r);
  }
  return rows;
}

TEST_F(SmallFont, DrawsItsGlyphsInTheTextColour) {
  auto img = h3test::Filled(40, 20, 0);
  print_char('A', img.get());
  EXPECT_EQ(Rows(img.get(), 0, 0, 5),
            (std::vector<std::string>{".##..", "#..#.", "#..#.", "####.", "#..#.", "#..#.", "#..#."}));
  EXPECT_EQ(fontx, 5);
  for (char c : {'<', '=', '[', ']', '{', (char)128}) {
    auto im = h3test::Filled(10, 10, 0);
    GotoXY(1, 1);
    print_char(c, im.get());
    EXPECT_EQ(Rows(im.get(), 1, 1, 3), std::vector<std::string>(7, "##.")) << (int)(unsigned char)c;
  }
  // Above 128 the double quote is drawn; below 32 nothing, and the pen stays.
  auto a = h3test::Filled(10, 10, 0), b = h3test::Filled(10, 10, 0);
  GotoXY(0, 0);
  print_char((char)200, a.get());
  GotoXY(0, 0);
  print_char('"', b.get());
  EXPECT_EQ(h3test::Pixels(a.get()), h3test::Pixels(b.get()));
  print_char('\t', b.get());
  EXPECT_EQ(fontx, 4);
  TextColor(0x00FF00);
  GotoXY(0, 0);
  print_char('.', a.get());
  EXPECT_EQ(ReadPixel(0, 6, a.get()), 0x00FF00);
}

TEST_F(SmallFont, PenMovesAndMeasures) {
  auto img = h3test::Filled(60, 30, 0);
  PrintString("**", img.get());
  EXPECT_EQ(fontx, 10);  // an asterisk steps its width only
  EXPECT_EQ(pixels("**"), 12);
  struct {
    const char* text;
    int pixels;
  } cases[] = {{"A", 5}, {"Ai", 7}, {"", 0}, {"\n", 4}, {"\xc8", 4}, {"|", 8}};
  for (auto& c : cases) EXPECT_EQ(pixels(c.text), c.pixels) << c.text;

  GotoXY(3, 2);
  PrintString("a%cb", img.get(), '\n');
  EXPECT_EQ(fontx, 3 + 5);
  EXPECT_EQ(fonty, 9);
  EXPECT_EQ(Rows(img.get(), 3, 9, 4), (std::vector<std::string>{"#...", "#...", "###.", "#..#", "#..#", "#..#", "###."}));
  PrintString("x", img.get());  // the pen carries on from where the last text stopped
  EXPECT_EQ(fontx, 12);
}

TEST_F(SmallFont, RightAndCentredTexts) {
  auto img = h3test::Filled(60, 30, 0);
  PrintRight(50, 4, "%d", img.get());  // not a format: drawn as it is
  EXPECT_EQ(fonty, 4);
  EXPECT_EQ(fontx, 50);
  EXPECT_EQ(Rows(img.get(), 50 - pixels("%d"), 4, 5)[0], "##...");
  PrintCenter(30, 12, "%s", img.get(), "AB");
  EXPECT_EQ(fontx, 30 - 5 + 10);
}

}  // namespace
