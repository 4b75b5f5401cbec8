// Input test helpers: event injection and state reset.
#include "input_support.h"

#include "core/log.h"
#include "input/controls.h"
#include "input/joystick.h"
#include "input/keyboard.h"
#include "input/mouse.h"

namespace h3test {

// Feeds synthetic input to the tests and resets the input globals before each one. PushKey and
// PushMouseButton only queue events for a later update, Tap also delivers them, and HoldJoyButtons
// skips the queue and applies the joystick state directly. Hooks reach this list through
// input_RunHook, which SetUp points at record_hook.
std::vector<std::string> hooks_run;

static void record_hook(const char* name) {
  // An empty name means no hook is set, so it leaves no entry.
  if (name[0]) hooks_run.push_back(name);
}

void InputTest::SetUpTestSuite() {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) {
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
  }
}

void InputTest::SetUp() {
  using namespace h3;
  SDL_Event e;
  // Drops events an earlier test left queued, since TearDown cleans nothing up.
  while (SDL_PollEvent(&e)) {
  }
  InitKeyboard();
  lastpressed = lastkey = 0;
  for (string& s : bindarray) s = "";
  for (string& s : bindbutton) s = "";
  up = down = left = right = b1 = b2 = b3 = b4 = 0;
  kill_up = kill_down = kill_left = kill_right = kill_b1 = kill_b2 = kill_b3 = kill_b4 = 0;
  SetButtonKey(1, SCAN_ENTER);
  SetButtonKey(2, SCAN_ALT);
  SetButtonKey(3, SCAN_ESC);
  SetButtonKey(4, SCAN_SPACE);
  // Buttons 1 to 4 get joystick buttons 0 to 3, which are directions, so the stick presses no
  // button until a test rebinds one.
  for (int n = 1; n <= 4; n++) SetButtonJB(n, n - 1);
  HoldJoyButtons({});
  mouse_Init();
  hooks_run.clear();
  input_RunHook = record_hook;
}

void InputTest::TearDown() {}

void PushKey(SDLKey key, bool down) {
  SDL_Event e = {};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.type = e.type;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.sym = key;
  ASSERT_EQ(SDL_PushEvent(&e), 0);
}

void PushMouseButton(int button, bool down) {
  SDL_Event e = {};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.type = e.type;
  e.button.button = (Uint8)button;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  ASSERT_EQ(SDL_PushEvent(&e), 0);
}

void Tap(SDLKey key) {
  PushKey(key, true);
  PushKey(key, false);
  h3::UpdateKeyboard();
}

void HoldJoyButtons(std::initializer_list<int> buttons) {
  bool pressed[h3::kJoyButtons] = {};
  // Each number is used as an index unchecked and must lie from 0 to kJoyButtons - 1.
  for (int b : buttons) pressed[b] = true;
  h3::joy_Apply(pressed);
}

}  // namespace h3test
