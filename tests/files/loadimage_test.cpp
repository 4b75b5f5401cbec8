// Image loading: each loader's transparency rule on paletted files of every format, colours
// of true-colour files, packfile members, and files that are missing, damaged or too large.
// The fixtures in tests/data/images were written by make_images.py there, whose pattern
// formulas are repeated below.
#include <gtest/gtest.h>

#include <dirent.h>

#include <memory>
#include <set>

#include "graphics/draw_support.h"
#include "graphics/loadimage.h"
#include "support/fixtures.h"
#include "tests/files/files_support.h"

using namespace h3;
using h3test::FatalMessage;
using h3test::ReadFile;
using h3test::WriteFile;

namespace {

const std::string kImages = std::string(H3_TEST_DATA) + "/images/";
const int W = 7, H = 3;

// Colour of palette entry i; entry 3 is (3, 252, 9). No entry from 0 to 7 comes out as magenta, so
// a magenta pixel can only come from the transparency rule.
int Entry(int i) { return MakeColor(i, 255 - i, i * 3 % 256); }
// Palette index of a pixel in the paletted fixtures. With n = 8, pixel (0, 0) has index 0 and
// pixel (1, 0) has index 3.
int Index(int x, int y, int n) { return (x * 3 + y * 5) % n; }
// Within 7 x 3 pixels each channel stays in 0 to 255: the far corner (6, 2) is (180, 130, 140),
// and the same corner in Grey is 220.
int Rgb(int x, int y) { return MakeColor(x * 30, y * 60 + 10, 200 - x * 10); }
int Grey(int x, int y) { return MakeColor(x * 20 + y * 50, x * 20 + y * 50, x * 20 + y * 50); }

using Loader = image* (*)(const char*);
struct Rule {
  const char* name;
  Loader load;
};
const Rule kRules[] = {{"xLoadImage", xLoadImage}, {"xLoadImage0", xLoadImage0}, {"xLoadImage8", xLoadImage8}};

// The loader passes ownership of the image to its caller, so it is held here until its pixels have
// been copied out.
std::vector<int> Load(Loader load, const std::string& path) {
  std::unique_ptr<image> img(load(path.c_str()));
  return h3test::Pixels(img.get());
}

struct LoadImage : h3test::PackTest {
  // Expected colours are built with MakeColor, so the depth has to be set before either side of a
  // comparison is computed.
  void SetUp() override { h3test::UseDepth(32); }
};

TEST_F(LoadImage, EachLoaderMakesItsPaletteEntryMagenta) {
  struct {
    const char* file;
    int w, h;
    int alphaKey;  // the entry xLoadImage8 picks
  } files[] = {
      {"pal8.png", W, H, 0},        {"pal4.png", W, H, 0},     {"pal_trns.png", W, H, 7},
      {"pal_half.png", W, H, 0},    {"pal_interlaced.png", 9, 9, 0},
      {"pal.gif", 20, 17, 0},       {"pal_trns.gif", W, H, 5}, {"pal.bmp", W, H, 0},
      {"pal.pcx", W, H, 0},         {"pal.tga", W, H, 0},
  };
  for (auto& f : files) {
    for (int r = 0; r < 3; r++) {
      // The key is the one index expected as magenta. For xLoadImage it is -1, which no pixel has,
      // so the palette stays as stored. xLoadImage0 takes entry 0, and xLoadImage8 takes the entry
      // given in the table, such as 7 for pal_trns.png and 5 for pal_trns.gif.
      int key = r == 0 ? -1 : r == 1 ? 0 : f.alphaKey;
      std::vector<int> expected;
      for (int y = 0; y < f.h; y++)
        for (int x = 0; x < f.w; x++) {
          // Indices run from 0 to 7 in every file, whatever its format or size, so one formula
          // serves the whole table.
          int i = Index(x, y, 8);
          expected.push_back(i == key ? transColor : Entry(i));
        }
      EXPECT_EQ(Load(kRules[r].load, kImages + f.file), expected) << f.file << " " << kRules[r].name;
    }
  }
  EXPECT_EQ(transColor, 0xFF00FF);
}

TEST_F(LoadImage, TrueColourFilesKeepTheirColoursAndIgnoreAlpha) {
  for (const char* file : {"rgb.png", "rgba.png", "grey.png", "rgb.bmp", "rgb.pcx", "rgb.tga", "rgb_rle.tga"}) {
    std::vector<int> expected;
    for (int y = 0; y < H; y++)
      for (int x = 0; x < W; x++) expected.push_back(std::string(file) == "grey.png" ? Grey(x, y) : Rgb(x, y));
    // All three loaders must agree here: the transparency rules apply to palette entries, and
    // these files are expected to come out with no pixel replaced.
    for (const Rule& r : kRules) EXPECT_EQ(Load(r.load, kImages + file), expected) << file << " " << r.name;
  }
}

TEST_F(LoadImage, JpegDecodesAsTheStandardDecoderDoes) {
  std::string rgb = ReadFile(kImages + "photo.jpg.rgb");
  std::vector<int> expected;
  // The reference file holds three bytes per pixel, 16 x 8 x 3 = 384 in all. The casts matter
  // where char is signed, since a byte of 0xFF would otherwise reach MakeColor as -1.
  for (size_t i = 0; i + 2 < rgb.size(); i += 3)
    expected.push_back(MakeColor((unsigned char)rgb[i], (unsigned char)rgb[i + 1], (unsigned char)rgb[i + 2]));
  std::unique_ptr<image> img(xLoadImage8((kImages + "photo.jpg").c_str()));
  EXPECT_EQ(img->width, 16);
  EXPECT_EQ(img->height, 8);
  EXPECT_EQ(h3test::Pixels(img.get()), expected);
}

TEST_F(LoadImage, AtSixteenBitsTheKeyIsSixteenBitMagenta) {
  h3test::UseDepth(16);
  std::unique_ptr<image> img(xLoadImage0((kImages + "pal8.png").c_str()));
  // Magenta in 5-6-5 bits is red 31 and blue 31 with no green: 0xF800 + 0x1F = 0xF81F.
  EXPECT_EQ(ReadPixel(0, 0, img.get()), 0xF81F);  // index 0
  EXPECT_EQ(ReadPixel(1, 0, img.get()), Entry(3));
}

// Names in the working directory, kept in a set so that two listings compare equal whatever order
// readdir returns them in.
std::set<std::string> Listing() {
  std::set<std::string> names;
  DIR* d = opendir(".");
  while (dirent* e = readdir(d)) names.insert(e->d_name);
  closedir(d);
  return names;
}

TEST_F(LoadImage, PackMembersLoadLikeFilesAndLeaveNoTemporaryFile) {
  h3test::ScratchDir dir;
  pack_Write("img.pak", {{"gfx/tiles.png", ReadFile(kImages + "pal_trns.png")},
                         {"gfx/shadowed.png", ReadFile(kImages + "pal8.png")}});
  WriteFile("shadowed.png", ReadFile(kImages + "rgb.png"));
  MountVFile("img.pak");
  // Taken after the packs and the plain file are in place, so any difference afterwards comes from
  // the load alone.
  std::set<std::string> before = Listing();
  // Upper case and backslashes still find gfx/tiles.png, and the result must match the same bytes
  // loaded from disk.
  EXPECT_EQ(Load(xLoadImage8, "GFX\\TILES.PNG"), Load(xLoadImage8, kImages + "pal_trns.png"));
  EXPECT_EQ(Listing(), before);

  // A plain file is read before any pack is asked, override flag or not.
  pack_Write("two.pak", {{"shadowed.png", ReadFile(kImages + "pal8.png")}});
  MountVFile("two.pak");
  EXPECT_EQ(Load(xLoadImage, "shadowed.png"), Load(xLoadImage, kImages + "rgb.png"));
}

TEST_F(LoadImage, BadFilesAreFatalAndNameTheFile) {
  h3test::ScratchDir dir;
  std::string png = ReadFile(kImages + "pal8.png");
  std::string bmp = ReadFile(kImages + "rgb.bmp");
  std::string hugeBmp = bmp;
  // The eight bytes at offset 18 are width and height, low byte first: 0x4E20 = 20000. Each side
  // is within 32768, but 400000000 pixels exceed the total limit. The explicit length keeps the
  // zero bytes in the string.
  hugeBmp.replace(18, 8, std::string("\x20\x4e\x00\x00\x20\x4e\x00\x00", 8));  // 20000 x 20000
  std::string tga = ReadFile(kImages + "rgb.tga");
  std::string hugeTga = tga;
  // Width and height are two bytes each from offset 12. Here the sides themselves exceed 32768.
  hugeTga.replace(12, 4, "\xff\xff\xff\xff");  // 65535 x 65535
  std::string badPalette = ReadFile(kImages + "pal.tga");
  // Bytes 5 and 6 hold the colour map length, low byte first: 0x0101 = 257.
  badPalette[5] = 0x01;  // a colour map of 257 entries would overrun a 256-entry palette
  badPalette[6] = 0x01;
  // PCX corners are signed 16-bit numbers to the decoder: a bottom corner of 32770 is
  // -32766, a height below zero; a right corner of 32767 leaves no column for the padding.
  std::string pcx = ReadFile(kImages + "rgb.pcx");
  std::string negativePcx = pcx;
  negativePcx.replace(10, 2, "\x02\x80");
  std::string widestPcx = pcx;
  // Left corner 0 and right corner 32767 give 32768 columns, one fewer than the 32769 bytes per
  // line. A single row keeps the picture within both size limits, so the failure has to be the
  // decoder's and not the size message.
  widestPcx.replace(4, 2, std::string("\x00\x00", 2));
  widestPcx.replace(8, 2, "\xff\x7f");
  widestPcx.replace(66, 2, "\x01\x80");  // 32769 bytes per line: one byte of padding
  widestPcx.replace(6, 2, std::string("\x00\x00", 2));
  widestPcx.replace(10, 2, std::string("\x00\x00", 2));  // one row
  const std::string bombed = "; corona just bombed.";
  const std::string large = "; it is larger than 32768 x 32768 pixels or 16777216 pixels in all";
  struct {
    const char* what;
    std::string bytes;
    std::string tail;
  } cases[] = {
      {"empty", "", bombed},
      {"not an image", "hello, this is text and no picture at all", bombed},
      {"png cut short", png.substr(0, png.size() / 2), bombed},
      {"png damaged", png.substr(0, 40) + std::string(200, 'x') + png.substr(240), bombed},
      {"bmp cut short", bmp.substr(0, 60), bombed},
      {"bmp too large", hugeBmp, large},
      {"tga too large", hugeTga, large},
      {"tga colour map too long", badPalette, bombed},
      {"pcx of a negative height", negativePcx, bombed},
      {"pcx padded at the widest", widestPcx, bombed},
  };
  for (auto& c : cases) {
    WriteFile("bad.img", c.bytes);
    // The delete only matters if a load unexpectedly succeeds: the image is then released and the
    // comparison reports the missing error.
    EXPECT_EQ(FatalMessage([] { delete xLoadImage("bad.img"); }), "loadimage: couldn't load image bad.img" + c.tail)
        << c.what;
  }
  EXPECT_EQ(FatalMessage([] { delete xLoadImage8("nowhere.png"); }),
            "loadimage: couldn't load image nowhere.png; couldnt find a file or a vfile");
  // Looked up as a virtual file, the path has its backslashes turned into slashes.
  EXPECT_EQ(FatalMessage([] { delete xLoadImage0("gfx\\nowhere.png"); }),
            "loadimage: couldn't load image gfx/nowhere.png; couldnt find a file or a vfile");
  pack_Write("bad.pak", {{"gfx/bad.img", "no picture"}});
  MountVFile("bad.pak");
  // The member is found although its stored name is in lower case; the message keeps the case that
  // was asked for.
  EXPECT_EQ(FatalMessage([] { delete xLoadImage("GFX\\bad.img"); }),
            "loadimage: couldn't load image GFX/bad.img; corona just bombed.");
}

}  // namespace

namespace {

TEST(CompilePicture, IsShownCentredOnBlackAndLeavesNoFile) {
  h3test::ScratchDir dir;
  // The game runs first and saves its screen to shot.png; only then is the picture loaded back at
  // a known depth and measured.
  h3test::RunResult r = h3test::RunGame(dir.path(), "", "HALDA3_SCREENSHOT=shot.png");
  EXPECT_FALSE(h3test::FileExists("__temp__img$$$.gif"));
  h3test::UseDepth(32);
  std::unique_ptr<image> shot(xLoadImage("shot.png"));
  ASSERT_EQ(shot->width, 320);
  ASSERT_EQ(shot->height, 240);
  // 320 x 200 at y = 120 - 100: black bands of 20 rows above and below.
  for (int y : {0, 19, 220, 239}) EXPECT_EQ(ReadPixel(160, y, shot.get()), 0) << y;
  // Rows 20 and 219 are the first and last of the picture, and 19 and 220 their neighbours in the
  // bands, so a shift of a single row fails.
  for (int y : {20, 120, 219}) EXPECT_NE(ReadPixel(160, y, shot.get()), 0) << y;
}

}  // namespace
