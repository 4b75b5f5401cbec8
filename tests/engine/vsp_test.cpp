// Tilesets: the loader's checks, tiles in the screen format, lazy animation replayed tick
// by tick, drawing checks and obstruction look-ups.
#include <gtest/gtest.h>

#include <cstring>

#include "core/text.h"
#include "core/timer.h"
#include "engine/mapgame.h"
#include "engine/vsp.h"
#include "graphics/draw_support.h"
#include "support/fixtures.h"
#include "support/mapfiles.h"

using namespace h3;
using namespace h3test;

namespace {

class Tileset : public AtDepth {
 protected:
  void SetUp() override {
    AtDepth::SetUp();
    // A known starting time: the tests move systemtime by hand, so the number of ticks an
    // animation sees is exact.
    systemtime = 1000;
  }
  // Loads vsp from a file, at the current systemtime.
  std::unique_ptr<VSP> Load(const VSPData& vsp) {
    WriteTileset("t.vsp", vsp);
    return std::make_unique<VSP>("t.vsp");
  }
  // The tile a draw of `tile` shows after `ticks` more timer ticks, read from the pixels.
  int ShownAfter(VSP& vsp, int tile, int ticks) {
    // Ticks add up over calls, since each call moves on from the time the last one left. The draw
    // itself makes the tileset catch up with the clock.
    systemtime += ticks;
    Image dest = Filled(16, 16, 0);
    vsp.Blit(0, 0, tile, dest.get());
    for (int t = 0; t < vsp.tilecount; t++)
      if (SameAsTile(dest.get(), 0, 0, t)) return t;
    // No tile matches the pixels; -1 can't be mistaken for a tile number.
    return -1;
  }
  // Whether dest shows tile t at (x, y).
  bool SameAsTile(image* dest, int x, int y, int t) {
    for (int j = 0; j < 16; j++)
      for (int i = 0; i < 16; i++) {
        // The expected colour goes through MakeColor as well, so at 16 bits both sides have lost
        // the same low bits.
        RGB c = TileRGB(t, i, j);
        if (ReadPixel(x + i, y + j, dest) != MakeColor(c.r, c.g, c.b)) return false;
      }
    return true;
  }
  ScratchDir dir_;
};

}  // namespace

TEST_P(Tileset, LoadsTilesInTheScreenFormatAndObstructionTiles) {
  VSPData data = MakeTileset(5, 3);
  // Tile 2, row 3, column 4. GetObs takes x before y, so the same byte is read below as (2, 4, 3).
  data.obstiles[2 * 256 + 3 * 16 + 4] = 7;
  auto vsp = Load(data);
  EXPECT_EQ(vsp->tilecount, 5);
  EXPECT_EQ(vsp->tileimage->width, 16);
  // The tiles are stacked in one column: 5 tiles of 16 rows make 80.
  EXPECT_EQ(vsp->tileimage->height, 80);
  EXPECT_EQ(vsp->tileimage->bpp, GetParam());
  Image dest = Filled(48, 16, 0);
  for (int t = 0; t < 3; t++) vsp->Blit(16 * t, 0, t + 2, dest.get());
  for (int t = 0; t < 3; t++) EXPECT_TRUE(SameAsTile(dest.get(), 16 * t, 0, t + 2)) << t;
  EXPECT_EQ(vsp->obstilecount, 3);
  EXPECT_EQ(vsp->GetObs(2, 4, 3), 7) << "the stored byte comes back unchanged";
  EXPECT_EQ(vsp->lastanimated, 1000u);
}

TEST_P(Tileset, TransparentDrawSkipsTheTransparentColour) {
  VSPData data = MakeTileset(2);
  // The predicate picks the pixels that stay. Columns 0 to 7 become transparent, so column 7 and
  // column 8 lie on either side of the edge.
  PunchTile(data, 1, [](int x, int y) { return x >= 8; });
  auto vsp = Load(data);
  int bg = MakeColor(0, 0, 255);
  Image dest = Filled(16, 16, bg);
  vsp->TBlit(0, 0, 1, dest.get());
  EXPECT_EQ(ReadPixel(7, 5, dest.get()), bg);
  RGB c = TileRGB(1, 8, 5);
  EXPECT_EQ(ReadPixel(8, 5, dest.get()), MakeColor(c.r, c.g, c.b));
  // The opaque draw copies the transparent colour too.
  vsp->Blit(0, 0, 1, dest.get());
  EXPECT_EQ(ReadPixel(7, 5, dest.get()), transColor);
}

