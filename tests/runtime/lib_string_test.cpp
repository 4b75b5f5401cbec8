// String and token builtins' text operations, case by case.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "core/log.h"
#include "runtime/textfuncs.h"
#include "support/fixtures.h"

using namespace h3;

// Leading white space is skipped, one sign is taken, and digits are read up to the first other
// character. A space after the sign ends the number, so "- 5" is 0. Values past the int range stop
// at the limit, as 2147483648 does at INT_MAX. The limit goes by value and not by digit count, so
// a long run of leading zeros still gives 123.
TEST(StringFuncs, ValParsesLikeTheScriptsExpect) {
  struct Case {
    const char* text;
    int value;
  } cases[] = {{"  -42abc", -42}, {"abc", 0},          {"99999999999", INT_MAX}, {"-99999999999", INT_MIN},
               {"2147483647", INT_MAX}, {"-2147483648", INT_MIN}, {"+17", 17}, {"\t\n 8", 8},
               {"", 0},         {"-", 0},            {"- 5", 0},               {"12 34", 12},
               {"2147483648", INT_MAX}, {"000000000000000000000000000123", 123}};
  for (const Case& c : cases) EXPECT_EQ(str_val(c.text), c.value) << "'" << c.text << "'";
}

// Bytes compare as unsigned, so "\xff" against "a" is 255 - 97 = 158 and not negative. The end of
// a text counts as 0: "ab" against "abc" is 0 - 99.
TEST(StringFuncs, CmpIsTheFirstByteDifference) {
  struct Case {
    const char *a, *b;
    int result;
  } cases[] = {{"abc", "abd", -1}, {"b", "a", 1},   {"a", "", 97},        {"", "a", -97},
               {"same", "same", 0}, {"", "", 0},    {"\xff", "a", 255 - 97}, {"ab", "abc", -99}};
  for (const Case& c : cases) EXPECT_EQ(str_cmp(c.a, c.b), c.result) << c.a << " vs " << c.b;
}

// A count of zero or less gives an empty text, and so does an empty text repeated a billion times,
// as its total length is 0. str_chr keeps the low byte, so -191 + 256 = 65 is "A", and a low byte
// of 0 gives an empty text. str_asc reads the byte as unsigned.
TEST(StringFuncs, SmallConversions) {
  EXPECT_EQ(str_dup("ab", 3).std(), "ababab");
  EXPECT_EQ(str_dup("ab", 0).std(), "");
  EXPECT_EQ(str_dup("ab", -2).std(), "");
  EXPECT_EQ(str_dup("", 1000000000).std(), "");
  EXPECT_EQ(str_asc(""), 0);
  EXPECT_EQ(str_asc("\xe9t"), 0xe9);
  struct Case {
    int n;
    const char* text;
  } chr_cases[] = {{65, "A"}, {321, "A"}, {0, ""}, {256, ""}, {-191, "A"}, {255, "\xff"}};
  for (const Case& c : chr_cases) EXPECT_EQ(str_chr(c.n).std(), c.text) << c.n;
}

TEST(StringFuncs, DupOfAHugeResultIsAnError) {
  // Three bytes a billion times is 3000000000, more than INT_MAX, so the length itself is refused.
  EXPECT_THROW(str_dup("abc", 1000000000), FatalError);
}

// A result that fits the int range but not in memory ends the script with a message, not
// with an abort. The sanitizers' allocator aborts on a failed allocation by design.
TEST(StringFuncs, DupBeyondTheMemoryLeftIsAnError) {
#ifdef H3_ASAN
  GTEST_SKIP() << "the sanitizer's allocator aborts instead of throwing";
#else
  // The address space limit is set in a child process because it would hit every later test in
  // this one, and a lowered hard limit cannot normally be raised again.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The limit is 512 MiB, while the text asked for below is 1 << 30 bytes, or 1 GiB: a valid int
    // length that cannot be allocated.
    rlimit limit = {512u << 20, 512u << 20};
    setrlimit(RLIMIT_AS, &limit);
    try {
      str_dup("x", 1 << 30);
    } catch (const FatalError& e) {
      // The child reports through its exit status: 0 for the expected message, 2 for another
      // FatalError, 3 if nothing was thrown. _exit skips the exit handlers and buffered output
      // inherited from the parent.
      _exit(std::string(e.what()).rfind("strdup() - not enough memory", 0) == 0 ? 0 : 2);
    }
    _exit(3);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // WIFEXITED comes first, since an abort ends the child by a signal and then it has no exit
  // status to read.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
#endif
}

// A text that is not found gives the length of s and not -1, so "x" in "hello" is 5. A negative
// start counts as 0, and a start past the end is cut to the length, which is why an empty sub from
// 9 gives 5.
TEST(StringFuncs, PosFindsTheFirstOccurrenceFromStart) {
  struct Case {
    const char *sub, *s;
    int start, pos;
  } cases[] = {{"lo", "hello", 0, 3}, {"x", "hello", 0, 5},  {"l", "hello", 3, 3},  {"l", "hello", 4, 5},
               {"", "hello", 2, 2},   {"", "hello", 5, 5},   {"", "hello", 9, 5},   {"h", "hello", -3, 0},
               {"hello!", "hello", 0, 5}, {"lo", "hello", 4, 5}, {"a", "", 0, 0}};
  for (const Case& c : cases) EXPECT_EQ(str_pos(c.sub, c.s, c.start), c.pos) << c.sub << " in " << c.s << " from " << c.start;
}

