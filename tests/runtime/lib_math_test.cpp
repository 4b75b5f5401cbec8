// Math builtins' arithmetic: the trig tables' exact entries, the inverse functions'
// rounding, square root and power saturation.
#include <gtest/gtest.h>

#include <climits>

#include "runtime/hcmath.h"

using namespace h3;

// The entries are compared exactly, with no tolerance. They are not symmetric: cos 0 is 65535 but
// sin 90 is 65534, and sin 1 is 1143 but sin 359 is -1144. A table rebuilt by mirroring one
// quadrant would therefore fail.
TEST(MathTables, EntriesGamesDependOn) {
  struct Case {
    int degrees, sine, cosine, tangent;
  } cases[] = {
      {0, 0, 65535, 0},
      {1, 1143, 65525, 1143},
      {30, 32767, 56754, 37836},
      {45, 46340, 46340, 65534},
      {89, 65525, 1143, 3754215},
      {90, 65534, 0, -2147483647},
      {180, 0, -65534, 0},
      {270, -65534, 0, -2147483647},
      {359, -1144, 65525, -1144},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(math_Sin(c.degrees), c.sine) << c.degrees;
    EXPECT_EQ(math_Cos(c.degrees), c.cosine) << c.degrees;
    EXPECT_EQ(math_Tan(c.degrees), c.tangent) << c.degrees;
  }
}

// C++ remainders take the sign of the dividend, so a negative angle needs 360 added after the
// modulo. INT_MIN % 360 is -128, which folds to 232; INT_MAX % 360 is 127.
TEST(MathTables, AnglesFoldIntoOneTurn) {
  struct Case {
    int degrees, same_as;
  } cases[] = {{450, 90}, {-90, 270}, {360, 0}, {-1, 359}, {720 + 45, 45}, {-3600, 0},
               {INT_MAX, INT_MAX % 360}, {INT_MIN, 360 + INT_MIN % 360}};
  for (const Case& c : cases) {
    EXPECT_EQ(math_Sin(c.degrees), math_Sin(c.same_as)) << c.degrees;
    EXPECT_EQ(math_Cos(c.degrees), math_Cos(c.same_as)) << c.degrees;
    EXPECT_EQ(math_Tan(c.degrees), math_Tan(c.same_as)) << c.degrees;
  }
}

// Ratios are scaled so that 65535 stands for 1. 32767 is just under one half and its arcsine
// rounds up to 30. For asin and acos a ratio beyond that scale on either side, such as 70000 or
// -65536, gives 0, while atan takes the whole int range.
TEST(MathInverse, RatiosToWholeDegrees) {
  struct Case {
    int (*fn)(int);
    const char* name;
    int ratio, degrees;
  } cases[] = {
      {math_Asin, "asin", 65535, 90},  {math_Asin, "asin", 32767, 30},   {math_Asin, "asin", -65535, -90},
      {math_Asin, "asin", 70000, 0},   {math_Asin, "asin", -65536, 0},   {math_Asin, "asin", 0, 0},
      {math_Acos, "acos", 0, 90},      {math_Acos, "acos", 65535, 0},    {math_Acos, "acos", -65535, 180},
      {math_Acos, "acos", 65536, 0},   {math_Atan, "atan", 65535, 45},   {math_Atan, "atan", -65535, -45},
      {math_Atan, "atan", INT_MAX, 90}, {math_Atan, "atan", 0, 0},
      // floor(v + 0.5), not truncation: -0.61 degrees rounds to -1, -0.49 to 0
      {math_Atan, "atan", -700, -1}, {math_Atan, "atan", -560, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.fn(c.ratio), c.degrees) << c.name << "(" << c.ratio << ")";
}

// The arguments are y first, then x. The signs of both pick the quadrant, so (1, -1) is 135 and
// (-1, 1) is -45 although their quotients are equal. The origin gives 0, and (100, 173) rounds to
// 30.
TEST(MathInverse, Atan2CoversAllQuadrants) {
  struct Case {
    int y, x, degrees;
  } cases[] = {{1, 1, 45},    {1, -1, 135}, {-1, -1, -135}, {0, -1, 180},   {0, 0, 0},
               {-1, 1, -45},  {1, 0, 90},   {-5, 0, -90},   {100, 173, 30}, {0, 5, 0}};
  for (const Case& c : cases) EXPECT_EQ(math_Atan2(c.y, c.x), c.degrees) << c.y << "," << c.x;
}

// Fractions are dropped: 46340 squared still fits below INT_MAX and 46341 squared does not, and 2
// to the -1 becomes 0. Results outside the int range stop at the nearer limit: 2 to the 31 is one
// above INT_MAX, and -2 to the 33 ends at INT_MIN.
TEST(MathPowers, SqrtAndPowTruncateAndSaturate) {
  struct Case {
    int got, want;
    const char* what;
  } cases[] = {
      {math_Sqrt(16), 4, "sqrt 16"},          {math_Sqrt(15), 3, "sqrt 15"},
      {math_Sqrt(-4), 0, "sqrt -4"},          {math_Sqrt(0), 0, "sqrt 0"},
      {math_Sqrt(INT_MAX), 46340, "sqrt max"}, {math_Pow(2, 10), 1024, "pow 2 10"},
      {math_Pow(2, -1), 0, "pow 2 -1"},       {math_Pow(10, 10), INT_MAX, "pow 10 10"},
      {math_Pow(-2, 31), INT_MIN, "pow -2 31"}, {math_Pow(-2, 33), INT_MIN, "pow -2 33"},
      {math_Pow(-3, 3), -27, "pow -3 3"},     {math_Pow(0, 0), 1, "pow 0 0"},
      {math_Pow(0, -1), INT_MAX, "pow 0 -1"},  {math_Pow(2, 31), INT_MAX, "pow 2 31"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

// 2147483648 does not fit in an int, so INT_MIN has no positive counterpart and comes back
// unchanged.
TEST(MathSmall, AbsKeepsTheMostNegativeInt) {
  EXPECT_EQ(math_Abs(-7), 7);
  EXPECT_EQ(math_Abs(7), 7);
  EXPECT_EQ(math_Abs(INT_MIN), INT_MIN);
}
