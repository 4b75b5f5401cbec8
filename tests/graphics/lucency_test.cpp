// Lucency and blend modes: SetLucent's clamping and table swaps, the 50 % and general
// arithmetic, the saturating additive and subtractive blits and the alpha blit.
#include <functional>

#include "core/log.h"
#include "draw_support.h"

using namespace h3;
using namespace h3test;

namespace {

// d after drawing s over it with PutPixel.
int PutOver(int s, int d) {
  // The background must be stored exactly even while a lucency is set, so it comes from Filled,
  // which clears, and only the PutPixel below blends.
  Image img = Filled(1, 1, d);
  PutPixel(0, 0, s, img.get());
  return ReadPixel(0, 0, img.get());
}

// d after one blit of a 1 x 1 source s.
int BlitOver(void (*blit)(int, int, image*, image*), int s, int d) {
  // With both images 1 x 1, a blit at (0, 0) touches exactly one pixel, so the result is a single
  // application of the blit under the current lucency.
  Image src = Filled(1, 1, s), img = Filled(1, 1, d);
  blit(0, 0, src.get(), img.get());
  return ReadPixel(0, 0, img.get());
}

}  // namespace

TEST(Lucency, SetLucentClampsAndReturnsThePreviousValue) {
  UseDepth(16);
  // The order of the steps matters: each returned value is the clamped value the step before left,
  // so 150 is stored as 100 and comes back as 100 from the call with -3. The first step expects 0
  // because UseDepth resets the lucency.
  const struct { int set, returned, now; } steps[] = {
      {150, 0, 100}, {-3, 100, 0}, {50, 0, 50}, {50, 50, 50}, {25, 50, 25}, {0, 25, 0}};
  for (auto s : steps) {
    EXPECT_EQ(SetLucent(s.set), s.returned) << s.set;
    EXPECT_EQ(alpha, s.now);
    // alpha is the percentage of the destination kept and ialpha that of the source, so the two
    // must add up to 100.
    EXPECT_EQ(ialpha, 100 - s.now);
  }
}

// Colours are raw pixel values in the format of bpp, and lucency is the destination's share in
// percent: 0 gives s, 100 leaves d.
struct BlendCase {
  int bpp, lucency, s, d, want;
};

TEST(Lucency, PixelArithmetic) {
  // At 50 each channel loses its lowest bit before the sum is halved: 0xFFFF becomes 0xF7DE, and
  // half of that is 0x7BEF. Other values between 0 and 100 weigh each channel by percent and
  // truncate.
  const BlendCase cases[] = {
      {16, 50, 0xFFFF, 0x0000, 0x7BEF},               // white over black
      {16, 50, 0x0821, 0x0821, 0x0000},               // the lowest bits are dropped before halving
      {16, 25, 0x001F, 0x0000, 23},                   // 31 * 75 / 100
      {16, 25, 0x07E0, 0x0000, 47 << 5},              // green 63 * 75 / 100
      {16, 25, 0x0000, 0xF800, 7 << 11},              // red 31 * 25 / 100
      {16, 100, 0xFFFF, 0x1234, 0x1234},              // nothing visible
      {16, 0, 0x1234, 0xFFFF, 0x1234},
      {15, 50, 0x7FFF, 0x0000, 0x3DEF},               // the 15-bit mask keeps channels apart
      {15, 25, 0x7C00, 0x0000, 23 << 10},             // 15-bit general member
      {32, 50, 0xFFFFFF, 0x000000, 0x7F7F7F},
      {32, 50, 0x010101, 0x010101, 0x000000},
      {32, 25, 0x0000FF, 0x000000, 191},              // 255 * 75 / 100
      {32, 60, 0x102030, 0x405060, 0x2C3C4C},         // (16*40+64*60)/100 = 44, ...
  };
  for (const BlendCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bpp << " bpp lucency " << c.lucency << " s=" << std::hex << c.s << " d=" << c.d);
    // UseDepth has to come first, because it puts the lucency back to 0 and fills the table
    // afresh.
    UseDepth(c.bpp);
    SetLucent(c.lucency);
    EXPECT_EQ(PutOver(c.s, c.d), c.want);
    SetLucent(0);
  }
}

