// Keyboard state as SDL reports it, and the engine's scan-code layer over it.
#include "input/keyboard.h"

#include <SDL.h>

namespace h3 {

bool isSDLKeyPressed(int sdlkey) {
  int count = 0;
  Uint8* keys = SDL_GetKeyState(&count);
  if (!keys || sdlkey < 0 || sdlkey >= count) return false;
  return keys[sdlkey] != 0;
}

}  // namespace h3
