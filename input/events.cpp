// The SDL event pump that every control update and key read goes through.
#include "input/events.h"

#include <SDL.h>

#include "core/log.h"
#include "graphics/video.h"
#include "input/keyboard.h"
#include "input/mouse.h"

namespace h3 {

void HandleMessages() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    switch (event.type) {
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        ParseKeyEvent(event.key);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        handleMouseButton(event.button);
        break;
      case SDL_QUIT:
        err("");
      case SDL_VIDEORESIZE:
        if (vid_window) handleResize(event.resize);
        break;
      default:
        break;
    }
  }
}

}  // namespace h3
