// Keyboard: SDL key events to PC scan codes, the key array scripts read and write, the
// character of the last key pressed, and the script functions hooked to keys.
#pragma once

#include "core/timer.h"  // isSDLKeyPressed

#include <SDL.h>

#include "core/string.h"

namespace h3 {

// The scan codes the engine itself looks at (set 1 make codes; scripts have all of them
// as SCAN_ constants).
enum ScanCode {
  SCAN_ESC = 1,
  SCAN_ENTER = 28,
  SCAN_LSHIFT = 42,
  SCAN_RSHIFT = 54,
  SCAN_ALT = 56,
  SCAN_SPACE = 57,
  SCAN_UP = 72,
  SCAN_LEFT = 75,
  SCAN_RIGHT = 77,
  SCAN_DOWN = 80,
};

extern unsigned char keys[256];       // 128 while down, 0 while up (script key[n])
extern unsigned char lastpressed;     // scan code of the last key that went down
extern unsigned char lastkey;         // its character, shifted or not
extern string bindarray[128];         // script function hooked to each scan code
extern unsigned char key_ascii_tbl[128];
extern unsigned char key_shift_tbl[128];

void InitKeyboard();
// Drains the SDL event queue, which delivers key events to ParseKey.
void UpdateKeyboard();
void ShutdownKeyboard();
// 0 for every key the translation does not know.
int SdlKeyToScan(SDLKey key);
// A key (its scan code) going down or up: the key array, the last key and the hooks.
void ParseKey(int scan, bool down);

// Whether SDL's own keyboard state reports the key symbol as down (false beyond its array).

// Runs the script function of that name for a key or button hook; an empty name or one no
// script defines runs nothing. Tests may replace it to watch the hooks.
extern void (*input_RunHook)(const char* name);

}  // namespace h3
