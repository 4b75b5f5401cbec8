// The tileset and sprite tools: build from PNG sheets gives exactly the file the writer makes
// of the same data, dump then build gives the same bytes, and bad input is one line naming
// the file, exit status 1 and no output.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/fixtures.h"
#include "support/mapfiles.h"
#include "tools/authoring/common.h"
#include "tools/authoring_support.h"

using namespace h3test;
using h3tools::Picture;

namespace {

// Runs the tileset and sprite tools in a scratch folder and compares what they write with the
// bytes the engine's writers produce from data assembled in the test. Build tests repeat the
// colour formula of the sheets, apply the transparency rule themselves and expect the same file.
// Dump tests go from an engine-written file to a folder and back and expect no changed byte.
// Refusal tests list the folder first, run a table of bad command lines and expect one line of
// error and the same listing after each.
std::string Bytes(const std::vector<unsigned char>& v) { return std::string(v.begin(), v.end()); }

// The files in the current folder (no temporary leftovers allowed).
std::string Listing() {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(".")) names.push_back(e.path().filename().string());
  // Sorting lets two listings be compared as plain strings whatever order the directory gives.
  std::sort(names.begin(), names.end());
  std::string s;
  for (const std::string& n : names) s += n + " ";
  return s;
}

// A refusal: status 1, one line on standard error that starts with `start`.
void ExpectRefusal(const ToolRun& r, const std::string& start, const std::string& what) {
  EXPECT_EQ(r.status, 1) << what;
  EXPECT_EQ(r.err.find(start), 0u) << what << ": " << r.err;
  // A second line and a missing final newline would both change this count.
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << what << ": " << r.err;
}

struct Tools : testing::Test {
  ScratchDir dir;
};

TEST_F(Tools, TilesetBuildCutsTheSheetsAndTakesTheAnimations) {
  // Tile 4 gets transparent pixels, which the build has to turn into magenta. The sixth tile is
  // there to be cut off by --tiles 5.
  Picture sheet = MakeSheet(0, 6, 3, 16, {4});
  h3tools::WritePNG("tiles.png", sheet);
  Picture obs(32, 16);  // obstruction tile 0 free, tile 1: white, red, black and transparent pixels
  for (int y = 0; y < 16; y++)
    for (int x = 16; x < 32; x++) {
      // Within the tile, columns 0-1 are white, 2-3 red, 4-11 black and 12-15 transparent. The
      // expected data blocks only the first four, so black and transparent both mean free.
      uint8_t* p = obs.at(x, y);
      p[3] = x < 28 ? 255 : 0;
      p[0] = x < 20 ? 255 : 0;
      p[1] = p[2] = x < 18 ? 255 : 0;
    }
  h3tools::WritePNG("obs.png", obs);
  // The comment and the blank line are skipped, and a kind may be a word or a number: pingpong is
  // stored as 3, and 2 as itself.
  WriteFile("anims.txt", "# water\nanimation 1 3 9 pingpong water and waves\n\nanimation 4 4 0 2\n");
  // After the first four comma-separated fields of --anim the rest is the label, so a,b keeps its
  // comma. This animation is stored after those from the file.
  ToolRun r = RunTool(H3_VSP_TOOL, "build out.vsp tiles.png --obs obs.png --anims anims.txt --anim 0,1,5,backward,a,b --tiles 5");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "out.vsp: 5 tiles, 3 animations, 2 obstruction tiles\n");

  h3::VSPData want;
  want.tilecount = 5;
  for (int t = 0; t < 5; t++)
    for (int y = 0; y < 16; y++)
      for (int x = 0; x < 16; x++) {
        uint8_t c[4];
        SheetColour(0, t, x, y, c);
        bool hole = t == 4 && (x + y) % 4 == 0;
        want.tiles.insert(want.tiles.end(), {hole ? (uint8_t)255 : c[0], hole ? (uint8_t)0 : c[1], hole ? (uint8_t)255 : c[2]});
      }
  auto anim = [](int f, int l, int p, int k, const char* label) {
    h3::VSPAnimation a;
    a.first = f, a.last = l, a.pause = p, a.kind = k;
    snprintf(a.label, sizeof a.label, "%s", label);
    return a;
  };
  want.animations = {anim(1, 3, 9, 3, "water and waves"), anim(4, 4, 0, 2, ""), anim(0, 1, 5, 1, "a,b")};
  want.obstilecount = 2;
  want.obstiles.assign(512, 0);
  for (int y = 0; y < 16; y++)
    for (int x = 0; x < 12; x++) want.obstiles[256 + y * 16 + x] = x < 4 ? 1 : 0;
  EXPECT_EQ(ReadFile("out.vsp"), Bytes(h3::WriteVSP(want)));
}