// Every blending slot must be switched together: each draws one pixel exactly as PutPixel.
TEST_P(AtDepth, EveryBlendingMemberBlendsLikePutPixel) {
  // The colours are made here rather than as constants because MakeColor depends on the depth that
  // SetUp has just chosen.
  const int s = MakeColor(200, 120, 40), d = MakeColor(16, 64, 248);
  Image src = Filled(3, 3, s);
  const struct {
    const char* name;
    // A member that hit the pixel twice would blend twice and miss the expected value, hence
    // coordinates that pass over (1, 1) once.
    std::function<void(image*)> draw;  // covers pixel (1, 1) exactly once
  } members[] = {
      {"HLine", [&](image* i) { HLine(0, 1, 2, s, i); }},
      {"VLine", [&](image* i) { VLine(1, 0, 2, s, i); }},
      {"Line", [&](image* i) { Line(0, 0, 2, 2, s, i); }},
      {"Rect", [&](image* i) { Rect(0, 0, 2, 2, s, i); }},
      {"Box", [&](image* i) { Box(0, 0, 1, 2, s, i); }},
      {"Triangle", [&](image* i) { Triangle(0, 0, 3, 0, 0, 3, s, i); }},
      {"Sphere", [&](image* i) { Sphere(1, 1, 2, 2, s, i); }},
      {"Blit", [&](image* i) { Blit(0, 0, src.get(), i); }},
      {"TBlit", [&](image* i) { TBlit(0, 0, src.get(), i); }},
      {"ScaleBlit", [&](image* i) { ScaleBlit(0, 0, 3, 3, src.get(), i); }},
      {"TScaleBlit", [&](image* i) { TScaleBlit(0, 0, 3, 3, src.get(), i); }},
      {"WrapBlit", [&](image* i) { WrapBlit(0, 0, src.get(), i); }},
      {"TWrapBlit", [&](image* i) { TWrapBlit(0, 0, src.get(), i); }},
      {"BlitWrap", [&](image* i) { BlitWrap(0, 0, src.get(), i); }},
      {"RotScale", [&](image* i) { RotScale(1, 1, 0.0f, 0.1f, src.get(), i); }},
      {"Silhouette", [&](image* i) { Silhouette(0, 0, s, src.get(), i); }},
      {"GrabRegion", [&](image* i) { GrabRegion(0, 0, 2, 2, 0, 0, src.get(), i); }},
  };
  // The values go from opaque to the halving form, then to the percentage form and to 100, without
  // returning to 0 in between, so direct switches between blending forms are covered too. TearDown
  // resets the last one.
  for (int lucency : {0, 50, 25, 100}) {
    SetLucent(lucency);
    // The expected value is PutPixel's own result, so this test checks agreement between members;
    // the numbers themselves are fixed in PixelArithmetic.
    int want = PutOver(s, d);
    for (const auto& m : members) {
      // Each member needs a fresh background, since a blended result depends on what was there
      // before.
      Image img = Filled(3, 3, d);
      m.draw(img.get());
      EXPECT_EQ(ReadPixel(1, 1, img.get()), want) << m.name << " at lucency " << lucency;
    }
  }
}

TEST_P(AtDepth, MembersThatNeverBlend) {
  const int s = MakeColor(200, 120, 40), d = MakeColor(16, 64, 248);
  // The images are 16 x 16 because the tile call below gets bare pixel data without dimensions.
  // The alpha image is white, which makes AlphaBlit give the source exactly.
  Image src = Filled(16, 16, s), a = Filled(16, 16, MakeColor(255, 255, 255));
  for (int lucency : {50, 25}) {
    SetLucent(lucency);
    Image img = Filled(16, 16, d);
    FlipBlit(0, 0, false, false, src.get(), img.get());
    EXPECT_EQ(ReadPixel(5, 5, img.get()), s) << "FlipBlit";
    // Without this clear the pixel would still hold s from the previous call, and the next check
    // would pass even if nothing were drawn.
    Clear(d, img.get());
    FlipBlit(0, 0, true, true, src.get(), img.get());
    EXPECT_EQ(ReadPixel(5, 5, img.get()), s) << "FlipBlit mirrored";
    Clear(d, img.get());
    BlitTile(0, 0, src->data, img.get());
    EXPECT_EQ(ReadPixel(5, 5, img.get()), s) << "BlitTile";
    Clear(d, img.get());
    AlphaBlit(0, 0, src.get(), a.get(), img.get());
    EXPECT_EQ(ReadPixel(5, 5, img.get()), s) << "AlphaBlit";
  }
}

