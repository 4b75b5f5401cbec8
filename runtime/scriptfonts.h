// The fonts scripts have loaded, under non-zero numbers of our own; 0 is the built-in
// font. A number that names no loaded font is an execution error, never a wild pointer.
#pragma once

namespace h3 {

class Font;

// Takes ownership; returns the font's number (never 0).
int font_Add(Font* font);
// Null for 0 (the built-in font); any other number must name a loaded font, else the
// execution error "<builtin>() - invalid font (<number>)".
Font* font_Get(int number, const char* builtin);
// Destroys the font; 0 does nothing, an unknown number is the error above.
void font_Free(int number, const char* builtin);

}  // namespace h3
