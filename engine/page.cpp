// ShowPage: the one place a frame reaches the display, from the map engine's frame loop,
// from scripts that draw frames of their own, and from the compile picture.
#include "engine/page.h"

#include "core/log.h"
#include "core/timer.h"
#include "engine/globals.h"
#include "engine/sprites.h"
#include "graphics/video.h"

namespace h3 {

int max_frames = 0;
int frames_shown = 0;

void ShowPage() {
  HookTimer();
  RenderSprites();
  if (Flip) Flip();
  timer_AdvanceFrame();
  if (max_frames > 0 && ++frames_shown >= max_frames) err("");
}

}  // namespace h3
