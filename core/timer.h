// Game time: three tick counters advanced at gamerate ticks per second by the platform
// timer thread (or, under HALDA3_FIXED_TICKS, by every page flip), plus the wall clock.
#pragma once

#include <atomic>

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

// Timer ticks per second (halda.cfg key gamerate).
extern int gamerate;

// Whether SDL reports the key (an SDL key code) held; the timer thread reads it for the
// fast-forward key, the input layer for key queries.
bool isSDLKeyPressed(int sdlkey);

void timer_Init(int rate);
unsigned DefaultTimer(unsigned period, void* context);
// Called by every page flip: under fixed ticks, advances the counters as that many
// DefaultTimer calls would.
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
