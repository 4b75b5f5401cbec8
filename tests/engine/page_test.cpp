// The frame cap's schedule: pages at most maxfps a second, with sleeps that make up for a
// late page and a fresh start after a stall.
#include "engine/page.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using h3::page_Delay;

TEST(FrameCap, WaitsOutTheRestOfEachFrameAndStartsAfreshAfterAStall) {
  // At 50 pages a second a frame lasts 20000 us. Each step: a page asked for at `now`.
  struct Step {
    int64_t now, wait;
  } steps[] = {
      {1000000, 0},      // the first page is shown at once
      {1005000, 15000},  // early: wait for the frame's end
      {1040000, 0},      // shown at 1020000's slot: 20000 late, kept on schedule
      {1050000, 10000},  // so the next one is due at 1060000
      {1200000, 0},      // a stall of several frames
      {1201000, 19000},  // the schedule starts again from the stalled page
  };
  int64_t next = 0;
  for (const Step& s : steps) EXPECT_EQ(page_Delay(s.now, next, 50), s.wait) << s.now;
}

TEST(FrameCap, HoldsTheRateOverASecondOfFastPages) {
  // Pages that take no time at all: the clock moves only by the waits.
  for (int fps : {1, 30, 60, 144}) {
    int64_t now = 5000000, next = 0;
    int pages = 0;
    for (;;) {
      now += page_Delay(now, next, fps);
      if (now >= 5000000 + 1000000) break;
      pages++;
      now += 100;  // drawing the page
    }
    EXPECT_EQ(pages, fps) << fps;
  }
}

// The highest rate a configuration can give still has a frame of one microsecond.
TEST(FrameCap, TheHighestRateWaitsOneMicrosecondBetweenPagesOfOneInstant) {
  int64_t next = 0;
  EXPECT_EQ(page_Delay(1000, next, INT_MAX), 0);
  EXPECT_EQ(page_Delay(1000, next, INT_MAX), 1);
}

}  // namespace
