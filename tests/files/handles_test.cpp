// Handle tables: numbering in blocks of 16, reuse, reserved handles, and the script errors
// of the typed look-ups.
#include <gtest/gtest.h>

#include <set>

#include "core/log.h"
#include "files/handles.h"
#include "support/fixtures.h"

namespace {

using namespace h3;
using h3test::FatalMessage;

// Distinct non-null addresses 16 bytes apart, such as 0x1000 for 0 and 0x1090 for 9. No image lies
// behind them, so these tests may store and compare them but must not dereference them.
image* fake_image(int n) { return reinterpret_cast<image*>(static_cast<uintptr_t>(0x1000 + 16 * n)); }

class Handles : public testing::Test {
 protected:
  // The tables outlive a single test, so each test starts from a fresh init. The two reserved
  // image handles, 0 and 1, are what make the first block start at 2 in the numbers below.
  void SetUp() override {
    Handle::init();
    Handle::forceAlloc(Handle::kImage, 2);
  }
};

TEST_F(Handles, BlocksOfSixteenAreHandedOutFromTheTopDown) {
  std::vector<int> got;
  // Seventeen requests are one more than a block holds. The first block covers 2 to 17 and is
  // handed out from 17 down to 2. The next covers 18 to 33, so the last request gets 33 and the
  // count becomes 2 + 32 = 34.
  for (int i = 0; i < 17; i++) got.push_back(HandleForImage(fake_image(i)));
  EXPECT_EQ(got[0], 17);
  EXPECT_EQ(got[15], 2);
  EXPECT_EQ(got[16], 33);
  EXPECT_EQ(Handle::getHandleCount(Handle::kImage), 34);
  for (int i = 0; i < 17; i++) EXPECT_EQ(ImageForHandle(got[i]), fake_image(i));
}

TEST_F(Handles, TheLastFreedHandleIsReusedFirst) {
  int a = HandleForImage(fake_image(1));
  int b = HandleForImage(fake_image(2));
  FreeImageHandle(a);
  FreeImageHandle(b);
  EXPECT_EQ(HandleForImage(fake_image(3)), b);
  EXPECT_EQ(HandleForImage(fake_image(4)), a);
}

TEST_F(Handles, DoubleAndBogusFreesNeverGiveOneHandleToTwoOwners) {
  int a = HandleForImage(fake_image(1));
  FreeImageHandle(a);
  FreeImageHandle(a);
  // A negative handle, the two reserved ones and one far past the table. If any of these joined
  // the free handles, the loop below would receive it.
  for (int bad : {-1, 0, 1, 1000}) FreeImageHandle(bad);
  std::set<int> seen;
  // Forty requests use up the first block and go on into new ones, so a handle queued twice by the
  // double free has to come up a second time.
  for (int i = 0; i < 40; i++) {
    int h = HandleForImage(fake_image(i));
    EXPECT_GE(h, 2) << "reserved handles are never handed out";
    EXPECT_TRUE(seen.insert(h).second) << "handle " << h << " handed out twice";
  }
}

TEST_F(Handles, SetPointerReplacesAndOutOfRangeAccessIsHarmless) {
  SetHandleImage(1, fake_image(9));
  EXPECT_EQ(ImageForHandle(1), fake_image(9));
  Handle::setPointer(Handle::kImage, 500, fake_image(1));
  EXPECT_EQ(Handle::getPointer(Handle::kImage, 500), nullptr);
  EXPECT_EQ(Handle::getPointer(Handle::kImage, -3), nullptr);
  EXPECT_EQ(Handle::alloc(7, fake_image(1)), 0);
}

TEST_F(Handles, BadLookupsAreScriptErrorsWithTheirOwnTexts) {
  // The first allocation gives 17 and raises the count to 18, which makes 18 the smallest handle
  // that is out of range.
  int freed = HandleForImage(fake_image(1));
  FreeImageHandle(freed);
  struct Case {
    int handle;
    const char* text;
  } cases[] = {
      {0, "ImageForHandle() - Null image reference, probably an uninitialized image handle"},
      {-1, "ImageForHandle() - Image reference is bogus! (-1)"},
      {18, "ImageForHandle() - Image reference is bogus! (18)"},  // == count
      {freed,
       "ImageForHandle() - Image reference is valid but no image is allocated for this handle. "
       "You may have mistakenly freed it and continued to use it."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FatalMessage([&] { ImageForHandle(c.handle); }), c.text) << "handle " << c.handle;
  }
}

TEST_F(Handles, DictionariesHaveTheirOwnTableAndTexts) {
  // With one reserved handle the first block is 1 to 16, so 16 comes first and 17 is already out
  // of range.
  Handle::forceAlloc(Handle::kDict, 1);
  dict* d = reinterpret_cast<dict*>(fake_image(5));
  int h = HandleForDict(d);
  EXPECT_EQ(h, 16);
  EXPECT_EQ(DictForHandle(h), d);
  EXPECT_EQ(FatalMessage([] { DictForHandle(0); }),
            "DictForHandle() - Null dict reference, probably an uninitialized dict handle");
  EXPECT_EQ(FatalMessage([] { DictForHandle(17); }), "DictForHandle() - Dict reference is bogus! (17)");
  FreeDictHandle(16);
  EXPECT_EQ(FatalMessage([] { DictForHandle(16); }),
            "DictForHandle() - Dict reference is valid but no dict is allocated for this handle. You "
            "may have mistakenly freed it and continued to use it.");
}

}  // namespace
