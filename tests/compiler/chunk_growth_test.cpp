// The code buffer when it grows large, is filled in pieces (Extend, Fit) or hands back what
// was read (Discard): the bytes and the capacity must be those that byte-wise emits give.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "bytecode/Chunk.h"

using h3::Chunk;

namespace {

unsigned char Pattern(int i) { return (unsigned char)(i * 131 + (i >> 9)); }

TEST(ChunkGrowth, ExtendGrowsAsTheSameNumberOfEmitsWould) {
  // Sizes on both sides of the growth points (len + 2 reaching the capacity).
  for (int n : {1, 9997, 9998, 9999, 10000, 19998, 25000, 250000}) {
    Chunk emitted, extended;
    for (int i = 0; i < n; i++) emitted.EmitC(Pattern(i));
    unsigned char* at = extended.Extend(n);
    for (int i = 0; i < n; i++) at[i] = Pattern(i);
    EXPECT_EQ(extended.capacity(), emitted.capacity()) << n;
    EXPECT_EQ(extended.length(), n);
    EXPECT_EQ(extended.curpos(), n);
    EXPECT_EQ(std::vector<unsigned char>(extended.data(), extended.data() + n),
              std::vector<unsigned char>(emitted.data(), emitted.data() + n));
  }
}

TEST(ChunkGrowth, PiecesAndFitLookLikeALoadedBlock) {
  Chunk c;
  int n = 0;
  for (int piece : {3, 40000, 1, 25000}) {
    unsigned char* at = c.Extend(piece);
    for (int i = 0; i < piece; i++) at[i] = Pattern(n + i);
    n += piece;
  }
  c.Fit();
  EXPECT_EQ(c.capacity(), 70000);  // the smallest multiple of 10000 holding 65004
  EXPECT_EQ(c.curpos(), 0);
  EXPECT_EQ(c.length(), n);
  for (int i = 0; i < n; i++) ASSERT_EQ(c[i], Pattern(i)) << i;
  EXPECT_EQ(c.data()[n], 0);  // capacity beyond len is zero
  c.Extend(0);
  c.EmitC(7);
  EXPECT_EQ(c[n], 7);
}

TEST(ChunkGrowth, LargeBuffersKeepEveryByteThroughGrowthCopiesAndPatches) {
  Chunk c;
  const int n = 3 << 20;
  for (int i = 0; i < n; i++) c.EmitC(Pattern(i));
  EXPECT_EQ(c.capacity(), ((n + 1) / 10000 + 1) * 10000);
  c.SetD(n - 2, 0x01020304);  // a patch across the end of what is in use
  EXPECT_EQ(c.length(), n);
  Chunk copy;
  copy.become(c);
  EXPECT_EQ(copy.capacity(), c.capacity());
  for (int i = 0; i < n - 2; i++) ASSERT_EQ(copy[i], Pattern(i)) << i;
  EXPECT_EQ(copy[n - 2], 4);
  EXPECT_EQ(copy[n - 1], 3);
  EXPECT_EQ(copy.data()[n], 2);  // written beyond len, within the capacity
  EXPECT_EQ(copy.data()[n + 1], 1);
  c.clear();
  EXPECT_EQ(c.capacity(), 10000);
  EXPECT_EQ(c.data()[0], 0);
}

TEST(ChunkGrowth, DiscardKeepsWhatFollowsAndTheBufferUsable) {
  Chunk c;
  const int n = 1 << 20;
  unsigned char* at = c.Extend(n);
  for (int i = 0; i < n; i++) at[i] = Pattern(i);
  // Points in any order; the bytes from the furthest one on stay.
  int furthest = 0;
  for (int upto : {-5, 100, 70000, 500000, 400000, n / 2}) {
    c.Discard(upto);
    furthest = std::max(furthest, upto);
    for (int i = furthest; i < n; i += 997) ASSERT_EQ(c[i], Pattern(i)) << upto << " " << i;
  }
  EXPECT_EQ(c[n - 1], Pattern(n - 1));
  c.Discard(n + 50);
  EXPECT_EQ(c.length(), n);
  int cap = c.capacity();
  for (int i = 0; i < 30000; i++) c.EmitC(1);
  EXPECT_GT(c.capacity(), cap);
  EXPECT_EQ(c[n + 29999], 1);
  c.clear();
  c.EmitC(9);
  EXPECT_EQ(c[0], 9);
}

}  // namespace