TEST(Lucency, TransparentTileBlendsThroughTheGeneralMemberEvenAtHalf) {
  // Channels of 1 over 1: the 50 % mask form gives 0, the general form (1*50+1*50)/100 = 1.
  const struct { int bpp, one, want; } cases[] = {{16, 0x0821, 0x0821}, {32, 0x010101, 0x010101}, {15, 0x0421, 0x0421}};
  for (auto c : cases) {
    UseDepth(c.bpp);
    Image tile = Filled(16, 16, c.one), img = Filled(16, 16, c.one);
    SetLucent(50);
    // Shows that the halving form really is in force for PutPixel: 1 loses its only bit, so 1 over
    // 1 gives 0.
    EXPECT_EQ(PutOver(c.one, c.one), 0);
    TBlitTile(0, 0, tile->data, img.get());
    EXPECT_EQ(ReadPixel(3, 3, img.get()), c.want) << c.bpp;
    // Equal colours cannot tell a percentage blend from a plain copy, so white over black at 25
    // follows: at 16 bpp red becomes 31 * 75 / 100 = 23, while a copy would leave 31.
    Image white = Filled(16, 16, MakeColor(255, 255, 255)), black = Filled(16, 16, 0);
    SetLucent(25);
    TBlitTile(0, 0, white->data, black.get());
    // 15 bpp never blends this member.
    EXPECT_EQ(ReadPixel(3, 3, black.get()), c.bpp == 15 ? MakeColor(255, 255, 255) : PutOver(MakeColor(255, 255, 255), 0));
    SetLucent(0);
  }
}

TEST(Lucency, BlitWrapWhileLucentGoesThroughPutPixelAndSoTheClip) {
  UseDepth(16);
  Image src = Filled(2, 1, 0xFFFF), img = Filled(4, 1, 0);
  // Only pixel (0, 0) remains inside the clip, so of the two columns the wrapped blit reaches,
  // column 3 is dropped and column 0 drawn.
  img->SetClip(0, 0, 0, 0);
  SetLucent(50);
  BlitWrap(3, 0, src.get(), img.get());  // columns 3 and 0
  EXPECT_EQ(Pixels(img.get()), std::vector<int>({0x7BEF, 0, 0, 0}));
  SetLucent(0);
  // The opaque member ignores the clip: column 3 is written as well, and column 0 goes from 0x7BEF
  // to full white.
  BlitWrap(3, 0, src.get(), img.get());
  EXPECT_EQ(Pixels(img.get()), std::vector<int>({0xFFFF, 0, 0, 0xFFFF}));
}

TEST(Lucency, ModeChangeLeavesOpaqueMembersAndZeroLucency) {
  UseDepth(16);
  SetLucent(50);
  // Called directly, because UseDepth would set the lucency to 0 beforehand and hide whether
  // registering does so itself.
  dd_RegisterBlitters();
  EXPECT_EQ(alpha, 0);
  EXPECT_EQ(PutOver(0xFFFF, 0), 0xFFFF);
  EXPECT_EQ(SetLucent(50), 0);  // installs the blending members again
  EXPECT_EQ(PutOver(0xFFFF, 0), 0x7BEF);
  SetLucent(0);
}

// Here lucency weakens only s; d enters at full weight, unlike in BlendCase. The flag add selects
// the additive pair of blits, otherwise the subtractive pair.
struct AddSubCase {
  int bpp, lucency;
  bool add;
  int s, d, want;
};

