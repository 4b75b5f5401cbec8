// Random generator and text helpers.
#include <gtest/gtest.h>

#include <fstream>

#include "core/text.h"
#include "support/fixtures.h"

TEST(Random, SeedingBumpsAndSetsTheLowBit) {
  // Adding one and then setting the low bit turns 1 into 2 and then 3, and 2 into 3 as well, so
  // both give the same sequence. Seed 3 becomes 4 and then 5, a different one.
  h3::arandseed(1);
  uint32_t a = h3::a_rand();
  h3::arandseed(2);
  uint32_t b = h3::a_rand();
  h3::arandseed(3);
  uint32_t c = h3::a_rand();
  EXPECT_EQ(a, b);
  EXPECT_NE(b, c);
}

TEST(Random, MatchesTheReferenceTwister) {
  // Seeding adds one: arandseed(4356) seeds the state from 4357 by the 69069 multiplier.
  h3::a_rand_state::currSeed = 0;
  // 4357 is already odd, so setting the low bit leaves it unchanged and the reference value
  // applies.
  h3::arandseed(4356);  // seeds from 4357, the classic 1998 default seed
  EXPECT_EQ(h3::a_rand(), 3510405877u);  // the 1998 genrand() after sgenrand(4357)
}

TEST(Random, RndStaysInRange) {
  h3::arandseed(7);
  for (int i = 0; i < 1000; i++) EXPECT_EQ(h3::rnd(5, 5), 5);
  bool seen[4] = {};
  for (int i = 0; i < 1000; i++) {
    int v = h3::rnd(0, 3);
    // ASSERT rather than EXPECT: a value out of range must end the test before it indexes seen.
    ASSERT_GE(v, 0);
    ASSERT_LE(v, 3);
    seen[v] = true;
  }
  EXPECT_TRUE(seen[0] && seen[1] && seen[2] && seen[3]);
  // With the bounds reversed the lower argument comes back as it is.
  EXPECT_EQ(h3::rnd(9, 3), 9);
  EXPECT_EQ(h3::arandseed(0) > 1000000, true);
}

TEST(Text, Comparisons) {
  struct Case {
    const char *a, *b;
    // A casecmp of -1 means only "different", not "smaller": a backslash (92) sorts after a slash
    // (47), yet the third row expects -1. The result is therefore no use for sorting. fncmp
    // additionally treats the two separators as equal.
    int casecmp, fn;
  } cases[] = {{"Map", "mAP", 0, 0},
               {"map", "maps", -1, -1},
               {"maps\\town.map", "MAPS/TOWN.MAP", -1, 0},
               {"", "", 0, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(h3::strcasecmp(c.a, c.b), c.casecmp) << c.a << " " << c.b;
    EXPECT_EQ(h3::fncmp(c.a, c.b), c.fn) << c.a << " " << c.b;
  }
}

TEST(Text, SmallHelpers) {
  EXPECT_STREQ(h3::stripext("town.map"), "town");
  // Only the part from the last dot is removed.
  EXPECT_STREQ(h3::stripext("a.b.c"), "a.b");
  EXPECT_STREQ(h3::stripext("readme"), "readme");
  // A writable array, because strclean cuts the text in place, here at the carriage return.
  char s[] = "line\r\nrest";
  h3::strclean(s);
  EXPECT_STREQ(s, "line");
  EXPECT_EQ(h3::sgn(-5), -1);
  EXPECT_EQ(h3::sgn(0), 0);
  EXPECT_EQ(h3::sgn(9), 1);
  char u[] = "MiX";
  h3::vstrupr(u);
  EXPECT_STREQ(u, "MIX");
  h3::vstrlwr(u);
  EXPECT_STREQ(u, "mix");
}

TEST(Text, ListFilePatternMatchesSuffixIgnoringCase) {
  h3test::ScratchDir dir;
  h3test::WriteFile("Town.map", "x");
  h3test::WriteFile("town.vsp", "x");
  auto found = h3::listFilePattern("*.MAP");
  ASSERT_EQ(found.size(), 1u);
  // The name comes back in lower case, not as spelled on disk (Town.map). A pattern without a star
  // has to match the whole name, again ignoring case.
  EXPECT_STREQ(found[0].c_str(), "town.map");
  auto whole = h3::listFilePattern("TOWN.VSP");
  ASSERT_EQ(whole.size(), 1u);
  EXPECT_STREQ(whole[0].c_str(), "town.vsp");
}
