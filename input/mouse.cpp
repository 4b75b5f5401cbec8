// The mouse: SDL's pointer in window pixels scaled to game pixels, button events and the
// wheel (SDL 1.2 reports a wheel notch as buttons 4 and 5).
#include "input/mouse.h"

#include <cstdint>

#include "graphics/image.h"
#include "graphics/video.h"
#include "input/replay.h"

namespace h3 {

int mouse_x, mouse_y;
int mouse_l, mouse_m, mouse_r;
float mwheel;

void mouse_Init() {
  mwheel = 0;
  mouse_m = mouse_r = mouse_l = 0;
}

// The pointer is read against the game's view on the display surface: the game may be
// scaled and have a border around it.
void mouse_ReadPointer(int& x, int& y) {
  int rx = 0, ry = 0;
  SDL_GetMouseState(&rx, &ry);
  vid_View v = vid_GameView();
  auto to_game = [](int p, int start, int size, int res) {
    if (size <= 0 || res <= 0) return p;
    int g = (int)((int64_t)(p - start) * res / size);
    return g < 0 ? 0 : g >= res ? res - 1 : g;  // over the border: the nearest edge
  };
  x = to_game(rx, v.x, v.w, vid_xres);
  y = to_game(ry, v.y, v.h, vid_yres);
}

void mouse_Update() {
  if (replay_Active())
    replay_MousePosition(mouse_x, mouse_y);
  else
    mouse_ReadPointer(mouse_x, mouse_y);
}

// SDL takes 16-bit window coordinates: a position off the window is pinned to its range.
static void warp(int x, int y) {
  vid_View v = vid_GameView();
  auto to_window = [](int g, int res, int start, int size) {
    int64_t p = start + (res > 0 ? (int64_t)g * size / res : g);
    return (Uint16)(p < 0 ? 0 : p > 65535 ? 65535 : p);
  };
  SDL_WarpMouse(to_window(x, vid_xres, v.x, v.w), to_window(y, vid_yres, v.y, v.h));
}

void mouse_set(int x, int y) {
  if (!replay_Active()) {
    warp(x, y);
    mouse_Update();
    return;
  }
  // What reading the pointer back gives, without asking it, so that a recording and its
  // replay agree. A recording still moves the real pointer, and records where it lands
  // when that differs.
  auto pin = [](int g, int res) { return res <= 0 ? g : g < 0 ? 0 : g >= res ? res - 1 : g; };
  mouse_x = pin(x, vid_xres);
  mouse_y = pin(y, vid_yres);
  replay_SetMousePosition(mouse_x, mouse_y);
  if (!replay_Replaying()) warp(x, y);
}

void mouse_Button(int button, bool down) {
  int state = down ? 1 : 0;
  switch (button) {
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