TEST_P(Tileset, ForwardAnimationStepsOnThePauseAfterNextAndEveryPausePlusOneTicks) {
  VSPData data = MakeTileset(6);
  // Tiles 4 to 5, pause 2, forward. The first step comes on tick 4 and the next on tick 7, so the
  // draws below at ticks 3, 4, 6 and 7 show 4, 5, 5 and 4.
  data.animations = {Anim(4, 5, 2, 0)};
  auto vsp = Load(data);
  EXPECT_EQ(ShownAfter(*vsp, 4, 3), 4);
  EXPECT_EQ(ShownAfter(*vsp, 4, 1), 5);
  EXPECT_EQ(ShownAfter(*vsp, 4, 2), 5);
  EXPECT_EQ(ShownAfter(*vsp, 4, 1), 4);
}

// Each case loads a fresh tileset with one animation and follows one tile through its steps. Anim
// takes the first tile, the last tile, the pause and the kind: 0 forward, 1 backward, 3 ping-pong.
// Ping-pong turns at an end without showing it twice: 1, 2, 3, 2, 1.
TEST_P(Tileset, AnimationRulesStepTheWholeRange) {
  struct Case {
    const char* name;
    VSPAnimation anim;
    int tile;
    std::vector<int> shown;  // after each step
  } cases[] = {
      {"forward rotates", Anim(10, 12, 1, 0), 10, {11, 12, 10, 11}},
      {"forward, last tile", Anim(10, 12, 1, 0), 12, {10, 11, 12}},
      {"backward", Anim(10, 12, 1, 1), 10, {12, 11, 10, 12}},
      {"ping-pong", Anim(1, 3, 1, 3), 1, {2, 3, 2, 1, 2}},
      {"ping-pong from the middle", Anim(1, 3, 1, 3), 2, {3, 2, 1, 2}},
      {"pause 0 never steps", Anim(1, 3, 0, 0), 1, {1, 1, 1}},
      {"unknown kind does nothing", Anim(1, 3, 1, 9), 1, {1, 1}},
      {"first above last changes nothing", Anim(3, 1, 1, 0), 1, {1, 1}},
      {"single-tile ping-pong stays put", Anim(5, 5, 1, 3), 5, {5, 5, 5}},
  };
  for (const Case& c : cases) {
    // 14 tiles leave room for the highest tile used by the cases, 12.
    VSPData data = MakeTileset(14);
    data.animations = {c.anim};
    auto vsp = Load(data);
    // Pause 1: the first step comes on the third tick after loading, then every second.
    std::vector<int> got;
    // One tick ahead, so that the draws 2 ticks apart fall on ticks 3, 5, 7 and so on, exactly
    // where a pause of 1 steps.
    systemtime += 1;
    for (size_t i = 0; i < c.shown.size(); i++) got.push_back(ShownAfter(*vsp, c.tile, 2));
    EXPECT_EQ(got, c.shown) << c.name;
  }
}

TEST_P(Tileset, PingPongOutsideItsRangeIsKeptInsideTheTileset) {
  // Two animations over the same tiles: the forward one moves tile 2 outside the
  // ping-pong range 0..1, which must still never show a tile beyond the tileset.
  VSPData data = MakeTileset(4);
  // The three ranges overlap, so in one tick several rules can change the same tile's entry, each
  // starting from what another left there.
  data.animations = {Anim(2, 3, 1, 0), Anim(2, 3, 1, 3), Anim(0, 3, 1, 3)};
  auto vsp = Load(data);
  for (int step = 0; step < 40; step++) {
    systemtime += 1;
    // CatchUp is called without a draw and the entries are checked after every single tick, so a
    // value that is out of range for just one step is still seen.
    vsp->CatchUp();
    for (int t = 0; t < 4; t++) {
      ASSERT_GE(vsp->shown[t], 0);
      ASSERT_LT(vsp->shown[t], 4);
    }
  }
}

TEST_P(Tileset, ALongPauseReplaysEveryTickRandomDrawsIncluded) {
  VSPData data = MakeTileset(20);
  // Random with pause 1, forward with pause 2, and a ping-pong whose pause of 0 keeps it still:
  // different rhythms that a replay has to interleave in the right order.
  data.animations = {Anim(0, 9, 1, 2), Anim(10, 14, 2, 0), Anim(15, 19, 0, 3)};
  // Both runs need the same seed and the same loading time. The random tiles then agree only if
  // the replay draws its numbers in the same order as the tick-by-tick run.
  arandseed(77);
  auto ticked = Load(data);
  for (int i = 0; i < 300; i++) {
    systemtime += 1;
    ticked->CatchUp();
  }
  // Back to the time of the first load, so the second tileset starts at the same tick and then
  // meets all 300 at once.
  systemtime -= 300;
  arandseed(77);
  auto paused = Load(data);
  systemtime += 300;
  Image dest = Filled(16, 16, 0);
  // A single draw has to replay the 300 missed ticks. The comparison covers the whole table, not
  // just the tile drawn.
  paused->Blit(0, 0, 0, dest.get());
  EXPECT_EQ(paused->shown, ticked->shown);
  EXPECT_EQ(paused->lastanimated, ticked->lastanimated);
}

