// The tick callback's rules and deterministic time under HALDA3_FIXED_TICKS.
#include <SDL.h>
#include <gtest/gtest.h>

#include "core/timer.h"
#include "game/startup.h"

namespace {

struct Counters {
  int sys, hc, hook;
};

// The values fill Counters by position, so their order must follow that of its fields.
Counters Read() { return {h3::systemtime, h3::hctimer, h3::hooktimer}; }

class TimerTest : public testing::Test {
 protected:
  // The counters and the pause flag are globals shared by the whole process, so each test of the
  // fixture starts them from a known state.
  void SetUp() override {
    h3::systemtime = h3::hctimer = h3::hooktimer = 0;
    h3::engine_paused = false;
  }
  void TearDown() override {
    h3::timer_fixed_ticks = 0;
    h3::engine_paused = false;
  }
};

}  // namespace

TEST_F(TimerTest, EachTickAdvancesAllThreeAndKeepsThePeriod) {
  // The callback is called directly, without a running timer. SDL takes the returned value as the
  // next interval, and 0 would stop the timer.
  EXPECT_EQ(h3::DefaultTimer(10, nullptr), 10u);
  Counters c = Read();
  EXPECT_EQ(c.sys, 1);
  EXPECT_EQ(c.hc, 1);
  EXPECT_EQ(c.hook, 1);
}

TEST_F(TimerTest, PausedEngineOnlyAdvancesSystemTime) {
  h3::engine_paused = true;
  h3::DefaultTimer(10, nullptr);
  h3::DefaultTimer(10, nullptr);
  Counters c = Read();
  EXPECT_EQ(c.sys, 2);
  EXPECT_EQ(c.hc, 0);
  EXPECT_EQ(c.hook, 0);
}

TEST_F(TimerTest, HoldingBackQuoteRunsEightTimesAsFastButNotWhilePaused) {
  // SDL hands out its own key array, so writing to it acts as a held key. The entry must be
  // cleared again, or later ticks in this process would still run fast.
  Uint8* keystate = SDL_GetKeyState(nullptr);
  keystate[SDLK_BACKQUOTE] = 1;
  h3::DefaultTimer(10, nullptr);
  Counters c = Read();
  EXPECT_EQ(c.sys, 8);
  EXPECT_EQ(c.hc, 8);
  EXPECT_EQ(c.hook, 8);
  h3::engine_paused = true;
  // Pausing wins over the held key: system time goes from 8 to 9, not to 16, and the other two
  // stand still.
  h3::DefaultTimer(10, nullptr);
  keystate[SDLK_BACKQUOTE] = 0;
  c = Read();
  EXPECT_EQ(c.sys, 9);
  EXPECT_EQ(c.hc, 8);
}

TEST_F(TimerTest, FixedTicksAdvancePerFrameAndPerSleep) {
  h3::timer_fixed_ticks = 3;
  h3::timer_AdvanceFrame();
  EXPECT_EQ(h3::systemtime, 3);
  EXPECT_EQ(h3::hctimer, 3);
  int saved_rate = h3::gamerate;
  h3::gamerate = 100;
  // 250 x 100 / 1000 is 25 ticks, added to the 3 of the frame: 28.
  h3::Sleep(250);  // 250 ms at 100 ticks per second
  EXPECT_EQ(h3::systemtime, 28);
  EXPECT_EQ(h3::hooktimer, 28);
  h3::engine_paused = true;
  // While paused, a frame's 3 ticks reach only systemtime, which goes from 28 to 31.
  h3::timer_AdvanceFrame();
  EXPECT_EQ(h3::systemtime, 31);
  EXPECT_EQ(h3::hctimer, 28);
  h3::gamerate = saved_rate;
}

TEST_F(TimerTest, WithoutFixedTicksAFrameAdvancesNothing) {
  h3::timer_AdvanceFrame();
  EXPECT_EQ(h3::systemtime, 0);
}

TEST(Clock, FieldsAreInRange) {
  EXPECT_GE(h3::getYear(), 2024);
  EXPECT_GE(h3::getMonth(), 0);
  EXPECT_LE(h3::getMonth(), 11);
  // The range is that of a day of the year counted from 0, not of a day of the month; 365 occurs
  // in leap years. Months count from 0 too.
  EXPECT_GE(h3::getDay(), 0);
  EXPECT_LE(h3::getDay(), 365);
  EXPECT_GE(h3::getDayOfWeek(), 0);
  EXPECT_LE(h3::getDayOfWeek(), 6);
  EXPECT_LE(h3::getHour(), 23);
  EXPECT_LE(h3::getMinute(), 59);
  // 60 leaves room for a leap second.
  EXPECT_LE(h3::getSecond(), 60);
}
