// Character sprites: the loader's checks, the strand language, frame look-up, drawing with
// the hot box, and the cache shared by the entities.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/chr.h"
#include "engine/entity.h"
#include "engine/globals.h"
#include "graphics/draw_support.h"
#include "support/fixtures.h"
#include "support/mapfiles.h"

using namespace h3;
using namespace h3test;

namespace {

// Writes sprite files from data built in memory, loads them with the engine's own loader and
// checks the result. The Sprite tests run at 16 and 32 bits and follow a file from its header
// through GetFrame to drawn pixels; the SpriteFile test feeds damaged bytes and compares the fatal
// message; the SpriteCache tests go through RequestCHR and the entities. Entities and cached
// sprites are global, so the fixtures clear both before and after each test, entities first
// because they point at sprites.
class Sprite : public AtDepth {
 protected:
  void SetUp() override {
    AtDepth::SetUp();
    FreeEntities();
    FreeAllCHRs();
  }
  void TearDown() override {
    FreeEntities();
    FreeAllCHRs();
    AtDepth::TearDown();
  }
  // Constructs the sprite directly instead of through RequestCHR, so the caller owns it. Each call
  // overwrites s.chr, which lets one test load several versions.
  std::unique_ptr<CHR> Load(const CHRData& data) {
    WriteSprite("s.chr", data);
    return std::make_unique<CHR>("s.chr");
  }
  ScratchDir dir_;
};

// The ticks of a strand, read through GetFrame.
std::vector<int> Frames(CHR& chr, int dir) {
  std::vector<int> out;
  for (int t = 0; t < chr.strandlength[dir]; t++) {
    // GetFrame takes the tick by reference and writes it back, so it works on a copy and leaves
    // the loop counter alone.
    int tick = t;
    out.push_back(chr.GetFrame(dir, tick));
  }
  return out;
}

}  // namespace

TEST_P(Sprite, LoadsTheHeaderIdleFramesByFacingAndTheStrandsByDirection) {
  CHRData data = MakeSprite(8, 12, 4);
  data.hotx = 1;
  data.hoty = 2;
  data.hotw = 5;
  data.hoth = 6;
  data.idle[0] = 3;  // file order: down, up, left, right
  data.idle[1] = 1;
  data.idle[2] = 2;
  data.idle[3] = 0;
  data.strands[0] = "F2W5F3W5";  // down
  data.strands[1] = "W3F1W1";    // up
  data.strands[2] = "f1w 2";     // left: either case, blanks before numbers
  data.strands[3] = "";          // right: no waits
  data.strands[4] = "F3W4";      // direction 5: kept, never shown
  auto chr = Load(data);
  EXPECT_EQ(chr->framew, 8);
  EXPECT_EQ(chr->frameh, 12);
  EXPECT_EQ(chr->framecount, 4);
  // The frames are stacked in one tall image: 4 frames of 12 rows make 48.
  EXPECT_EQ(chr->frames->height, 48);
  EXPECT_EQ((std::vector<int>{chr->hotx, chr->hoty, chr->hotw, chr->hoth}), (std::vector<int>{1, 2, 5, 6}));
  // Directions count 1 up, 2 down, 3 left, 4 right, while the file starts with down; so idle[1]
  // lands in idleframe[1] and idle[0] in idleframe[2].
  EXPECT_EQ((std::vector<int>{chr->idleframe[1], chr->idleframe[2], chr->idleframe[3], chr->idleframe[4]}),
            (std::vector<int>{1, 3, 2, 0}));
  // F picks a frame and W holds it for that many ticks, so F2W5F3W5 takes ten ticks, five on each
  // frame.
  EXPECT_EQ(Frames(*chr, 2), (std::vector<int>{2, 2, 2, 2, 2, 3, 3, 3, 3, 3}));
  // A wait before the first F shows frame 0.
  EXPECT_EQ(Frames(*chr, 1), (std::vector<int>{0, 0, 0, 1}));
  EXPECT_EQ(Frames(*chr, 3), (std::vector<int>{1, 1}));
  EXPECT_EQ(chr->strandlength[4], 0);
  // GetFrame refuses direction 5, so the table is read directly here.
  EXPECT_EQ(chr->strand[5], (std::vector<int>{3, 3, 3, 3}));
  EXPECT_EQ(std::string(chr->filename.c_str()), "s.chr");
}