TEST_P(Tileset, AnimatedTileDrawsTheTileItShows) {
  VSPData data = MakeTileset(4);
  data.animations = {Anim(1, 3, 1, 0)};
  auto vsp = Load(data);
  // Set by hand. No tick passes between loading and drawing, so the catch-up leaves the entry
  // alone.
  vsp->shown[1] = 3;
  Image dest = Filled(16, 16, 0);
  vsp->Blit(0, 0, 1, dest.get());
  EXPECT_TRUE(SameAsTile(dest.get(), 0, 0, 3));
}

TEST_P(Tileset, DrawingATileOutsideTheTilesetIsFatal) {
  auto vsp = Load(MakeTileset(3));
  Image dest = Filled(16, 16, 0);
  EXPECT_EQ(FatalMessage([&] { vsp->Blit(0, 0, 3, dest.get()); }), "VSP::BlitTile(), tile 3 exceeds 3");
  EXPECT_EQ(FatalMessage([&] { vsp->TBlit(0, 0, -1, dest.get()); }), "VSP::BlitTile(), tile -1 exceeds 3");
  // The number looked up is checked too: tile 2 is valid, but it now shows 5, and the message
  // names 5.
  vsp->shown[2] = 5;
  EXPECT_EQ(FatalMessage([&] { vsp->Blit(0, 0, 2, dest.get()); }), "VSP::BlitTile(), tile 5 exceeds 3");
}

TEST_P(Tileset, ObstructionTileZeroIsAlwaysFreeAndOutsidePixelsBlock) {
  VSPData data = MakeTileset(1, 3);
  memset(data.obstiles.data(), 1, 256);  // tile 0 has bytes set: still free
  auto vsp = Load(data);
  for (int y = 0; y < 16; y++)
    for (int x = 0; x < 16; x++) ASSERT_EQ(vsp->GetObs(0, x, y), 0);
  // Tile 0 is free even for a pixel outside the 16x16 square, so that rule comes before the check
  // of x and y.
  EXPECT_EQ(vsp->GetObs(0, 99, -5), 0);
  // For other tiles a pixel just past either edge blocks. Inside tile 2, column 7 of the top row
  // blocks and column 8 is free, so stored bytes are still used.
  EXPECT_EQ(vsp->GetObs(2, 16, 0), 1);
  EXPECT_EQ(vsp->GetObs(2, 0, -1), 1);
  EXPECT_EQ(vsp->GetObs(2, 8, 0), 0);
  EXPECT_EQ(vsp->GetObs(2, 7, 0), 1);
  // The set holds obstruction tiles 0 to 2, so 3 is the first number past the end.
  EXPECT_EQ(vsp->GetObs(3, 0, 0), 1) << "an obstruction tile beyond the tileset blocks";
  EXPECT_EQ(vsp->GetObs(-1, 0, 0), 1);
}

// Runs every Tileset test twice, at 16 and at 32 bits per pixel.
INSTANTIATE_TEST_SUITE_P(Depths, Tileset, testing::Values(16, 32), DepthName);

