// The tick callback does a constant tiny amount of work on SDL's timer thread; the
// counters are atomics, so no lock is ever taken.
#include "core/timer.h"

#include <SDL.h>
#include <cstdlib>

#include "core/log.h"

namespace h3 {

xTimer* systimer = nullptr;
int timer_fixed_ticks = 0;
std::atomic<Clock> timer_clock{Clock::kTimer};
void (*timer_SleepHook)(int ms) = nullptr;

// Real ticks counted while the clock is held, until a page flip or Sleep takes them.
static std::atomic<int> real_ticks{0};

static Uint32 sdl_timer_thunk(Uint32 interval, void* param) {
  auto* callback = reinterpret_cast<xTimer::Callback>(param);
  return callback(interval, nullptr);
}

xTimer::xTimer(int rate, Callback callback) : rate_(rate), id_(nullptr) {
  SDL_TimerID id = SDL_AddTimer(1000 / rate, sdl_timer_thunk, reinterpret_cast<void*>(callback));
  if (!id) err("SDL_AddTimer failed");
  id_ = id;
}

xTimer::~xTimer() {
  if (id_) SDL_RemoveTimer(static_cast<SDL_TimerID>(id_));
}

bool isSDLKeyPressed(int sdlkey) {
  int count = 0;
  Uint8* keystate = SDL_GetKeyState(&count);
  if (!keystate || sdlkey < 0 || sdlkey >= count) return false;
  return keystate[sdlkey] != 0;
}

unsigned DefaultTimer(unsigned period, void*) {
  systemtime++;
  if (engine_paused) return period;
  hctimer++;
  hooktimer++;
  // The back-quote key runs the game eight times as fast while it is held.
  if (isSDLKeyPressed(96)) {
    systemtime += 7;
    hctimer += 7;
    hooktimer += 7;
  }
  return period;
}

static void advance_ticks(int n) {
  for (int i = 0; i < n; i++) DefaultTimer(0, nullptr);
}

// The platform timer's callback: it moves the counters itself, or only counts the ticks
// while a recording holds the clock.
static unsigned PlatformTick(unsigned period, void* context) {
  if (timer_clock == Clock::kHandOver) {
    real_ticks += isSDLKeyPressed(96) ? 8 : 1;
    return period;
  }
  return DefaultTimer(period, context);
}

static int timer_rate = 0;  // 0 until timer_Init

static void start_platform_timer() {
  if (timer_rate > 0 && !systimer && !timer_fixed_ticks && timer_clock != Clock::kDriven)
    systimer = new xTimer(timer_rate, PlatformTick);
}

void timer_Init(int rate) {
  const char* fixed = getenv("HALDA3_FIXED_TICKS");
  int n = fixed ? atoi(fixed) : 0;
  if (n >= 1) timer_fixed_ticks = n;  // deterministic time: no platform timer at all
  timer_rate = rate;
  start_platform_timer();
}

void timer_SetClock(Clock clock) {
  timer_clock = clock;
  start_platform_timer();
}

int timer_TakeTicks(int ms) {
  if (!timer_fixed_ticks) return real_ticks.exchange(0);
  int fast = isSDLKeyPressed(96) ? 8 : 1;
  if (ms < 0) return timer_fixed_ticks * fast;
  return (int)((long long)ms * gamerate / 1000) * fast;
}

void timer_Advance(int ticks) {
  if (ticks <= 0) return;
  systemtime += ticks;
  if (engine_paused) return;
  hctimer += ticks;
  hooktimer += ticks;
}

void timer_AdvanceFrame() {
  if (timer_fixed_ticks) advance_ticks(timer_fixed_ticks);
}

void Sleep(int ms) {
  if (timer_SleepHook) {
    timer_SleepHook(ms);
    return;
  }
  if (timer_fixed_ticks) {
    if (ms > 0) advance_ticks((int)((long long)ms * gamerate / 1000));
    return;
  }
  SDL_Delay(ms < 0 ? 0 : ms);
}

}  // namespace h3
