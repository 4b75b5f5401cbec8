// The SDL event pump that every control update and key read goes through.
#include "input/events.h"

#include <SDL.h>

#include "core/log.h"
#include "graphics/screenshot.h"
#include "graphics/video.h"
#include "input/keyboard.h"
#include "input/mouse.h"
#include "input/replay.h"

namespace h3 {

void (*input_ReloadKey)() = nullptr;
bool input_desktop_keys = false;

// The keys the program itself acts on. Only their presses are taken: a release reaches
// the key array as usual, where it leaves an up key up.
static bool DesktopKey(const SDL_KeyboardEvent& key) {
  if (!input_desktop_keys || key.type != SDL_KEYDOWN) return false;
  SDLKey sym = key.keysym.sym;
  if ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && (key.keysym.mod & KMOD_ALT)) {
    vid_ToggleFullScreen();
    return true;
  }
  if (sym == SDLK_F12) {
    screenshot_TakeNumbered();
    return true;
  }
  if (sym == SDLK_F5 && input_ReloadKey) {
    input_Event({InputEvent::kReload});
    return true;
  }
  return false;
}

// Every event that reaches the scripts goes through input_Event, which records it or, while
// a replay feeds the input, drops it.
void HandleMessages() {
  bool routed = replay_Active();
  if (routed) replay_BeginRead();
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    switch (event.type) {
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        if (!DesktopKey(event.key))
          input_Event({event.type == SDL_KEYDOWN ? InputEvent::kKeyDown : InputEvent::kKeyUp, SdlKeyToScan(event.key.keysym.sym)});
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        input_Event({event.type == SDL_MOUSEBUTTONDOWN ? InputEvent::kMouseDown : InputEvent::kMouseUp, event.button.button});
        break;
      case SDL_QUIT:
        input_Event({InputEvent::kQuit});
        break;
      case SDL_VIDEORESIZE:
        if (vid_window) handleResize(event.resize);
        break;
      default:
        break;
    }
  }
  if (routed) replay_EndRead();
}

}  // namespace h3
