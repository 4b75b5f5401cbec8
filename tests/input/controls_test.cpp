// The eight controls: sources, unpressing, button hooks, the joystick and the mouse buttons.
#include "input/controls.h"

#include "core/log.h"
#include "input/joystick.h"
#include "input/keyboard.h"
#include "input/mouse.h"
#include "input_support.h"
#include "support/fixtures.h"

namespace {

using namespace h3;
using namespace h3test;

// Checks how keys, the joystick and mouse events combine into the control globals. A test sets up
// a source, through the key array, SDL's queue or HoldJoyButtons, then calls UpdateControls, which
// delivers queued events and recomputes the controls. The InputTest fixture supplies default
// bindings and cleared state, so a test rebinds only what it needs. Calls that end the program run
// inside FatalMessage, which hands back the message.
class Controls : public InputTest {};

TEST_F(Controls, EachControlFollowsItsKey) {
  struct Case {
    int scan;
    unsigned char* control;
  } cases[] = {
      {SCAN_UP, &up},      {SCAN_DOWN, &down}, {SCAN_LEFT, &left}, {SCAN_RIGHT, &right},
      {SCAN_ENTER, &b1},   {SCAN_ALT, &b2},    {SCAN_ESC, &b3},    {SCAN_SPACE, &b4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scan);
    // 128 is the value a key-down event stores, so writing it here acts as a held key without
    // using the event queue.
    keys[c.scan] = 128;
    UpdateControls();
    EXPECT_EQ(*c.control, 1);
    keys[c.scan] = 0;
    UpdateControls();
    EXPECT_EQ(*c.control, 0);
  }
  // Scan code 30 is the A key, which no default binding uses.
  SetButtonKey(1, 30);
  keys[30] = 128;
  UpdateControls();
  EXPECT_EQ(b1, 1) << "a rebound key presses the button";
}

TEST_F(Controls, AnUnpressedButtonStaysOffUntilReleasedAndPressedAgain) {
  PushKey(SDLK_RETURN, true);
  UpdateControls();
  ASSERT_EQ(b1, 1);
  Unpress(1);
  EXPECT_EQ(b1, 0);
  for (int i = 0; i < 3; i++) {
    UpdateControls();
    EXPECT_EQ(b1, 0) << "still held, still consumed";
  }
  PushKey(SDLK_RETURN, false);
  // This update runs while the key is up, so the release is seen before the new press is queued.
  UpdateControls();
  PushKey(SDLK_RETURN, true);
  UpdateControls();
  EXPECT_EQ(b1, 1);
}

TEST_F(Controls, UnpressZeroTakesTheButtonsButNotTheDirections) {
  keys[SCAN_ENTER] = keys[SCAN_SPACE] = keys[SCAN_UP] = keys[SCAN_LEFT] = 128;
  UpdateControls();
  Unpress(0);
  UpdateControls();
  EXPECT_EQ(b1 + b4, 0);
  // Up and left are still held and untouched by Unpress(0), so they add up to 2.
  EXPECT_EQ(up + left, 2);
  // Numbers 5 and 7 take up and left, which brings the sum from 2 to 0 with both keys still down.
  Unpress(5);
  Unpress(7);
  UpdateControls();
  EXPECT_EQ(up + left, 0);
  Unpress(9);
  Unpress(-1);  // nothing
}

TEST_F(Controls, UnpressingAControlThatIsNotHeldLeavesItFree) {
  Unpress(2);
  // Had the kill flag been set for a control that was off, the press that follows would be
  // swallowed.
  EXPECT_EQ(kill_b2, 0);
  keys[SCAN_ALT] = 128;
  UpdateControls();
  EXPECT_EQ(b2, 1);
}

TEST_F(Controls, KeyboardAndStickBothHoldADirection) {
  keys[SCAN_UP] = 128;
  HoldJoyButtons({0});
  UpdateControls();
  EXPECT_EQ(up, 1);
  keys[SCAN_UP] = 0;
  UpdateControls();
  EXPECT_EQ(up, 1) << "the stick still holds it";
  // The stick lets go and the key goes down before one update, so up passes from one source to the
  // other without dropping.
  HoldJoyButtons({});
  keys[SCAN_UP] = 128;
  UpdateControls();
  EXPECT_EQ(up, 1) << "the key still holds it";
}

TEST_F(Controls, TheStickGivesEightDirectionsAndOneDiagonalAtATime) {
  struct Case {
    std::initializer_list<int> held;
    int up, down, left, right;
  } cases[] = {
      {{0}, 1, 0, 0, 0}, {{4}, 0, 1, 0, 0}, {{2}, 0, 0, 1, 0}, {{6}, 0, 0, 0, 1},
      {{7}, 1, 0, 0, 1}, {{1}, 1, 0, 1, 0}, {{3}, 0, 1, 1, 0}, {{5}, 0, 1, 0, 1},
      {{7, 1}, 1, 0, 0, 1},  // only the first diagonal in the order 7, 1, 3, 5 counts
      {{5, 3}, 0, 1, 1, 0},
      {{}, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    HoldJoyButtons(c.held);
    UpdateControls();
    // The four directions are joined as digits in the order up, down, left, right, so a failure
    // shows them all: button 7 alone gives "1001".
    std::string got = std::to_string(up) + std::to_string(down) + std::to_string(left) + std::to_string(right);
    std::string want = std::to_string(c.up) + std::to_string(c.down) + std::to_string(c.left) + std::to_string(c.right);
    EXPECT_EQ(got, want) << "buttons held: " << c.held.size() << " first " << (c.held.size() ? *c.held.begin() : -1);
    EXPECT_EQ(sticks.up, c.up);
  }
}

TEST_F(Controls, JoystickButtonsPressBoundButtonsOnlyFromEightUp) {
  // The fixture binds joystick button 3 to b4, so this tests that the binding has no effect, not
  // that it is absent.
  HoldJoyButtons({3});
  UpdateControls();
  EXPECT_EQ(b4, 0) << "button 3 is a direction and never reaches the button array";
  SetButtonJB(1, 12);
  HoldJoyButtons({12});
  UpdateControls();
  EXPECT_EQ(b1, 1);
  EXPECT_EQ(sticks.button[12], 1);
  SetButtonJB(1, 200);  // beyond the array: never down
  UpdateControls();
  EXPECT_EQ(b1, 0);
}

TEST_F(Controls, AButtonHookRunsOnceWhenItGoesDownFromAnySource) {
  HookButton(1, "onb1");
  HookButton(3, "onb3");
  SetButtonJB(1, 12);
  HoldJoyButtons({12});
  UpdateControls();
  // The button is still held on this second update, so the hook must not run again.
  UpdateControls();
  EXPECT_EQ(hooks_run, (std::vector<std::string>{"onb1"}));
  HoldJoyButtons({});
  // Without this update with nothing held, Enter would take over from the joystick and b1 would
  // never be seen going down again.
  UpdateControls();
  keys[SCAN_ENTER] = keys[SCAN_ESC] = 128;
  UpdateControls();
  EXPECT_EQ(hooks_run, (std::vector<std::string>{"onb1", "onb1", "onb3"})) << "in button order";
}

TEST_F(Controls, ButtonsEightNineAndTenTogetherQuit) {
  // The check happens as the joystick state is applied, so no UpdateControls is needed; two of the
  // three buttons do nothing.
  EXPECT_EQ(FatalMessage([] { HoldJoyButtons({8, 9}); }), "(no error)");
  EXPECT_EQ(FatalMessage([] { HoldJoyButtons({8, 9, 10}); }), "Kill key quit.");
}

TEST_F(Controls, MouseButtonsAndTheWheel) {
  PushMouseButton(SDL_BUTTON_LEFT, true);
  PushMouseButton(SDL_BUTTON_RIGHT, true);
  PushMouseButton(SDL_BUTTON_MIDDLE, true);
  PushMouseButton(SDL_BUTTON_MIDDLE, false);
  PushMouseButton(SDL_BUTTON_WHEELUP, true);  // one notch: a down and an up event
  PushMouseButton(SDL_BUTTON_WHEELUP, false);
  PushMouseButton(SDL_BUTTON_WHEELDOWN, true);
  PushMouseButton(7, true);
  UpdateControls();
  EXPECT_EQ(mouse_l, 1);
  EXPECT_EQ(mouse_r, 1);
  // Both middle button events arrive in one update, and the later one, the release, decides the
  // state.
  EXPECT_EQ(mouse_m, 0);
  // The total fits 120 for every wheel event, releases included: 240 for the up notch less 120 for
  // the single down event.
  EXPECT_EQ(mwheel, 120.0f);
}

// Closing the window is the normal end: err with an empty message, so nothing is logged.
TEST_F(Controls, AQuitEventEndsTheProgramNormallyFromTheEventPump) {
  ScratchDir dir;
  log_Init(true);
  SDL_Event quit = {};
  quit.type = SDL_QUIT;
  ASSERT_EQ(SDL_PushEvent(&quit), 0);
  // The queued event has no effect until UpdateControls delivers it. An empty message differs from
  // "(no error)", which is what comes back when nothing ended the program.
  EXPECT_EQ(FatalMessage([] { UpdateControls(); }), "");
  EXPECT_FALSE(FileExists("h3.txt"));
}

}  // namespace
