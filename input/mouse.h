// The mouse: pointer position in game pixels, three buttons and the wheel.
#pragma once

#include <SDL.h>

namespace h3 {

extern int mouse_x, mouse_y;
extern int mouse_l, mouse_m, mouse_r;
extern float mwheel;  // +120 per wheel-up event, -120 per wheel-down event

void mouse_Init();
// Reads the pointer position and scales it from window to game pixels (while input is
// recorded or replayed, takes the position the recording has).
void mouse_Update();
// The pointer's position now, in game pixels.
void mouse_ReadPointer(int& x, int& y);
// Moves the pointer to game pixel (x, y), then reads it back.
void mouse_set(int x, int y);
// A mouse button (SDL's numbering: 1-3, and 4 and 5 for a wheel notch) going down or up.
void mouse_Button(int button, bool down);

}  // namespace h3