// The loader's messages, one broken file each. Offsets: version 4, tile size 8, tile count
// 16, compression 20, tile block 24.
TEST(TilesetFile, BrokenFilesEndWithTheirMessage) {
  UseDepth(16);
  ScratchDir dir;
  // Overwrites 4 bytes at offset `at`. The bytes are taken by value, so `good` stays whole for the
  // next case.
  auto patched = [](std::vector<unsigned char> b, size_t at, int v) {
    memcpy(&b[at], &v, 4);
    return b;
  };
  VSPData ok = MakeTileset(2, 1);
  std::vector<unsigned char> good = WriteVSP(ok);
  VSPData badanim = ok;
  // The first animation is valid and the second reaches tile 2 of a set that has only 0 and 1, so
  // the message must name animation 1.
  badanim.animations = {Anim(0, 1, 1, 0), Anim(0, 2, 1, 0)};
  VSPData negfirst = ok;
  negfirst.animations = {Anim(-1, 1, 1, 0)};
  VSPData shorttiles = ok;
  shorttiles.tiles.resize(767);
  VSPData shortobs = ok;
  // One byte short of the 256 that a single obstruction tile takes.
  shortobs.obstiles.resize(255);
  // The animation count sits right after the tile block.
  int tileblock = good[28] | good[29] << 8 | good[30] << 16 | good[31] << 24;
  // The tile block starts at 24 with two 4-byte sizes, unpacked and then compressed. The
  // compressed size was read from offset 28, and the stream begins at 32.
  size_t animat = 24 + 8 + (size_t)tileblock;
  // Keeps the 4 bytes of the animation count and nothing after them, so the obstruction data is
  // missing.
  std::vector<unsigned char> cut(good.begin(), good.begin() + (long)animat + 4);

  // Each case breaks one thing, so the message shows which check caught it. With a tile count of
  // 3, for example, the block still holds 2 tiles and its stated size no longer fits.
  struct Case {
    const char* name;
    std::vector<unsigned char> bytes;
    std::string message;
  } cases[] = {
      {"signature", patched(good, 0, 0x00505357), "VSP::LoadVSP() - Invalid VSP signature!"},
      {"version", patched(good, 4, 5), "VSP::LoadVSP() - Invalid version (5)"},
      {"tile size 32", patched(good, 8, 32), "VSP::LoadVSP() - bzzzzzzzzttt. Try a 16x16 vsp! 32"},
      {"compression", patched(good, 20, 0), "huhhruhoeijfaoijrf..fdpok no compression? tell the maintainers!!!"},
      {"tile count above the block", patched(good, 16, 3), "cvread(): block sizes do not match"},
      {"tile block of the wrong size", WriteVSP(shorttiles), "cvread(): block sizes do not match"},
      {"negative tile count", patched(good, 16, -1), "VSP::LoadVSP() - t.vsp: invalid tile count -1"},
      {"huge tile count", patched(good, 16, 0x7fffffff), "cvread(): block sizes do not match"},
      {"animation past the tiles", WriteVSP(badanim),
       "VSP::ValidateAnimations() - animation 1 references out of index tiles"},
      {"animation before the tiles", WriteVSP(negfirst),
       "VSP::ValidateAnimations() - animation 0 references out of index tiles"},
      {"animation count beyond the file", patched(good, animat, 1000000),
       "VSP::LoadVSP() - t.vsp: 1000000 animations run past the end of the file"},
      {"obstruction block of the wrong size", WriteVSP(shortobs), "cvread(): block sizes do not match"},
      {"file ends after the animations", cut, "cvread(): t.vsp: compressed block cut short"},
  };
  for (const Case& c : cases) {
    WriteFile("t.vsp", Bytes(c.bytes));
    EXPECT_EQ(FatalMessage([] { VSP v("t.vsp"); }), c.message) << c.name;
  }
  EXPECT_EQ(FatalMessage([] { VSP v("none.vsp"); }), "VSP::VSP() - couldn't find VSP file none.vsp");
}

// The script functions BlitTile and TBlitTile draw tiles of the current map's tileset,
// checked like the map's own; without a map they draw nothing.
TEST(TilesetScript, BlitTileDrawsTheCurrentMapsTiles) {
  ScratchDir dir;
  MapGame game;
  // Columns 0 to 7 of tile 2 become transparent, so the script can tell a transparent draw from an
  // opaque one.
  PunchTile(game.tiles, 2, [](int x, int y) { return x >= 8; });
  // The script fills with blue 248, which has its low three bits clear and so survives 5 bits per
  // channel. Its last call draws tile 4 of a set of 4, which ends the game after the mark is
  // written.
  game.map_hc = R"(string px(int x, int img) { int c; c = GetPixel(x, 1, img); return str(GetR(c)) + " " + str(GetG(c)) + " " + str(GetB(c)); }
void start() {
  int img;
  img = NewImage(32, 16);
  RectFill(0, 0, 31, 15, RGB(0, 0, 248), img);
  BlitTile(0, 0, 3, img);
  TBlitTile(16, 0, 2, img);
  mark(px(1, img) + " / " + px(17, img) + " / " + px(25, img));
  BlitTile(0, 0, 4, img);
}
)";
  RunResult r = game.Run();
  auto rgb = [](RGB c) { return std::to_string(c.r) + " " + std::to_string(c.g) + " " + std::to_string(c.b); };
  // Pixel 1 is tile 3, drawn opaque. Pixel 17 is column 1 of tile 2, where the background shows
  // through, and pixel 25 is its column 9, which is drawn.
  EXPECT_EQ(Marked(r), rgb(TileRGB(3, 1, 1)) + " / 0 0 248 / " + rgb(TileRGB(2, 9, 1)) +
                           ";Exiting: VSP::BlitTile(), tile 4 exceeds 4");
  EXPECT_EQ(r.status, 1);

  ScratchDir nomap;
  // Tiles 99 and -1 would be fatal with a map loaded. Here the script must get past both calls and
  // write its mark.
  WriteFile("system.hc", "void autoexec() { BlitTile(0, 0, 99, 12345); TBlitTile(0, 0, -1, 12345); Log(\"@ drawn\"); }\n");
  r = RunGame(nomap.path(), "", "HALDA3_FIXED_TICKS=1 HALDA3_MAX_FRAMES=3");
  EXPECT_EQ(Marked(r), "drawn;");
  EXPECT_EQ(r.status, 0);
}
