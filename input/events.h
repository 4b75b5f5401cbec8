// The SDL event pump: keys, mouse buttons, window resizes and the window's close button.
#pragma once

namespace h3 {

// Drains SDL's event queue into the key array, the mouse state and the video window;
// closing the window ends the program normally.
void HandleMessages();

}  // namespace h3