TEST(Lucency, AdditiveAndSubtractiveSaturate) {
  const AddSubCase cases[] = {
      {16, 0, true, 0xFFFF, 0xFFFF, 0xFFFF},
      {16, 50, true, 0xFFFF, 0xFFFF, 0xFFFF},
      {16, 25, true, 0xFFFF, 0xFFFF, 0xFFFF},
      {32, 0, true, 0x808080, 0x808080, 0xFFFFFF},
      {32, 0, true, 0x0A0B0C, 0x010203, 0x0B0D0F},
      {32, 50, true, 0x0A0B0C, 0x010203, 0x060709},      // d + floor(s / 2) per channel
      {32, 25, true, 0x646464, 0x000000, 0x4B4B4B},      // 100 * 75 / 100
      {16, 0, true, 0x0800 | 0x0040 | 0x0010, 0xF000 | 0x07C0 | 0x000F, 0xF800 | 0x07E0 | 0x001F},  // +1 +2 +16 saturate
      {16, 0, false, 0xFFFF, 0x1234, 0x0000},
      {16, 50, false, 0xFFFF, 0xFFFF, (15 << 11) | (31 << 5) | 16},  // blue loses 15, the others 16 and 32
      {16, 50, false, 3 << 11, 5 << 11, 3 << 11},      // red 5 - 1.5 rounds down to 3
      {16, 50, false, 3, 5, 4},                        // blue 5 - floor(1.5) = 4
      {16, 25, false, 3 << 11 | 3, 10 << 11 | 10, 7 << 11 | 8},  // red 10 - 2.25 -> 7, blue 10 - 2 -> 8
      {32, 0, false, 0x102030, 0x0F3020, 0x001000},
      {32, 25, false, 0x646464, 0xFFFFFF, 0xB4B4B4},    // 255 - 75
      {15, 0, true, 0x7FFF, 0x0421, 0x7FFF},            // 5-5-5 channels saturate at 31
      {15, 0, true, 0x0400, 0x7C00, 0x7C00},            // red does not carry into the sign bit
      {15, 0, false, 0x0421, 0x0842, 0x0421},
  };
  for (const AddSubCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bpp << " bpp lucency " << c.lucency << (c.add ? " add" : " sub") << std::hex
                                    << " s=" << c.s << " d=" << c.d);
    UseDepth(c.bpp);
    SetLucent(c.lucency);
    // The plain and the transparent blit must agree on these sources; the third check shows that
    // the transparent one leaves d alone where the source is transColor.
    EXPECT_EQ(BlitOver(c.add ? AdditiveBlit : SubtractiveBlit, c.s, c.d), c.want);
    EXPECT_EQ(BlitOver(c.add ? TAdditiveBlit : TSubtractiveBlit, c.s, c.d), c.want);
    EXPECT_EQ(BlitOver(c.add ? TAdditiveBlit : TSubtractiveBlit, transColor, c.d), c.d);
    SetLucent(0);
  }
}

TEST(Lucency, AlphaBlitMixesByOneChannelOfTheAlphaImage) {
  // The weight is green at 16 bpp and blue at 32 and 15 bpp, measured against that channel's
  // maximum. At 15 bpp a weight of 16 turns red 31 into 31 * 16 / 31 = 16.
  const struct { int bpp, a, s, d, want; } cases[] = {
      {16, 63 << 5, 0x1234, 0xFFFF, 0x1234},     // green 63: the source exactly
      {16, 0xF81F, 0x1234, 0xABCD, 0xABCD},      // green 0: red and blue do not count
      {16, 32 << 5, 0xFFFF, 0x0000, (15 << 11) | (32 << 5) | 15},  // 31*32/63 = 15, 63*32/63 = 32
      {32, 255, 0x123456, 0xFFFFFF, 0x123456},   // blue 255
      {32, 0xFFFF00, 0x123456, 0x654321, 0x654321},
      {32, 128, 0xFF0000, 0x0000FF, 0x80007F},   // 255*128/255, 255*127/255
      {15, 31, 0x7FFF, 0x0000, 0x7FFF},
      {15, 16, 0x7C00, 0x0000, 16 << 10},
  };
  for (auto c : cases) {
    SCOPED_TRACE(testing::Message() << c.bpp << " bpp alpha " << std::hex << c.a);
    UseDepth(c.bpp);
    Image src = Filled(2, 2, c.s), a = Filled(2, 2, c.a), img = Filled(2, 2, c.d);
    AlphaBlit(0, 0, src.get(), a.get(), img.get());
    EXPECT_EQ(ReadPixel(1, 1, img.get()), c.want);
  }
  UseDepth(16);
  // Only the alpha image's height differs, so a check of widths alone would not raise the error.
  Image src = Filled(2, 2, 0), a = Filled(2, 3, 0), img = Filled(2, 2, 0);
  try {
    AlphaBlit(0, 0, src.get(), a.get(), img.get());
    FAIL() << "no fatal error";
  } catch (const FatalError& e) {
    EXPECT_STREQ(e.what(), "AlphaBlit: Alpha image MUST have same dimensions as source image");
  }
}

