// The controls update: raw states from the arrow keys, the button keys, the stick and the
// joystick buttons; then unpressing and the hooks of buttons that just went down.
#include "input/controls.h"

#include "input/events.h"
#include "input/joystick.h"
#include "input/keyboard.h"
#include "input/mouse.h"

namespace h3 {

// Turns key and joystick state into eight held flags, one for each direction and button.
// UpdateControls pumps events, rebuilds the flags from raw state, applies the kill flags and then
// runs the hooks of buttons that went from up to down. Unpress sets a kill flag, which hides a
// control until an update finds it physically released. The tables of pointers below let loops and
// the setters reach the separate variables by number.
unsigned char up, down, left, right, b1, b2, b3, b4;
unsigned char kill_up, kill_down, kill_left, kill_right, kill_b1, kill_b2, kill_b3, kill_b4;
unsigned char k_b1 = SCAN_ENTER, k_b2 = SCAN_ALT, k_b3 = SCAN_ESC, k_b4 = SCAN_SPACE;
unsigned char j_b1 = 0, j_b2 = 1, j_b3 = 2, j_b4 = 3;
string bindbutton[4];

namespace {

struct Control {
  unsigned char* held;
  unsigned char* kill;
};

// In the numbering of Unpress: 1-4 the buttons, 5-8 up, down, left, right.
const Control kControls[8] = {
    {&b1, &kill_b1}, {&b2, &kill_b2}, {&b3, &kill_b3},     {&b4, &kill_b4},
    {&up, &kill_up}, {&down, &kill_down}, {&left, &kill_left}, {&right, &kill_right},
};

unsigned char* const kButtonKeys[4] = {&k_b1, &k_b2, &k_b3, &k_b4};
unsigned char* const kButtonJoy[4] = {&j_b1, &j_b2, &j_b3, &j_b4};

bool joy_button_down(int n) { return n < 32 && sticks.button[n]; }

void unpress(const Control& c) {
  if (!*c.held) return;
  *c.kill = 1;
  *c.held = 0;
}

}  // namespace

void UpdateControls() {
  HandleMessages();
  joy_Update();
  mouse_Update();
  UpdateKeyboard();

  unsigned char before[4] = {b1, b2, b3, b4};
  up = keys[SCAN_UP] || sticks.up;
  left = keys[SCAN_LEFT] || sticks.left;
  down = keys[SCAN_DOWN] || sticks.down;
  right = keys[SCAN_RIGHT] || sticks.right;
  for (int n = 0; n < 4; n++)
    *kControls[n].held = keys[*kButtonKeys[n]] || joy_button_down(*kButtonJoy[n]);

  // Raw state is tested here, before the next loop hides killed controls. In the opposite order a
  // hidden control would look released, lose its kill flag and read as held again at the next
  // update.
  for (const Control& c : kControls)
    if (!*c.held && *c.kill) *c.kill = 0;
  for (const Control& c : kControls)
    if (*c.held && *c.kill) *c.held = 0;

  // The flag is read again for each button, so a hook that unpresses a later button also stops
  // that button's hook.
  for (int n = 0; n < 4; n++)
    if (*kControls[n].held && !before[n]) input_RunHook(bindbutton[n].c_str());
}

void Unpress(int control) {
  if (control == 0) {
    for (int n = 0; n < 4; n++) unpress(kControls[n]);
  } else if (control >= 1 && control <= 8) {
    unpress(kControls[control - 1]);
  }
}

void SetButtonKey(int button, int scancode) {
  if (button >= 1 && button <= 4) *kButtonKeys[button - 1] = (unsigned char)scancode;
}

void SetButtonJB(int button, int joybutton) {
  if (button >= 1 && button <= 4) *kButtonJoy[button - 1] = (unsigned char)joybutton;
}

void HookKey(int scancode, const char* name) {
  if (scancode >= 0 && scancode < 128) bindarray[scancode] = name;
}

void HookButton(int button, const char* name) {
  if (button >= 1 && button <= 4) bindbutton[button - 1] = name;
}

}  // namespace h3
