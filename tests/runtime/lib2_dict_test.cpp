// The script dictionary: byte-wise ordered, case-sensitive keys, missing keys are errors.
#include <gtest/gtest.h>

#include "core/log.h"
#include "runtime/dict.h"

using namespace h3;

TEST(Dict, KeysDifferingOnlyInCaseAreTwoEntries) {
  dict d;
  d.SetString("Key", "upper");
  d.SetString("key", "lower");
  EXPECT_EQ(d.Size(), 2);
  EXPECT_EQ(d.GetString("Key"), "upper");
  EXPECT_EQ(d.GetString("key"), "lower");
}

// A second set under the same key overwrites the value and adds no entry, so a single remove is
// enough to empty the dictionary.
TEST(Dict, SetReplacesAndRemoveForgets) {
  dict d;
  d.SetString("a", "1");
  d.SetString("a", "2");
  EXPECT_EQ(d.Size(), 1);
  EXPECT_EQ(d.GetString("a"), "2");
  EXPECT_TRUE(d.ContainsString("a"));
  d.RemoveString("a");
  EXPECT_FALSE(d.ContainsString("a"));
  EXPECT_EQ(d.Size(), 0);
}

TEST(Dict, MissingKeysAreErrorsNamingTheKey) {
  dict d;
  d.SetString("present", "x");
  // FAIL is reached only if nothing was thrown. It leaves the test at once.
  try {
    d.GetString("absent");
    FAIL();
  } catch (const FatalError& e) {
    EXPECT_STREQ(e.what(), "dict::GetString: No such key (absent)");
  }
  try {
    // Differs from the stored key only in case, so it must not match. The final size shows that
    // the failed remove took nothing away.
    d.RemoveString("Present");
    FAIL();
  } catch (const FatalError& e) {
    EXPECT_STREQ(e.what(), "dict::RemoveString: No such key (Present)");
  }
  EXPECT_EQ(d.Size(), 1);
}
