// seeds: tests/fuzz/seeds/xhc
// Loads arbitrary bytes as system.xhc and runs syshc_global_initializers and autoexec,
// bounded in statements; damaged files and faulty code must end in errors, never crash.
#include <SDL.h>

#include <vector>

#include "core/timer.h"
#include "engine/globals.h"
#include "engine/page.h"
#include "files/handles.h"
#include "fuzz/fuzz_support.h"
#include "game/startup.h"
#include "graphics/image.h"
#include "graphics/video.h"
#include "runtime/HCCore.h"
#include "runtime/dict.h"
#include "runtime/scriptmem.h"

using namespace h3;

// The screen exists whenever scripts run in the program: set the video mode the way
// start-up does, once, headless.
static void InitScreen() {
  static bool done = false;
  if (done) return;
  done = true;
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  if (SDL_Init(SDL_INIT_VIDEO) < 0) abort();
  sdl_video_init();
  DesktopBPP = getCurrentBpp();
  Handle::init();
  InitVideo();
  // Every input ends in err, which would close the video layer: keep the screen instead.
  vid_Close = nullptr;
}

// What one input's scripts made and did not free: the dictionaries and images under their
// handles (not the reserved ones, nor the screen).
static void FreeScriptObjects() {
  for (int h = 1; h < Handle::getHandleCount(Handle::kDict); h++) {
    delete static_cast<dict*>(Handle::getPointer(Handle::kDict, h));
    FreeDictHandle(h);
  }
  for (int h = 2; h < Handle::getHandleCount(Handle::kImage); h++) {
    image* img = static_cast<image*>(Handle::getPointer(Handle::kImage, h));
    if (!img || img == screen) continue;
    delete img;
    FreeImageHandle(h);
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  h3fuzz::Init();
  InitScreen();
  // Code that shows frames until a key is pressed (a breakpoint) ends after a few.
  frames_shown = 0;
  max_frames = 50;
  // Deterministic time: Sleep and page shows advance the clock instead of waiting.
  timer_fixed_ticks = 1;
  std::vector<uint8_t> bytes(data, data + size);
  {
    HCCore core(HCCore::Empty{});
    hc = &core;
    try {
      core.LoadSystemBytes(bytes, "system.xhc");
      core.SetStepLimit(20000);
      core.ExecAutoexec();
    } catch (const FatalError&) {
    }
    hc = nullptr;
  }
  die = false;
  inhc = 0;
  mapname[0] = 0;
  script_memory.Reset();
  FreeScriptObjects();
  return 0;
}