TEST_F(Tools, TilesetDumpBuildsBackToTheSameBytes) {
  h3::VSPData v = MakeTileset(21, 19);
  // Turns the pixels with x <= y magenta, so transparency has to survive the way through the
  // dumped sheet and back.
  PunchTile(v, 3, [](int x, int y) { return x > y; });
  h3::VSPAnimation a;
  a.first = 2, a.last = 20, a.pause = 7, a.kind = 3;
  snprintf(a.label, sizeof a.label, "all of them");
  v.animations = {a, a};
  // Kind 9 is dumped as a number, where 3 becomes the word pingpong. With the empty label its line
  // ends there.
  v.animations[1].kind = 9;
  v.animations[1].label[0] = 0;
  WriteTileset("in.vsp", v);
  ToolRun d = RunTool(H3_VSP_TOOL, "dump in.vsp dumped");
  ASSERT_EQ(d.status, 0) << d.err;
  EXPECT_EQ(ReadFile("dumped/animations.txt"),
            "# in.vsp: h3vsp build OUT.vsp dumped makes it again\ntiles 21\nobstiles 19\n"
            "animation 2 20 7 pingpong all of them\nanimation 2 20 7 9\n");
  ToolRun b = RunTool(H3_VSP_TOOL, "build again.vsp dumped");
  ASSERT_EQ(b.status, 0) << b.err;
  EXPECT_EQ(ReadFile("again.vsp"), ReadFile("in.vsp"));
  ToolRun i = RunTool(H3_VSP_TOOL, "info again.vsp");
  // The pause is 7, yet a step is reported as 8 ticks: info prints the pause plus one.
  EXPECT_EQ(i.out,
            "again.vsp: 21 tiles, 2 animations, 19 obstruction tiles\n"
            "  animation 0: tiles 2-20, a step every 8 ticks, pingpong, all of them\n"
            "  animation 1: tiles 2-20, a step every 8 ticks, 9\n");
}

TEST_F(Tools, TilesetBuildRefusesBadInputWithoutWritingAnything) {
  h3tools::WritePNG("tiles.png", MakeSheet(0, 4, 2));
  h3tools::WritePNG("odd.png", Picture(20, 16));
  WriteFile("broken.png", ReadFile("tiles.png").substr(0, 60));
  // The sheet holds tiles 0 to 3, so a last tile of 9 is out of range. The file parses, and the
  // refusal comes from the engine's own check.
  WriteFile("bad.txt", "animation 1 9 3 forward\n");
  WriteFile("kinds.txt", "animation 1 2 3 sideways\n");
  struct Case {
    const char* args;
    const char* message;
  } cases[] = {
      {"tiles.png --anims bad.txt", "bad.txt: VSP::ValidateAnimations() - animation 0 references out of index tiles"},
      {"tiles.png --anims kinds.txt", "kinds.txt:1: animation kind"},
      {"tiles.png --anim 0,9,1,0", "--anim 0,9,1,0: VSP::ValidateAnimations() - animation 0"},
      {"broken.png", "broken.png: damaged PNG image"},
      {"odd.png", "odd.png: 20x16 pixels is not a whole number of 16x16 cells"},
      {"tiles.png --tiles 5", "tiles.png: 5 tiles asked for, the sheet holds 4"},
      {"missing.png", "missing.png: cannot open"},
      {"tiles.png --obs broken.png", "broken.png: damaged PNG image"},
  };
  // Taken once the inputs exist, so an output or temporary file left by a failed build shows up as
  // a difference.
  std::string before = Listing();
  for (const Case& c : cases) {
    ExpectRefusal(RunTool(H3_VSP_TOOL, std::string("build out.vsp ") + c.args), c.message, c.args);
    EXPECT_EQ(Listing(), before) << c.args;
  }
  WriteFile("not.vsp", "VSP\0garbage");
  ExpectRefusal(RunTool(H3_VSP_TOOL, "dump not.vsp d"), "not.vsp: VSP::LoadVSP() - Invalid", "dump");
  EXPECT_FALSE(FileExists("d/tiles.png"));
}

