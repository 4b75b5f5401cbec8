// Game time: three tick counters advanced at gamerate ticks per second by the platform
// timer thread (or, under HALDA3_FIXED_TICKS, by every page flip), plus the wall clock.
#pragma once

#include <atomic>
#include <cstdint>

namespace h3 {

extern std::atomic<int> systemtime;
extern std::atomic<int> hctimer;
extern std::atomic<int> hooktimer;
extern std::atomic<bool> engine_paused;

// Owns one platform periodic timer; the destructor removes it.
class xTimer {
 public:
  using Callback = unsigned (*)(unsigned period, void* context);
  xTimer(int rate, Callback callback);
  ~xTimer();
  int rate() const { return rate_; }

 private:
  int rate_;
  void* id_;
};

extern xTimer* systimer;

// Ticks per page flip when HALDA3_FIXED_TICKS is set, 0 for the real timer.
extern int timer_fixed_ticks;

// Who moves the tick counters. Input recording and replay (input/replay.*) hold the clock,
// so that a recording and its replay see the same clock: the counters then move only when
// page flips and Sleep hand ticks over through timer_Advance.
enum class Clock {
  kTimer,     // the platform timer, or every page flip under HALDA3_FIXED_TICKS
  kHandOver,  // recording: the ticks that passed, counted by the platform timer (or fixed)
  kDriven,    // replay: only the ticks of the recording; no platform timer runs
};
extern std::atomic<Clock> timer_clock;
// Switches the clock (before timer_Init, or when a replay ends) and starts the platform
// timer if the new clock needs one that is not running yet.
void timer_SetClock(Clock clock);
// The ticks that passed, to hand over while the clock is held: at a page flip (ms < 0) the
// real ticks counted since the last hand-over, or the fixed count; after Sleep(ms) under
// fixed ticks, ms x gamerate / 1000. The fast-forward key multiplies them by 8.
int timer_TakeTicks(int ms);
// Moves the counters by that many ticks, as that many DefaultTimer calls would without the
// fast-forward key (it is in the count already).
void timer_Advance(int ticks);
// While set, Sleep calls it instead of sleeping (recording and replay).
extern void (*timer_SleepHook)(int ms);

// The calendar of a recorded run: the wall-clock functions then read the start time plus
// the game clock (systemtime), shown in the zone utc_offset seconds east of UTC, so a
// replay sees the dates the recording saw wherever it runs.
void timer_SetCalendar(int64_t start, int utc_offset);
// The local zone's offset from UTC now, in seconds east.
int timer_LocalUtcOffset();

// Timer ticks per second (halda.cfg key gamerate).
extern int gamerate;

// Whether SDL reports the key (an SDL key code) held; the timer thread reads it for the
// fast-forward key, the input layer for key queries.
bool isSDLKeyPressed(int sdlkey);

void timer_Init(int rate);
unsigned DefaultTimer(unsigned period, void* context);
// Called by every page flip while the clock is not held: under fixed ticks, advances the
// counters as that many DefaultTimer calls would.
void timer_AdvanceFrame();
int timeGetTime();
void Sleep(int ms);
int getYear();
int getMonth();
int getDay();
int getDayOfWeek();
int getHour();
int getMinute();
int getSecond();

}  // namespace h3
