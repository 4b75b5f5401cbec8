// The tick callback does a constant tiny amount of work on SDL's timer thread; the
// counters are atomics, so no lock is ever taken.
#include "core/timer.h"

#include <SDL.h>
#include <cstdlib>

#include "core/log.h"

namespace h3 {

int gamerate = 100;

std::atomic<int> systemtime{0};
std::atomic<int> hctimer{0};
std::atomic<int> hooktimer{0};
std::atomic<bool> engine_paused{false};
xTimer* systimer = nullptr;
int timer_fixed_ticks = 0;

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

void timer_Init(int rate) {
  const char* fixed = getenv("HALDA3_FIXED_TICKS");
  int n = fixed ? atoi(fixed) : 0;
  if (n >= 1) {
    timer_fixed_ticks = n;  // deterministic time: no platform timer at all
    return;
  }
  systimer = new xTimer(rate, DefaultTimer);
}

void timer_AdvanceFrame() {
  if (timer_fixed_ticks) advance_ticks(timer_fixed_ticks);
}

void Sleep(int ms) {
  if (timer_fixed_ticks) {
    if (ms > 0) advance_ticks((int)((long long)ms * gamerate / 1000));
    return;
  }
  SDL_Delay(ms < 0 ? 0 : ms);
}

}  // namespace h3
