// The eight abstract controls games read (four directions, four buttons), computed from
// the keyboard and the joystick, with unpressing, bindings and button hooks.
#pragma once

#include "core/string.h"

namespace h3 {

// Held (1) or not (0) after the last update (script up, down, left, right, b1 .. b4).
extern unsigned char up, down, left, right, b1, b2, b3, b4;
// While set the control reads as not held; cleared once it is really released.
extern unsigned char kill_up, kill_down, kill_left, kill_right, kill_b1, kill_b2, kill_b3, kill_b4;
// Scan code and joystick button that press each button.
extern unsigned char k_b1, k_b2, k_b3, k_b4;
extern unsigned char j_b1, j_b2, j_b3, j_b4;
// Script function run when b1 .. b4 goes down.
extern string bindbutton[4];

// One control update: drains the events, reads joystick and mouse, recomputes the
// controls, honours the kill flags and runs the hooks of newly pressed buttons.
void UpdateControls();

// The script functions of the controls. Unpress: 0 the four buttons, 1-4 one button,
// 5 up, 6 down, 7 left, 8 right.
void Unpress(int control);
void SetButtonKey(int button, int scancode);
void SetButtonJB(int button, int joybutton);
void HookKey(int scancode, const char* name);
void HookButton(int button, const char* name);

}  // namespace h3
