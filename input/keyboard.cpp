// Keyboard state as SDL reports it, and the engine's scan-code layer over it: translation,
// shift, the opposite-arrow rule and key hooks.
#include "input/keyboard.h"

#include "core/scripthost.h"
#include "input/events.h"

namespace h3 {

unsigned char keys[256];
unsigned char lastpressed;
unsigned char lastkey;
string bindarray[128];
unsigned char key_ascii_tbl[128];
unsigned char key_shift_tbl[128];

namespace {

// One row per scan code: its characters without and with shift, and the SDL keys that
// give it (at most six; the rest of the array stays SDLK_UNKNOWN).
struct KeyRow {
  unsigned char scan, plain, shifted;
  SDLKey sdl[6];
};

const KeyRow kKeyRows[] = {
    {1, 0, 0, {SDLK_ESCAPE}},
    {2, '1', '!', {SDLK_1, SDLK_EXCLAIM, SDLK_KP1}},
    {3, '2', '@', {SDLK_2, SDLK_AT, SDLK_KP2}},
    {4, '3', '#', {SDLK_3, SDLK_HASH, SDLK_KP3}},
    {5, '4', '$', {SDLK_4, SDLK_DOLLAR, SDLK_KP4}},
    {6, '5', '%', {SDLK_5, SDLK_KP5}},
    {7, '6', '^', {SDLK_6, SDLK_CARET, SDLK_KP6}},
    {8, '7', '&', {SDLK_7, SDLK_AMPERSAND, SDLK_KP7}},
    {9, '8', '*', {SDLK_8, SDLK_ASTERISK, SDLK_KP8, SDLK_KP_MULTIPLY}},
    {10, '9', '(', {SDLK_9, SDLK_LEFTPAREN, SDLK_KP9}},
    {11, '0', ')', {SDLK_0, SDLK_RIGHTPAREN, SDLK_KP0}},
    {12, '-', '_', {SDLK_MINUS, SDLK_UNDERSCORE, SDLK_KP_MINUS}},
    {13, '=', '+', {SDLK_EQUALS, SDLK_PLUS, SDLK_KP_PLUS, SDLK_KP_EQUALS}},
    {14, 0, 0, {SDLK_BACKSPACE}},
    {15, 9, '~', {SDLK_TAB}},
    {26, '[', '{', {SDLK_LEFTBRACKET}},
    {27, ']', '}', {SDLK_RIGHTBRACKET}},
    {28, 0, 0, {SDLK_RETURN, SDLK_KP_ENTER}},
    {29, 0, 0, {SDLK_LCTRL, SDLK_RCTRL}},
    {39, ';', ':', {SDLK_SEMICOLON, SDLK_COLON}},
    {40, '\'', '"', {SDLK_QUOTE, SDLK_QUOTEDBL}},
    {42, 0, 0, {SDLK_LSHIFT}},
    {43, '\\', '|', {SDLK_BACKSLASH, SDLK_KP_DIVIDE}},
    {51, ',', '<', {SDLK_COMMA, SDLK_LESS}},
    {52, '.', '>', {SDLK_PERIOD, SDLK_GREATER, SDLK_KP_PERIOD}},
    {53, '/', '?', {SDLK_SLASH, SDLK_QUESTION}},
    {54, 0, 0, {SDLK_RSHIFT}},
    {55, '*', '*', {}},
    {56, 0, 0, {SDLK_LALT, SDLK_RALT, SDLK_LMETA, SDLK_RMETA, SDLK_LSUPER, SDLK_RSUPER}},
    {57, ' ', ' ', {SDLK_SPACE}},
    {58, 0, 0, {SDLK_CAPSLOCK}},
    {59, 3, 1, {SDLK_F1}},
    {60, 3, 1, {SDLK_F2}},
    {61, 3, 1, {SDLK_F3}},
    {62, 3, 1, {SDLK_F4}},
    {63, 8, 1, {SDLK_F5}},
    {64, 3, 1, {SDLK_F6}},
    {65, 3, 1, {SDLK_F7}},
    {66, 3, 1, {SDLK_F8}},
    {67, 3, 1, {SDLK_F9}},
    {68, 3, 1, {SDLK_F10}},
    {69, 0, 0, {SDLK_NUMLOCK}},
    {70, 0, 0, {SDLK_SCROLLOCK}},
    {71, 0, 0, {SDLK_HOME}},
    {72, 0, 0, {SDLK_UP}},
    {73, 0, 0, {SDLK_PAGEUP}},
    {74, '-', '-', {}},
    {75, 0, 0, {SDLK_LEFT}},
    {77, 0, 0, {SDLK_RIGHT}},
    {78, '+', '+', {}},
    {79, 0, 0, {SDLK_END}},
    {80, 0, 0, {SDLK_DOWN}},
    {81, 0, 0, {SDLK_PAGEDOWN}},
    {82, 0, 1, {SDLK_INSERT}},
    {83, 127, 127, {SDLK_DELETE}},
    {87, 3, 1, {SDLK_F11}},
    {88, 3, 1, {SDLK_F12}},
};

// The three rows of letters run over consecutive scan codes from these.
const struct {
  unsigned char first_scan;
  const char* letters;
} kLetterRows[] = {{16, "qwertyuiop"}, {30, "asdfghjkl"}, {44, "zxcvbnm"}};

unsigned char sdl_to_scan[SDLK_LAST];

void map_key(SDLKey sdl, unsigned char scan, unsigned char plain, unsigned char shifted) {
  if (sdl != SDLK_UNKNOWN) sdl_to_scan[sdl] = scan;
  key_ascii_tbl[scan] = plain;
  key_shift_tbl[scan] = shifted;
}

// The translation and character tables are built from the rows above once, at load.
const bool tables_built = [] {
  for (const KeyRow& row : kKeyRows) {
    map_key(SDLK_UNKNOWN, row.scan, row.plain, row.shifted);
    for (SDLKey sdl : row.sdl) map_key(sdl, row.scan, row.plain, row.shifted);
  }
  for (const auto& row : kLetterRows)
    for (int i = 0; row.letters[i]; i++) {
      char c = row.letters[i];
      map_key(SDLKey(c), row.first_scan + i, c, c - 'a' + 'A');
    }
  return true;
}();

// A name no loaded function has is skipped, as every hook is.
void default_run_hook(const char* name) {
  if (name[0]) RunScript(name);
}

}  // namespace

void (*input_RunHook)(const char* name) = default_run_hook;

void InitKeyboard() {
  for (unsigned char& k : keys) k = 0;
}

void UpdateKeyboard() { HandleMessages(); }

void ShutdownKeyboard() {}

int SdlKeyToScan(SDLKey key) { return key >= 0 && key < SDLK_LAST ? sdl_to_scan[key] : 0; }

// The arrow pressed last wins: its opposite counts as up until it is pressed again.
static void cancel_opposite_arrows() {
  static const unsigned char kOpposite[][2] = {
      {SCAN_LEFT, SCAN_RIGHT}, {SCAN_RIGHT, SCAN_LEFT}, {SCAN_UP, SCAN_DOWN}, {SCAN_DOWN, SCAN_UP}};
  for (const auto& pair : kOpposite)
    if (lastpressed == pair[0] && keys[pair[1]]) keys[pair[1]] = 0;
}

void ParseKey(int scan, bool down) {
  if (scan < 0 || scan >= 128) return;  // the translation gives none beyond the tables
  if (down) {
    lastpressed = scan;
    keys[scan] = 128;
    // Shift is judged from the scan-code state, which scripts may write.
    bool shifted = keys[SCAN_LSHIFT] || keys[SCAN_RSHIFT];
    lastkey = shifted ? key_shift_tbl[scan] : key_ascii_tbl[scan];
  } else {
    keys[scan] = 0;
  }
  cancel_opposite_arrows();
  if (down && lastpressed < 128) input_RunHook(bindarray[lastpressed].c_str());
}

}  // namespace h3
