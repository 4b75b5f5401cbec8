// The SDL event pump: keys, mouse buttons, window resizes and the window's close button,
// and the desktop's own keys (Alt+Enter, F12, F5).
#pragma once

namespace h3 {

// Drains SDL's event queue into the key array, the mouse state and the video window;
// closing the window ends the program normally. While input_desktop_keys is set, Alt+Enter
// switches between window and full screen, F12 writes a screenshot and F5 calls
// input_ReloadKey when one is installed; those presses do not reach the scripts.
void HandleMessages();

// Set by start-up on a desktop (never under SDL's headless driver).
extern bool input_desktop_keys;

// Run when F5 is pressed: reloads the loaded map's script. Installed by start-up outside
// release mode; while it is null, F5 is an ordinary key.
extern void (*input_ReloadKey)();

}  // namespace h3