TEST_F(Tools, SpriteBuildTakesFramesHotBoxIdleFramesStrandsAndTheTransparentColour) {
  Picture sheet = MakeSheet(1, 8, 4, 16);
  // Frames of 16x32: sheet rows pair up. One colour of frame 0 is to become transparent.
  Picture tall(64, 64);
  tall.px = sheet.px;
  // This is 0a141e in hex, the colour that --transparent names below.
  tall.at(3, 5)[0] = 10, tall.at(3, 5)[1] = 20, tall.at(3, 5)[2] = 30;
  h3tools::WritePNG("hero.png", tall);
  // The description and the options add up: the hot box, idle up and walk left come from here,
  // idle down and the other strands from the command line.
  WriteFile("hero.txt", "frame 16x32\nhot 0 16 16 16\nidle up 2\nwalk left F1W5F3W5\n");
  // F3 names a frame a three-frame sprite lacks: refused before anything is written.
  ExpectRefusal(RunTool(H3_CHR_TOOL, "build hero.chr hero.png --desc hero.txt --frames 3"),
                "hero.txt:4: walk left shows frame 3, which is not one of the 3 frames", "walk");
  EXPECT_FALSE(FileExists("hero.chr"));
  ToolRun r = RunTool(H3_CHR_TOOL,
                      "build hero.chr hero.png --desc hero.txt --frames 4 --idle down=1 --walk down=F0W10F2W10 --walk 7=W3 "
                      "--transparent 0a141e --bpp 32");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "hero.chr: 4 frames of 16x32, 32 bpp\n");
  h3::CHRData want;
  want.bpp = 32;
  want.framew = 16, want.frameh = 32;
  want.hotx = 0, want.hoty = 16, want.hotw = 16, want.hoth = 16;
  want.idle[0] = 1, want.idle[1] = 2;
  want.strands[0] = "F0W10F2W10";
  want.strands[2] = "F1W5F3W5";
  // Directions given as numbers count from 1, so --walk 7 fills strand 6.
  want.strands[6] = "W3";
  want.framecount = 4;
  for (int f = 0; f < 4; f++)
    for (int y = 0; y < 32; y++)
      for (int x = 0; x < 16; x++) {
        // Frames run left to right, four to a row of the sheet: frame 3 starts at x = 48.
        const uint8_t* p = tall.at(f % 4 * 16 + x, f / 4 * 32 + y);
        bool key = p[0] == 10 && p[1] == 20 && p[2] == 30;
        // A 32-bit pixel is stored as blue, green, red and a zero byte. Only an exact match with
        // the named colour becomes magenta.
        want.pixels.insert(want.pixels.end(), {key ? (uint8_t)255 : p[2], key ? (uint8_t)0 : p[1], key ? (uint8_t)255 : p[0], 0});
      }
  EXPECT_EQ(ReadFile("hero.chr"), Bytes(h3::WriteCHR(want)));
}

