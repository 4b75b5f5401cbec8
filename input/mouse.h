// The mouse: pointer position in game pixels, three buttons and the wheel.
#pragma once

#include <SDL.h>

namespace h3 {

extern int mouse_x, mouse_y;
extern int mouse_l, mouse_m, mouse_r;
extern float mwheel;  // +120 per wheel-up event, -120 per wheel-down event

void mouse_Init();
// Reads the pointer position and scales it from window to game pixels.
void mouse_Update();
// Moves the pointer to game pixel (x, y), then reads it back.
void mouse_set(int x, int y);
void handleMouseButton(const SDL_MouseButtonEvent& event);

}  // namespace h3
