// Compressed blocks: round trips through plain files and pack members, and blocks that
// lie about their sizes or hold damaged streams.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "files/cblock.h"
#include "support/fixtures.h"
#include "tests/files/files_support.h"

using namespace h3;
using h3test::FatalMessage;
using h3test::ReadFile;
using h3test::WriteFile;

namespace {

struct CBlock : h3test::PackTest {
  h3test::ScratchDir dir;
};

// Bytes that compress well yet change along the block: a cycle of 13 that rises by one every 100
// bytes. Byte 250 is 1750 % 13 + 2 = 10.
std::vector<unsigned char> Pattern(int n) {
  std::vector<unsigned char> v(n);
  for (int i = 0; i < n; i++) v[i] = (unsigned char)(i * 7 % 13 + i / 100);
  return v;
}

// Returns the bytes cfwrite makes for data, sizes included. They pass through a temporary file
// because cfwrite writes to a FILE.
std::string Block(const std::vector<unsigned char>& data) {
  FILE* f = fopen("block.tmp", "wb");
  cfwrite(data.data(), 1, (int)data.size(), f);
  fclose(f);
  std::string s = ReadFile("block.tmp");
  remove("block.tmp");
  return s;
}

std::string Le32(int32_t v) {
  std::string s(4, '\0');
  // The shift works on the unsigned value, so negative sizes come out in two's complement: -8
  // gives F8 FF FF FF.
  for (int i = 0; i < 4; i++) s[i] = (char)((uint32_t)v >> (8 * i));
  return s;
}

// Reads a block of n bytes from the file at path through cvread.
std::vector<unsigned char> ReadBlock(const char* path, int n) {
  // At least one byte, so that there is a real buffer even for n = 0. The 0xEE filling makes bytes
  // that were never written stand out.
  std::vector<unsigned char> out(n > 0 ? n : 1, 0xEE);
  VFILE* f = vopen(path);
  try {
    cvread(out.data(), n, f);
  } catch (...) {
    // A fatal error arrives here as an exception; the file is closed before it goes on to
    // FatalMessage.
    vclose(f);
    throw;
  }
  vclose(f);
  out.resize(n);
  return out;
}

TEST_F(CBlock, RoundTripsThroughAPlainFileAndAPackMember) {
  std::vector<unsigned char> data = Pattern(1000);
  std::string block = Block(data);
  EXPECT_EQ(block.substr(0, 4), Le32(1000));
  // The second size counts the compressed stream alone, without the 8 bytes of the two sizes.
  EXPECT_EQ(block.substr(4, 4), Le32((int32_t)block.size() - 8));
  // The extra bytes must not disturb the read, which goes by the sizes and not by the end of the
  // file.
  WriteFile("plain.blk", block + "tail");
  pack_Write("a.pak", {{"member.blk", block + block}});
  MountVFile("a.pak");
  EXPECT_EQ(ReadBlock("plain.blk", 1000), data);

  VFILE* f = vopen("member.blk");  // two blocks back to back, no padding
  std::vector<uint16_t> words(500);
  // The length is in bytes, whatever the buffer's type: 1000 bytes fill 500 words. The read must
  // stop exactly where the second block begins.
  cvread(words.data(), 1000, f);
  EXPECT_EQ(words[1], data[2] | data[3] << 8);  // little-endian as stored
  std::vector<unsigned char> second(1000);
  cvread(second.data(), 1000, f);
  EXPECT_EQ(second, data);
  EXPECT_TRUE(veof(f));
  vclose(f);
}

TEST_F(CBlock, AnEmptyBlockIsTwoSizesAndAnEmptyStream) {
  std::string block = Block({});
  EXPECT_EQ(block.substr(0, 4), Le32(0));
  // zlib packs the same empty input here, and its stream must equal everything after the two
  // sizes.
  uLongf len = 64;
  std::vector<unsigned char> empty(64);
  compress(empty.data(), &len, (const Bytef*)"", 0);
  EXPECT_EQ(block.substr(8), std::string((const char*)empty.data(), len));
  WriteFile("e.blk", block);
  // "(no error)" is what FatalMessage gives when nothing fatal happens.
  EXPECT_EQ(FatalMessage([] { ReadBlock("e.blk", 0); }), "(no error)");
}

TEST_F(CBlock, CfreadReadsWhatCfwriteWrote) {
  std::vector<int32_t> data(300);
  // From -5 to 298995, so the sign and the upper bytes have to survive as well.
  for (int i = 0; i < 300; i++) data[i] = i * 1000 - 5;
  FILE* f = fopen("c.blk", "wb");
  cfwrite(data.data(), 4, 300, f);
  fclose(f);
  std::vector<int32_t> back(300);
  f = fopen("c.blk", "rb");
  cfread(back.data(), 4, 300, f);
  fclose(f);
  EXPECT_EQ(back, data);
}

TEST_F(CBlock, BlocksThatDoNotHoldWhatTheyClaimAreFatal) {
  std::string block = Block(Pattern(1000));
  std::string stream = block.substr(8);
  std::string corrupt = block;
  // Flips bytes 20 to 39, past the sizes and the 2-byte zlib header, so the damage lies in the
  // compressed data and zlib answers with its data error, -3.
  for (int i = 20; i < 40; i++) corrupt[i] = (char)~corrupt[i];
  std::string shorter = Block(Pattern(500));
  shorter.replace(0, 4, Le32(1000));  // says 1000, unpacks to 500
  // n is the size the reader asks for. "More bytes than room" asks for 100 and the block claims
  // 100, so the size check passes and zlib itself runs out of room. The cut and oversized streams
  // fail on the compressed size, which the message repeats as claimed.
  struct {
    const char* what;
    std::string bytes;
    int n;
    std::string message;
  } cases[] = {
      {"wanted size differs", block, 999, "cvread(): block sizes do not match"},
      {"more bytes than room", Le32(100) + block.substr(4), 100, "Z_BUF_ERROR"},
      {"fewer bytes than claimed", shorter, 1000, "cvread(): b.blk: compressed block holds 500 bytes, not 1000"},
      {"damaged stream", corrupt, 1000, "cvread(): b.blk: corrupt compressed block (zlib error -3)"},
      {"stream cut short", block.substr(0, block.size() - 10), 1000,
       "cvread(): b.blk: compressed block of " + std::to_string(stream.size()) +
           " bytes runs past the end of the file"},
      {"compressed size past the end", Le32(1000) + Le32(0x7fffffff) + stream, 1000,
       "cvread(): b.blk: compressed block of 2147483647 bytes runs past the end of the file"},
      {"negative compressed size", Le32(1000) + Le32(-8) + stream, 1000,
       "cvread(): b.blk: compressed block of -8 bytes runs past the end of the file"},
      {"sizes cut short", block.substr(0, 6), 1000, "cvread(): b.blk: compressed block cut short"},
      {"empty file", "", 1000, "cvread(): b.blk: compressed block cut short"},
  };
  for (auto& c : cases) {
    WriteFile("b.blk", c.bytes);
    int n = c.n;
    EXPECT_EQ(FatalMessage([n] { ReadBlock("b.blk", n); }), c.message) << c.what;
  }
}

}  // namespace