TEST_P(Sprite, GetFrameWrapsTheTickAndStoresItBack) {
  CHRData data = MakeSprite(16, 16, 4);
  data.strands[0] = "F2W5F3W5";
  data.strands[3] = "";
  data.idle[3] = 3;
  auto chr = Load(data);
  int tick = 12;
  // The strand has 10 ticks: 12 wraps to 2, which is within the five ticks of frame 2.
  EXPECT_EQ(chr->GetFrame(2, tick), 2);
  EXPECT_EQ(tick, 2);
  tick = -3;  // a tick below zero wraps up, never indexes before the strand
  // -3 wraps to 7, in the second half of the strand, where frame 3 shows.
  EXPECT_EQ(chr->GetFrame(2, tick), 3);
  EXPECT_EQ(tick, 7);
  // A strand without waits shows the facing's idle frame.
  tick = 5;
  // File slot 3 is direction 4. Its strand has length 0, so there is nothing to wrap by: the idle
  // frame is returned and the tick is set to 0.
  EXPECT_EQ(chr->GetFrame(4, tick), 3);
  EXPECT_EQ(tick, 0);
  EXPECT_EQ(FatalMessage([&] { chr->GetFrame(0, tick); }), "CHR::GetFrame() - invalid direction 0");
  EXPECT_EQ(FatalMessage([&] { chr->GetFrame(5, tick); }), "CHR::GetFrame() - invalid direction 5");
}

TEST_P(Sprite, RenderDrawsTheFrameTransparentlyWithTheHotBoxAtThePoint) {
  // This is the depth of the file's pixels; the depth drawn to comes from the test parameter, so
  // all four pairings are covered.
  for (int bpp : {24, 32}) {
    CHRData data = MakeSprite(4, 3, 2);
    data.bpp = bpp;
    data.pixels.assign(2 * 4 * 3 * (bpp / 8), 0);
    for (int f = 0; f < 2; f++)
      for (int y = 0; y < 3; y++)
        for (int x = 0; x < 4; x++) SetSpritePixel(data, f, x, y, SpriteRGB(f, x, y));
    // Magenta is the transparent colour, so the background must show through at this one pixel.
    SetSpritePixel(data, 1, 0, 0, {255, 0, 255});
    data.hotx = 1;
    data.hoty = 2;
    auto chr = Load(data);
    int bg = MakeColor(0, 0, 40);
    Image dest = Filled(10, 10, bg);
    chr->render(5, 5, 1, dest.get());  // frame's top-left at (4, 3)
    for (int y = 0; y < 3; y++)
      for (int x = 0; x < 4; x++) {
        RGB c = SpriteRGB(1, x, y);
        int want = x == 0 && y == 0 ? bg : MakeColor(c.r, c.g, c.b);
        ASSERT_EQ(ReadPixel(4 + x, 3 + y, dest.get()), want) << bpp << " bpp at " << x << "," << y;
      }
    // The frame covers x 4 to 7 and y 3 to 5; these two pixels lie just left of it and just below
    // it.
    EXPECT_EQ(ReadPixel(3, 3, dest.get()), bg);
    EXPECT_EQ(ReadPixel(4, 6, dest.get()), bg);
    EXPECT_EQ(FatalMessage([&] { chr->render(0, 0, 2, dest.get()); }),
              "CHR::render(), frame requested is undefined (2 of 2)");
    EXPECT_EQ(FatalMessage([&] { chr->render(0, 0, -1, dest.get()); }),
              "CHR::render(), frame requested is undefined (-1 of 2)");
  }
}

