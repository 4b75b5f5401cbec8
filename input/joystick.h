// Joystick 0 as the GP2X presents it: buttons 0-7 are the stick's eight directions,
// buttons 8 and up the other buttons; 8, 9 and 10 together quit.
#pragma once

namespace h3 {

struct stick {
  int active;
  int analogx, analogy;  // no analog stick is read: always 0
  unsigned char up, down, left, right;
  int button[32];  // 1 while joystick button n is down, for n = 8 .. 16
};

// The one joystick record; every value of the script variable joystick reads it.
extern stick sticks;
extern int cur_stick;

// Buttons SDL numbers on joystick 0 that joy_Update looks at.
const int kJoyButtons = 17;

void joy_Init();
void joy_Close();
// Reads joystick 0 into sticks (does nothing unless initialised; while input is recorded or
// replayed, takes the buttons the recording has).
void joy_Update();
// Joystick 0's buttons as they are now (all up without a joystick).
void joy_ReadButtons(bool pressed[kJoyButtons]);
// The rules of joy_Update applied to the given button states (pressed[n] for n < 17).
void joy_Apply(const bool pressed[kJoyButtons]);

}  // namespace h3