namespace {

// The blends as defined: channels masked in place (not shifted) for the additive and
// subtractive blits, shifted down for lucency. Reference for the members' arithmetic.
struct Layout {
  // Position of each channel's lowest bit, in the order red, green, blue.
  int shift[3];
  // Largest value of each channel once shifted down; max << shift is its mask.
  int max[3];
};
Layout LayoutOf(int bpp) {
  if (bpp == 16) return {{11, 5, 0}, {31, 63, 31}};
  if (bpp == 15) return {{10, 5, 0}, {31, 31, 31}};
  return {{16, 8, 0}, {255, 255, 255}};
}

enum class Kind { add, sub, lucent };

// Computes the expected pixel without calling any drawing member, one channel at a time, so that
// no carry or borrow can pass from one channel to another.
int Reference(Kind kind, int bpp, int lucency, int s, int d) {
  Layout l = LayoutOf(bpp);
  if (kind == Kind::lucent && lucency == 50) {
    // The masks clear each channel's lowest bit, so the halved sum cannot push a bit into the
    // channel below. White over white at 16 bpp therefore gives 0xF7DE, not 0xFFFF.
    const uint32_t mask = bpp == 16 ? 0xF7DE : bpp == 15 ? 0x7BDE : 0xFEFEFEFE;
    return int(((uint32_t(d) & mask) + (uint32_t(s) & mask)) >> 1);
  }
  const int ia = 100 - lucency;
  int out = 0;
  for (int c = 0; c < 3; c++) {
    const int sh = l.shift[c], mask = l.max[c] << sh;
    const int S = s & mask, D = d & mask;
    // Scaling the channel in place keeps the fraction in the bits below it. At 25, red 3 gives
    // 2.25, and 10 - 2.25 is cut to 7; blue has no bits below, so 3 gives 2 and the result is 8.
    auto amount = [&](int v) { return lucency == 0 ? v : lucency == 50 ? v >> 1 : int((long long)ia * v / 100); };
    int v;
    if (kind == Kind::add)
      v = std::min((D + amount(S)) >> sh, l.max[c]);
    else if (kind == Kind::sub)
      v = std::max((D - amount(S)) >> sh, 0);  // arithmetic shift: rounds towards minus infinity
    else
      v = ((S >> sh) * ia + (D >> sh) * lucency) / 100;
    out |= v << sh;
  }
  return out;
}

}  // namespace

// Every pair of channel values, then random whole pixels, against the definitions above.
TEST(Lucency, BlendArithmeticMatchesTheDefinitionsExhaustively) {
  // A fixed seed gives the same pixels on every run, so a failure can be repeated.
  uint32_t seed = 12345;
  auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
  for (int bpp : {16, 32, 15})
    for (Kind kind : {Kind::add, Kind::sub, Kind::lucent})
      for (int lucency : {0, 50, 1, 25, 33, 67, 99}) {
        // Blit at lucency 0 is a plain copy, with no blending to compare.
        if (kind == Kind::lucent && lucency == 0) continue;
        SCOPED_TRACE(testing::Message() << bpp << " bpp, kind " << int(kind) << ", lucency " << lucency);
        UseDepth(bpp);
        // The images are painted opaque; only the blit under test blends.
        auto blend = [&](image* src, image* dst) {
          // Set before the blit is picked on the next line, since SetLucent exchanges entries of
          // the drawing table.
          SetLucent(lucency);
          (kind == Kind::add ? AdditiveBlit : kind == Kind::sub ? SubtractiveBlit : Blit)(0, 0, src, dst);
          // Painted draws with PutPixel, so a lucency left on would blend the next images while
          // they are being made.
          SetLucent(0);
        };
        Layout l = LayoutOf(bpp);
        for (int c = 0; c < 3; c++) {
          const int n = l.max[c] + 1;
          // The source value runs along x and the destination value along y, so one blit covers
          // every pair for this channel: 64 x 64 for green at 16 bpp, 256 x 256 at 32 bpp.
          Image src = Painted(n, n, [&](int x, int) { return x << l.shift[c]; });
          Image dst = Painted(n, n, [&](int, int y) { return y << l.shift[c]; });
          blend(src.get(), dst.get());
          for (int y = 0; y < n; y++)
            for (int x = 0; x < n; x++)
              ASSERT_EQ(ReadPixel(x, y, dst.get()), Reference(kind, bpp, lucency, x << l.shift[c], y << l.shift[c]))
                  << "channel " << c << " s " << x << " d " << y;
        }
        // Keeps random values within the bits of the format; at 15 bpp the top bit stays clear.
        const int full = bpp == 32 ? 0xFFFFFF : bpp == 16 ? 0xFFFF : 0x7FFF;
        Image src = Painted(64, 64, [&](int, int) { return int(next() & full); });
        Image dst = Painted(64, 64, [&](int, int) { return int(next() & full); });
        // Both images are copied before the blit, because it overwrites dst and the reference
        // needs the old destination.
        std::vector<int> s = Pixels(src.get()), d = Pixels(dst.get());
        blend(src.get(), dst.get());
        std::vector<int> got = Pixels(dst.get());
        for (size_t i = 0; i < got.size(); i++)
          ASSERT_EQ(got[i], Reference(kind, bpp, lucency, s[i], d[i])) << std::hex << s[i] << " over " << d[i];
      }
}