TEST_F(Tools, SpriteDumpBuildsBackToTheSameBytesAtBothDepths) {
  for (int bpp : {24, 32}) {
    h3::CHRData c = MakeSprite(16, 24, 5);
    if (bpp == 32) {
      // The depth and the buffer have to change together before the loop, because SetSpritePixel
      // takes its step of 4 bytes per pixel from bpp.
      c.bpp = 32;
      c.pixels.assign((size_t)5 * 16 * 24 * 4, 0);
      for (int f = 0; f < 5; f++)
        for (int y = 0; y < 24; y++)
          for (int x = 0; x < 16; x++) SetSpritePixel(c, f, x, y, SpriteRGB(f, x, y));
    }
    c.hotx = 2, c.hoty = 8, c.hotw = 12, c.hoth = 16;
    c.idle[0] = 0, c.idle[1] = 1, c.idle[2] = 2, c.idle[3] = 3;
    // The lower case letters and the space must come back unchanged; a dump that tidied the strand
    // would alter the rebuilt file.
    c.strands[1] = "f1W4F4w 2";
    // Strand 5 is dumped as walk 6, and the empty strand before it gets no line.
    c.strands[5] = "F2W1";
    WriteSprite("in.chr", c);
    ToolRun d = RunTool(H3_CHR_TOOL, "dump in.chr dumped");
    ASSERT_EQ(d.status, 0) << d.err;
    ToolRun b = RunTool(H3_CHR_TOOL, "build again.chr dumped");
    ASSERT_EQ(b.status, 0) << b.err;
    EXPECT_EQ(ReadFile("again.chr"), ReadFile("in.chr")) << bpp;
  }
  // Stands after the loop, so it sees the folder as the second pass left it, with bpp 32 on the
  // last line.
  EXPECT_EQ(ReadFile("dumped/sprite.txt"),
            "# in.chr: h3chr build OUT.chr dumped makes it again\nframe 16x24\nhot 2 8 12 16\n"
            "idle down 0\nidle up 1\nidle left 2\nidle right 3\nwalk down F0W10\nwalk up f1W4F4w 2\nwalk left F0W10\n"
            "walk right F0W10\nwalk 6 F2W1\nbpp 32\n");
}

TEST_F(Tools, SpriteBuildRefusesBadInputWithTheLoadersMessages) {
  h3tools::WritePNG("s.png", MakeSheet(0, 4, 4));
  // Just the eight bytes of the PNG signature, with no image behind them.
  WriteFile("broken.png", "\x89PNG\r\n\x1a\n");
  // Made of a valid command letter, so that the strand is refused for its length, which the
  // message repeats as 300.
  std::string long_strand(300, 'W');
  // A message starts with the option or input file at fault. A missing frame size or a depth of 16
  // is reported under the name of the output instead.
  struct Case {
    std::string args;
    std::string message;
  } cases[] = {
      {"s.png --frame 16x16 --walk down=F0,W5", "--walk down=F0,W5: CHR::GetAnimLength() - invalid animscript command! ,"},
      {"s.png --frame 16x16 --walk up=" + long_strand, "--walk up=" + long_strand + ": Animation strand too long. 300"},
      {"s.png --frame 16x16 --idle left=4", "--idle left=4: idle frame 4 (facing left) is not one of the 4 frames"},
      {"s.png --frame 24x16", "s.png: 64x16 pixels is not a whole number of 24x16 cells"},
      {"s.png", "out.chr: the frame size is missing"},
      {"s.png --frame 16x16 --bpp 16", "out.chr: frames are 24 or 32 bits per pixel, not 16"},
      {"broken.png --frame 16x16", "broken.png: "},
      {"s.png --frame 16x16 --walk north=F0W1", "--walk north=F0W1: unknown direction north"},
  };
  std::string before = Listing();
  for (const Case& c : cases) {
    // The strand with a comma in it reaches the tool whole: --walk does not split its value at
    // commas, and the comma is refused as a command.
    ExpectRefusal(RunTool(H3_CHR_TOOL, "build out.chr " + c.args), c.message, c.args);
    EXPECT_EQ(Listing(), before) << c.args;
  }
}

}  // namespace
