// Keyboard: SDL keys to scan codes and characters, shift, opposite arrows, key hooks.
#include "input/keyboard.h"

#include "input/controls.h"
#include "input_support.h"

namespace {

using namespace h3;
using namespace h3test;

// Follows SDL key events through UpdateKeyboard into the key array, the last scan code and
// character, and the key hooks. Tests either queue events and deliver them together, where their
// order matters, or use Tap for a whole press. The fixture clears the array, hooks and recorded
// names beforehand, so counts start from zero.
class Keyboard : public InputTest {};

TEST_F(Keyboard, KeysTranslateToScanCodesAndCharacters) {
  struct Case {
    SDLKey key;
    int scan;
    int plain, shifted;
  } cases[] = {
      {SDLK_a, 30, 'a', 'A'},       {SDLK_q, 16, 'q', 'Q'},        {SDLK_p, 25, 'p', 'P'},
      {SDLK_l, 38, 'l', 'L'},       {SDLK_z, 44, 'z', 'Z'},        {SDLK_m, 50, 'm', 'M'},
      {SDLK_7, 8, '7', '&'},        {SDLK_KP7, 8, '7', '&'},       {SDLK_2, 3, '2', '@'},
      {SDLK_KP_MULTIPLY, 9, '8', '*'}, {SDLK_KP_EQUALS, 13, '=', '+'}, {SDLK_RETURN, 28, 0, 0},
      {SDLK_KP_ENTER, 28, 0, 0},    {SDLK_TAB, 15, 9, '~'},        {SDLK_QUOTEDBL, 40, '\'', '"'},
      {SDLK_KP_DIVIDE, 43, '\\', '|'}, {SDLK_SPACE, 57, ' ', ' '},  {SDLK_F5, 63, 8, 1},
      {SDLK_F12, 88, 3, 1},         {SDLK_INSERT, 82, 0, 1},       {SDLK_DELETE, 83, 127, 127},
      {SDLK_RSUPER, 56, 0, 0},      {SDLK_ESCAPE, 1, 0, 0},        {SDLK_BACKQUOTE, 0, 0, 0},
      {SDLK_PAUSE, 0, 0, 0},        {SDLK_F15, 0, 0, 0},           {SDLK_WORLD_5, 0, 0, 0},
  };
  // Several SDL keys may share a scan code: the main 7 and the keypad 7 both give 8, with '7'
  // plain and '&' shifted.
  for (const Case& c : cases) {
    SCOPED_TRACE(SDL_GetKeyName(c.key));
    EXPECT_EQ(SdlKeyToScan(c.key), c.scan);
    Tap(c.key);
    EXPECT_EQ(lastpressed, c.scan);
    EXPECT_EQ(lastkey, c.plain);
    keys[SCAN_RSHIFT] = 128;  // shift is read from the key array, which scripts write
    Tap(c.key);
    EXPECT_EQ(lastkey, c.shifted);
    // Shift is cleared again so that the next case starts with its plain character.
    keys[SCAN_RSHIFT] = 0;
  }
  // Scan codes no SDL key gives still have their characters.
  for (int scan : {55, 74, 78}) EXPECT_NE(key_ascii_tbl[scan], 0) << scan;
  EXPECT_EQ(key_shift_tbl[55], '*');
}

TEST_F(Keyboard, KeyDownSetsTheArrayAndKeyUpKeepsTheLastPress) {
  PushKey(SDLK_a, true);
  UpdateKeyboard();
  EXPECT_EQ(keys[30], 128);
  PushKey(SDLK_RETURN, true);
  PushKey(SDLK_a, false);
  // Return goes down before A comes up, and the release leaves lastpressed at 28. Return has no
  // character, so lastkey drops from 'a' to 0.
  UpdateKeyboard();
  EXPECT_EQ(keys[30], 0);
  EXPECT_EQ(keys[28], 128);
  EXPECT_EQ(lastpressed, 28);
  EXPECT_EQ(lastkey, 0);
}

TEST_F(Keyboard, UnknownKeysAllPressScanCodeZero) {
  HookKey(0, "onunknown");
  PushKey(SDLK_BACKQUOTE, true);
  UpdateKeyboard();
  EXPECT_EQ(keys[0], 128);
  EXPECT_EQ(lastpressed, 0);
  // Scan code 0 is still held from the first key, yet the hook runs again: it follows key-down
  // events, not a change in the array.
  PushKey(SDLK_PAUSE, true);
  UpdateKeyboard();
  EXPECT_EQ(hooks_run, (std::vector<std::string>{"onunknown", "onunknown"}));
}

TEST_F(Keyboard, TheArrowPressedLastWinsOverItsOpposite) {
  struct Case {
    SDLKey held, pressed;
    int held_scan, pressed_scan;
  } cases[] = {
      {SDLK_LEFT, SDLK_RIGHT, SCAN_LEFT, SCAN_RIGHT},
      {SDLK_RIGHT, SDLK_LEFT, SCAN_RIGHT, SCAN_LEFT},
      {SDLK_UP, SDLK_DOWN, SCAN_UP, SCAN_DOWN},
      {SDLK_DOWN, SDLK_UP, SCAN_DOWN, SCAN_UP},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(SDL_GetKeyName(c.pressed));
    // The held key of the previous case was never released, so the array has to be cleared here.
    InitKeyboard();
    PushKey(c.held, true);
    PushKey(c.pressed, true);
    UpdateKeyboard();
    // Both presses come in one update; the second clears its opposite, so with left then right
    // only right stays at 128.
    EXPECT_EQ(keys[c.held_scan], 0);
    EXPECT_EQ(keys[c.pressed_scan], 128);
    // Released, the last one leaves neither down although the first is still held.
    PushKey(c.pressed, false);
    UpdateKeyboard();
    EXPECT_EQ(keys[c.held_scan], 0);
    EXPECT_EQ(keys[c.pressed_scan], 0);
  }
}

TEST_F(Keyboard, AKeyHookRunsOncePerPress) {
  HookKey(SCAN_ENTER, "onenter");
  PushKey(SDLK_RETURN, true);
  UpdateKeyboard();
  // Nothing new is queued, so the held key must not run the hook a second time.
  UpdateKeyboard();
  EXPECT_EQ(hooks_run.size(), 1u);
  PushKey(SDLK_RETURN, false);
  // Keypad Enter has the same scan code as Return, 28, and so runs the same hook.
  PushKey(SDLK_KP_ENTER, true);
  UpdateKeyboard();
  EXPECT_EQ(hooks_run.size(), 2u);
  HookKey(SCAN_ENTER, "");
  Tap(SDLK_RETURN);
  EXPECT_EQ(hooks_run.size(), 2u) << "an empty name removes the hook";
}

TEST_F(Keyboard, OutOfRangeHooksAndBindingsAreIgnored) {
  // Scan codes 128 and -1 are out of range, while 0 is a valid one; buttons count from 1 to 4, so
  // 0 and 5 are refused.
  HookKey(128, "x");
  HookKey(-1, "x");
  HookButton(0, "x");
  HookButton(5, "x");
  SetButtonKey(5, 30);
  SetButtonJB(0, 9);
  for (const string& s : bindarray) EXPECT_EQ(s.length(), 0);
  for (const string& s : bindbutton) EXPECT_EQ(s.length(), 0);
  // Button 1 keeps the bindings from SetUp, so a refused number does not spill over onto a
  // neighbour.
  EXPECT_EQ(k_b1, SCAN_ENTER);
  EXPECT_EQ(j_b1, 0);
}

}  // namespace