TEST_P(Sprite, RenderFollowsTheLucency) {
  auto chr = Load(MakeSprite(2, 2, 1));
  Image dest = Filled(2, 2, 0);
  SetLucent(50);
  chr->render(0, 0, 0, dest.get());
  // Lucency is global state, so it is put back before the checks and later tests draw opaque.
  SetLucent(0);
  RGB c = SpriteRGB(0, 1, 1);
  // Half of the colour over black is the colour halved. Masking with tmask first keeps a channel's
  // lowest bit from sliding into its neighbour.
  EXPECT_EQ(ReadPixel(1, 1, dest.get()), (MakeColor(c.r, c.g, c.b) & tmask) >> 1);
}

INSTANTIATE_TEST_SUITE_P(Depths, Sprite, testing::Values(16, 32), DepthName);

TEST(SpriteFile, BrokenFilesEndWithTheirMessage) {
  UseDepth(16);
  ScratchDir dir;
  // Overwrites four bytes at a file offset. The vector comes in by value, so good stays intact for
  // the next case.
  auto patched = [](std::vector<unsigned char> b, size_t at, int v) {
    memcpy(&b[at], &v, 4);
    return b;
  };
  // Changes the data before it is written, for faults that need an otherwise well-formed file.
  auto with = [](std::function<void(CHRData&)> change) {
    CHRData d = MakeSprite(4, 4, 2);
    change(d);
    return WriteCHR(d);
  };
  std::vector<unsigned char> good = with([](CHRData&) {});
  // Cases with two faults pin the order of the checks: a bad strand is reported before a bad frame
  // size. A number takes at most nine digits, so in F1234567890 the final 0 is read as a command.
  // The huge sizes multiply past 32 bits: 2^20 by 2^20 is 2^40, whose low 32 bits are zero, and
  // must still end as a size mismatch.
  struct Case {
    const char* name;
    std::vector<unsigned char> bytes;
    std::string message;
  } cases[] = {
      {"signature", patched(good, 0, 0x00524844), "CHR::CHR(), s.chr is not a valid CHR file!"},
      {"version", patched(good, 4, 4), "CHR::CHR(), s.chr is not the correct CHR version!"},
      {"16 bpp", patched(good, 8, 16), "CHR::CHR(), s.chr is neither 24-bpp or 32-bpp"},
      {"strand of 254", patched(good, 64, 254), "Animation strand too long. 254"},
      {"negative strand length", patched(good, 64, -2), "CHR::CHR(), s.chr: negative animation strand length -2"},
      {"blank before a command", with([](CHRData& d) { d.strands[1] = "F0 W5"; }),
       "CHR::GetAnimLength() - invalid animscript command!  "},
      {"unknown command", with([](CHRData& d) { d.strands[7] = "F0X5"; }),
       "CHR::GetAnimLength() - invalid animscript command! X"},
      {"ten digits", with([](CHRData& d) { d.strands[0] = "F1234567890W1"; }),
       "CHR::GetAnimLength() - invalid animscript command! 0"},
      {"waits beyond the tick table", with([](CHRData& d) { d.strands[0] = "W999999999"; }),
       "CHR::GetAnimLength() - animation strand longer than 1048576 ticks"},
      {"bad command after long waits", with([](CHRData& d) { d.strands[0] = "W999999999W999999999X"; }),
       "CHR::GetAnimLength() - invalid animscript command! X"},
      {"long strand and zero-width frames", patched(patched(good, 36, 0), 64, 300), "Animation strand too long. 300"},
      {"bad command and zero-width frames", patched(with([](CHRData& d) { d.strands[2] = "F1Q"; }), 36, 0),
       "CHR::GetAnimLength() - invalid animscript command! Q"},
      {"frame block of the wrong size", with([](CHRData& d) { d.pixels.pop_back(); }),
       "cvread(): block sizes do not match"},
      {"more frames than the block", patched(good, 44, 3), "cvread(): block sizes do not match"},
      {"zero-width frames", patched(good, 36, 0), "CHR::CHR(), s.chr has frames of 0x4 pixels, 2 of them"},
      {"negative frame count", patched(good, 44, -1), "CHR::CHR(), s.chr has frames of 4x4 pixels, -1 of them"},
      {"huge frames", patched(patched(good, 36, 1 << 20), 40, 1 << 20), "cvread(): block sizes do not match"},
      {"frame sizes whose product overflows",
       patched(patched(patched(good, 36, INT32_MAX), 40, INT32_MAX), 44, INT32_MAX), "cvread(): block sizes do not match"},
      {"file cut in the strands", std::vector<unsigned char>(good.begin(), good.begin() + 70),
       "cvread(): s.chr: compressed block cut short"},
  };
  for (const Case& c : cases) {
    WriteFile("s.chr", Bytes(c.bytes));
    EXPECT_EQ(FatalMessage([] { CHR chr("s.chr"); }), c.message) << c.name;
  }
  EXPECT_EQ(FatalMessage([] { CHR chr("none.chr"); }), "CHR::CHR(), couldn't open none.chr");
}

