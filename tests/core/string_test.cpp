// The engine string's edge behaviour, which scripts see directly.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "core/string.h"

using h3::string;

TEST(String, NullAndOutOfRangeIndexing) {
  string s(nullptr);
  EXPECT_EQ(s.length(), 0);
  EXPECT_STREQ(s.c_str(), "");
  string t("abc");
  // Indexes outside 0 to length - 1 read as 0 instead of touching memory: here -1, and 3, which is
  // the length itself.
  EXPECT_EQ(t[-1], 0);
  EXPECT_EQ(t[3], 0);
  EXPECT_EQ(t[2], 'c');
}

TEST(String, SubstringsClipTheirBounds) {
  struct Case {
    int start, count;
    // The range is clipped at both ends, not shifted. Start -2 with count 5 covers -2 to 2, of
    // which 0 to 2 exist, giving "abc"; start -10 with count 5 ends before the string begins,
    // giving nothing. A negative count also gives nothing.
    const char* want;
  } cases[] = {{0, 2, "ab"}, {2, 2, "cd"}, {4, 10, "ef"}, {6, 1, ""}, {1, 0, ""}, {-2, 5, "abc"}, {-10, 5, ""},
               {5, -1, ""},  {0, 6, "abcdef"}, {0, 100, "abcdef"}};
  string s("abcdef");
  for (const Case& c : cases) EXPECT_STREQ(s.mid(c.start, c.count).c_str(), c.want) << c.start << "," << c.count;
  EXPECT_STREQ(s.left(2).c_str(), "ab");
  EXPECT_STREQ(s.right(3).c_str(), "def");
  EXPECT_STREQ(s.left(99).c_str(), "abcdef");
  EXPECT_STREQ(s.right(99).c_str(), "abcdef");
  EXPECT_STREQ(s(1, 2).c_str(), "bc");
  // the int limits, which scripts can pass
  EXPECT_STREQ(s.right(INT_MIN).c_str(), "");
  EXPECT_STREQ(s.right(INT_MAX).c_str(), "abcdef");
  EXPECT_STREQ(s.left(INT_MIN).c_str(), "");
  // The sum of start and count is -1, so the range ends before the first character.
  EXPECT_STREQ(s.mid(INT_MIN, INT_MAX).c_str(), "");
  // Here start plus count no longer fits an int. The result must still be the rest of the string,
  // so the clipping cannot rest on a wrapped sum.
  EXPECT_STREQ(s.mid(1, INT_MAX).c_str(), "bcdef");
  EXPECT_STREQ(s.mid(INT_MAX, 1).c_str(), "");
}

TEST(String, ConcatenationLeavesOperandsAlone) {
  string a("foo"), b("bar");
  string c = a + b;
  EXPECT_STREQ(c.c_str(), "foobar");
  EXPECT_STREQ(a.c_str(), "foo");
  a = a;
  EXPECT_STREQ(a.c_str(), "foo");
  // Assigning null leaves the text as it was, unlike constructing from null, which gives an empty
  // string.
  a.assign(nullptr);
  EXPECT_STREQ(a.c_str(), "foo");
  a += b;
  EXPECT_STREQ(a.c_str(), "foobar");
}

TEST(String, ComparesBytewiseCaseSensitive) {
  // By byte value "B" (66) comes before "a" (97), which an alphabetical order ignoring case would
  // reverse.
  EXPECT_TRUE(string("B") < string("a"));
  EXPECT_TRUE(string("abc") == string("abc"));
  EXPECT_FALSE(string("abc") == string("ABC"));
  EXPECT_TRUE(string("ab") < string("abc"));
  EXPECT_STREQ(string("MiXed").upper().c_str(), "MIXED");
  EXPECT_STREQ(string("MiXed").lower().c_str(), "mixed");
}

TEST(RawMem, ChecksAccessAndGrowsInHunks) {
  h3::rawmem m(40, "test");
  EXPECT_EQ(m.hunks(), 2);
  EXPECT_NE(m.get(39, 1), nullptr);
  // Shrinking to 10 bytes gives no hunk back; the count drops from two to one only with
  // consolidate.
  m.resize(10);
  EXPECT_EQ(m.hunks(), 2);
  m.consolidate();
  EXPECT_EQ(m.hunks(), 1);
}

TEST(RawMem, GrowingKeepsTheTouchedBytesAndZeroesTheRest) {
  h3::rawmem m(8, "buf");
  memcpy(m.get(0, 8), "abcdefgh", 8);
  // Writing through get does not mark bytes as written, touch does. When the block grows to 40,
  // only the three touched bytes are carried over and "defgh" becomes zeros.
  m.touch(0, 3);  // only "abc" counts as written
  m.resize(40);
  EXPECT_EQ(std::string((const char*)m.get(0, 8), 8), std::string("abc\0\0\0\0\0", 8));
  EXPECT_EQ(*m.get(39, 1), 0);
  // These bytes are not touched either, yet they survive below: 12 and 30 fit the hunks already
  // held, so nothing is copied.
  memcpy(m.get(0, 8), "ABCDEFGH", 8);
  m.resize(12);  // shrinking and growing within the blocks keeps the bytes
  m.resize(30);
  EXPECT_EQ(std::string((const char*)m.get(0, 8), 8), "ABCDEFGH");
}

TEST(RawMemDeathTest, ViolationsEndTheProcess) {
  h3::rawmem m(8, "buf");
  EXPECT_EXIT(m.get(-2, 1), testing::ExitedWithCode(255), "");
  // Offset 6 is valid by itself, but four bytes from there would end at 10, past the size of 8.
  // The whole range is checked, not just its start.
  EXPECT_EXIT(m.get(6, 4), testing::ExitedWithCode(255), "");
}
