// Keyboard: SDL key events to scan codes, the key array and the key hooks.
#pragma once

namespace h3 {

// Whether SDL's own keyboard state reports the key symbol as down (false beyond its array).
bool isSDLKeyPressed(int sdlkey);

}  // namespace h3