class SpriteCache : public testing::Test {
 protected:
  void SetUp() override {
    UseDepth(16);
    FreeEntities();
    FreeAllCHRs();
  }
  void TearDown() override {
    FreeEntities();
    FreeAllCHRs();
  }
  ScratchDir dir_;
};

TEST_F(SpriteCache, NamesDifferingInCaseShareOneSprite) {
  WriteSprite("Hero.chr", MakeSprite());
  CHR* a = RequestCHR("Hero.chr");
  EXPECT_EQ(RequestCHR("hero.CHR"), a);
  // The sprite keeps the spelling of the request that loaded it.
  EXPECT_EQ(std::string(a->filename.c_str()), "Hero.chr");
}

TEST_F(SpriteCache, CleanupFreesOnlySpritesNoEntityUses) {
  WriteSprite("a.chr", MakeSprite());
  WriteSprite("b.chr", MakeSprite());
  // The entity holds a.chr in use, while b.chr below is requested with no entity to hold it.
  AllocateEntity(0, 0, "a.chr");
  RequestCHR("b.chr");
  // True means something was freed: the first call drops b.chr, and the second finds nothing left
  // to free.
  EXPECT_TRUE(CleanupCHRs());
  EXPECT_FALSE(CleanupCHRs()) << "a.chr is still used by entity 0";
  EXPECT_EQ(RequestCHR("a.chr"), entity[0]->chr);
}

TEST_F(SpriteCache, AFullCacheFreesUnusedSpritesOrEndsTheProgram) {
  WriteSprite("x.chr", MakeSprite());
  // Fills every slot with a sprite of its own name, each held by an entity, so no slot can be
  // reclaimed.
  for (int i = 0; i < kCHRSlots; i++) {
    std::string name = "s" + std::to_string(i) + ".chr";
    if (i == 0) WriteSprite(name, MakeSprite());
    else WriteFile(name, ReadFile("s0.chr"));
    AllocateEntity(0, 0, name.c_str());
  }
  EXPECT_EQ(FatalMessage([] { RequestCHR("x.chr"); }),
            "Duuuuuuuuddddeeeeee.... you've run out of CHR cache slots!");
  // Takes away the only user of s7.chr, so the next request finds one slot it can free.
  entity[7]->chr = entity[0]->chr;  // s7.chr is no longer used
  CHR* x = RequestCHR("x.chr");
  EXPECT_EQ(std::string(x->filename.c_str()), "x.chr");
  // Getting the pointer entity 8 already holds shows that its sprite was not the one evicted.
  EXPECT_EQ(RequestCHR("s8.chr"), entity[8]->chr) << "sprites in use stay cached";
}