// The result is the text before pos, all of over, then s from pos plus over's length. At -1
// nothing precedes and s resumes at -1 + 2 = 1, giving "XYbcd"; at INT_MIN s resumes at its start.
// A position past the end appends without padding, even at INT_MAX, where a plain sum would
// overflow.
TEST(StringFuncs, OvrWritesOverOrExtends) {
  struct Case {
    const char *over, *s;
    int pos;
    const char* result;
  } cases[] = {{"XY", "abcdef", 2, "abXYef"}, {"XYZ", "abcd", 3, "abcXYZ"}, {"XY", "abcdef", 0, "XYcdef"},
               {"XY", "abcdef", 4, "abcdXY"}, {"XY", "ab", 5, "abXY"},      {"", "abc", 1, "abc"},
               {"XY", "abcdef", INT_MAX, "abcdefXY"}, {"XY", "abcd", -1, "XYbcd"},
               {"XY", "abcd", INT_MIN, "XYabcd"}};
  for (const Case& c : cases) EXPECT_EQ(str_ovr(c.over, c.s, c.pos).std(), c.result) << c.over << " over " << c.s;
}

TEST(TokenFuncs, CountAndGetSkipEmptyTokens) {
  EXPECT_EQ(TokenCount(",,a,,b,,", ","), 2);
  EXPECT_EQ(GetToken(",,a,,b,,", ",", 0).std(), "a");
  EXPECT_EQ(GetToken(",,a,,b,,", ",", 1).std(), "b");
  EXPECT_EQ(GetToken(",,a,,b,,", ",", 2).std(), "");
  EXPECT_EQ(GetToken("a b", " ", -1).std(), "");
  EXPECT_EQ(TokenCount("", ","), 0);
  EXPECT_EQ(TokenCount(",,,", ","), 0);
  // With no delimiters the whole text is one token.
  EXPECT_EQ(TokenCount("abc", ""), 1);
  // any byte of the set delimits
  EXPECT_EQ(TokenCount("a b,c;d", " ,;"), 4);
  EXPECT_EQ(GetToken("a b,c;d", " ,;", 3).std(), "d");
}

// n counts runs of delimiters from 1. With start 0 the result is where the run begins, with start
// 1 the first byte after it: in "ab   cd" run 1 gives 2 and 5. A leading space is a run too. The
// result is 0 when n is 0, when there is no such run, or when start is 1 and no text follows it,
// as in "ab cd " with n = 2.
TEST(TokenFuncs, PositionsBetweenTokens) {
  struct Case {
    const char* s;
    int n, start, pos;
  } cases[] = {{"ab cd ef", 1, 0, 2}, {"ab cd ef", 1, 1, 3},   {"ab cd ef", 2, 1, 6}, {"ab cd ef", 2, 0, 5},
               {"ab cd ef", 0, 0, 0}, {"ab   cd", 1, 0, 2},    {"ab   cd", 1, 1, 5}, {" ab cd", 1, 0, 0},
               {" ab cd", 1, 1, 1},   {"ab cd", 3, 0, 0},      {"ab cd ", 2, 1, 0}};
  for (const Case& c : cases) EXPECT_EQ(GetTokenPos(c.s, " ", c.n, c.start), c.pos) << c.s << " n=" << c.n << " start=" << c.start;
}

// Both functions cut at the same place, so left and right joined give the whole text back; the
// delimiter at the cut goes to the right part.
TEST(TokenFuncs, LeftAndRightOfATokenBoundary) {
  struct Case {
    const char* s;
    int n;
    const char *left, *right;
  } cases[] = {
      {"ab cd ef", 2, "ab cd", " ef"}, {"ab cd ef", 1, "ab", " cd ef"}, {"ab cd ef", 0, "", "ab cd ef"},
      {"ab cd ef", -1, "", "ab cd ef"},
      // a missing token: the boundary is 0, so nothing on the left and the whole text on the right
      {"ab cd ef", 5, "", "ab cd ef"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TokenLeft(c.s, " ", c.n).std(), c.left) << c.s << " n=" << c.n;
    EXPECT_EQ(TokenRight(c.s, " ", c.n).std(), c.right) << c.s << " n=" << c.n;
  }
}

TEST(TokenFuncs, WrapTextBreaksAtSpacesThatOverflow) {
  // WrapText gets its measure from the caller; here a character is 8 wide. At width 60 "aaa bbb"
  // takes 56 and fits, but adding " ccc" makes 88, so that space becomes the line break. A line
  // exactly as wide as the limit still fits, like "aa bb" at 40.
  auto eight = [](const string& s) { return s.length() * 8; };
  struct Case {
    const char* text;
    int width;
    const char* wrapped;
  } cases[] = {
      {"aaa bbb ccc", 60, "aaa bbb\nccc"},
      {"aaa bbb", 60, "aaa bbb"},                      // fits: unchanged
      {"aaaaaaaaaaaa", 60, "aaaaaaaaaaaa"},            // one word wider than the line stays whole
      {"aaaaaaaaaaaa b", 60, "aaaaaaaaaaaa\nb"},
      {"aaa bbb ccc\naaa bbb", 60, "aaa bbb\nccc\naaa bbb"},  // each line on its own
      {"a  b", 16, "a \nb"},                           // two spaces make an empty word
      {"aa bb cc dd ee", 40, "aa bb\ncc dd\nee"},
      {"", 10, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(WrapText(c.text, c.width, eight).std(), c.wrapped) << c.text;
}
