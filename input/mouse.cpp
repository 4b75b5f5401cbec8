// The mouse: SDL's pointer in window pixels scaled to game pixels, button events and the
// wheel (SDL 1.2 reports a wheel notch as buttons 4 and 5).
#include "input/mouse.h"

#include "graphics/image.h"
#include "graphics/video.h"

namespace h3 {

int mouse_x, mouse_y;
int mouse_l, mouse_m, mouse_r;
float mwheel;

void mouse_Init() {
  mwheel = 0;
  mouse_m = mouse_r = mouse_l = 0;
}

// Window pixels per game pixel along each axis; 1 before a window and a mode exist.
static void window_scale(float& sx, float& sy) {
  sx = sy = 1.0f;
  if (!gameWindow || vid_xres <= 0 || vid_yres <= 0) return;
  if (gameWindow->getWidth() > 0) sx = (float)gameWindow->getWidth() / (float)vid_xres;
  if (gameWindow->getHeight() > 0) sy = (float)gameWindow->getHeight() / (float)vid_yres;
}

void mouse_Update() {
  int rx = 0, ry = 0;
  SDL_GetMouseState(&rx, &ry);
  float sx, sy;
  window_scale(sx, sy);
  mouse_x = (int)((float)rx / sx);
  mouse_y = (int)((float)ry / sy);
}

void mouse_set(int x, int y) {
  int w = gameWindow && gameWindow->getWidth() > 0 ? gameWindow->getWidth() : vid_xres;
  int h = gameWindow && gameWindow->getHeight() > 0 ? gameWindow->getHeight() : vid_yres;
  // SDL takes 16-bit window coordinates: a position off the window is pinned to its range.
  auto to_window = [](int v, int res, int size) {
    float p = res > 0 ? (float)v / (float)res * (float)size : (float)v;
    return (Uint16)(p < 0 ? 0 : p > 65535 ? 65535 : (int)p);
  };
  SDL_WarpMouse(to_window(x, vid_xres, w), to_window(y, vid_yres, h));
  mouse_Update();
}

void handleMouseButton(const SDL_MouseButtonEvent& event) {
  int state = event.type == SDL_MOUSEBUTTONDOWN ? 1 : 0;
  switch (event.button) {
    case SDL_BUTTON_LEFT: mouse_l = state; break;
    case SDL_BUTTON_MIDDLE: mouse_m = state; break;
    case SDL_BUTTON_RIGHT: mouse_r = state; break;
    // A notch arrives as a down and an up event, and both count.
    case SDL_BUTTON_WHEELUP: mwheel += 120.0f; break;
    case SDL_BUTTON_WHEELDOWN: mwheel -= 120.0f; break;
    default: break;
  }
}

}  // namespace h3
