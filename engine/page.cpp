// ShowPage: the one place a frame reaches the display, from the map engine's frame loop,
// from scripts that draw frames of their own, and from the compile picture.
#include "engine/page.h"

#include <chrono>
#include <thread>

#include "core/log.h"
#include "core/timer.h"
#include "engine/globals.h"
#include "engine/sprites.h"
#include "graphics/screenshot.h"
#include "graphics/video.h"
#include "input/replay.h"

namespace h3 {

int max_frames = 0;
int frames_shown = 0;
int maxfps = 0;

int64_t page_Delay(int64_t now, int64_t& next, int fps) {
  int64_t period = (1000000 + (int64_t)fps - 1) / fps;  // rounded up: never more than fps a second
  if (next == 0 || now - next > period) next = now;
  int64_t wait = next > now ? next - now : 0;
  next += period;
  return wait;
}

// Sleeps (never spins) until the frame cap lets the next page be shown.
static void WaitForFrameCap() {
  if (maxfps <= 0 || timer_fixed_ticks > 0 || replay_Replaying()) return;
  static int64_t next = 0;
  using clock = std::chrono::steady_clock;
  auto now = [] {
    return (int64_t)std::chrono::duration_cast<std::chrono::microseconds>(clock::now().time_since_epoch()).count();
  };
  int64_t wait = page_Delay(now(), next, maxfps);
  if (wait > 0) std::this_thread::sleep_for(std::chrono::microseconds(wait));
}

void ShowPage() {
  HookTimer();
  RenderSprites();
  WaitForFrameCap();
  if (Flip) Flip();
  if (replay_Active())
    replay_PageShown();
  else
    timer_AdvanceFrame();
  screenshot_Page(++frames_shown);
  if (max_frames > 0 && frames_shown >= max_frames) err("");
}

}  // namespace h3
