// Joystick 0: the stick's eight direction buttons to four directions, buttons 8-16 to the
// button array, and the kill combination of buttons 8, 9 and 10.
#include "input/joystick.h"

#include <SDL.h>

#include "core/log.h"
#include "input/replay.h"

namespace h3 {

stick sticks;
int cur_stick;

static SDL_Joystick* joystick = nullptr;
static bool joy_initd = false;

void joy_Init() {
  SDL_JoystickEventState(SDL_ENABLE);
  // A console without joystick 0 simply never reports anything.
  joystick = SDL_JoystickOpen(0);
  sticks = stick{};
  sticks.active = 1;
  joy_initd = true;
}

void joy_Close() {
  joy_initd = false;
  if (joystick) SDL_JoystickClose(joystick);
  joystick = nullptr;
  SDL_JoystickEventState(SDL_IGNORE);
}

void joy_ReadButtons(bool pressed[kJoyButtons]) {
  int count = joystick ? SDL_JoystickNumButtons(joystick) : 0;
  for (int n = 0; n < kJoyButtons; n++) pressed[n] = n < count && SDL_JoystickGetButton(joystick, n) != 0;
}

void joy_Update() {
  if (!joy_initd) return;
  bool pressed[kJoyButtons] = {};
  if (replay_Active())
    replay_JoyButtons(pressed);
  else
    joy_ReadButtons(pressed);
  joy_Apply(pressed);
}

void joy_Apply(const bool pressed[kJoyButtons]) {
  sticks.up = pressed[0];
  sticks.left = pressed[2];
  sticks.right = pressed[6];
  sticks.down = pressed[4];

  // Only the first diagonal found down counts, in this order.
  static const struct {
    int button;
    bool up, down, left, right;
  } kDiagonals[] = {
      {7, true, false, false, true},
      {1, true, false, true, false},
      {3, false, true, true, false},
      {5, false, true, false, true},
  };
  for (const auto& d : kDiagonals) {
    if (!pressed[d.button]) continue;
    sticks.up |= d.up;
    sticks.down |= d.down;
    sticks.left |= d.left;
    sticks.right |= d.right;
    break;
  }

  for (int n = 8; n < kJoyButtons; n++) sticks.button[n] = pressed[n];
  if (sticks.button[8] && sticks.button[9] && sticks.button[10]) err("Kill key quit.");
}

}  // namespace h3
