// Bitmap fonts: Font, cut from a grid of character cells in an image file, with subsets
// chosen in-line by "@n", and the built-in 7-pixel proportional font drawn pixel by pixel.
#pragma once

#include "graphics/image.h"

namespace h3 {

class Font {
 public:
  image* glyphview;  // cellw x cellh shell over the glyph being drawn
  image* glyphs;     // every glyph, one below the other: glyph g at rows g * cellh ...
  int cellw, cellh;
  int subsetcount;   // subsets of 100 glyphs (characters 32 to 131)
  int subset;        // in use while a text is drawn
  unsigned char advance[100];  // pen step minus one, per character from 32
  bool colorrun;

  // The image is loaded with palette entry 0 transparent. Bad cell sizes are fatal.
  Font(const char* filename, int cellw, int cellh);
  // Measures the cell size from the border lines around the cells.
  explicit Font(const char* filename);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  void EnableVariableWidth();
  bool ColumnEmpty(int glyph, int column);
  void PrintChar(char ch, int x, int y, image* dest);
  void PrintString(const char* format, int x, int y, image* dest, ...) __attribute__((format(printf, 2, 6)));
  void PrintRight(const char* format, int x, int y, image* dest, ...) __attribute__((format(printf, 2, 6)));
  void PrintCenter(const char* format, int x, int y, image* dest, ...) __attribute__((format(printf, 2, 6)));
  int Pixels(const char* text);

  // The same as the three above for a text that is not a format (script strings).
  void DrawString(const char* text, int x, int y, image* dest);
  void DrawRight(const char* text, int x, int y, image* dest);
  void DrawCenter(const char* text, int x, int y, image* dest);

 private:
  void load(const char* filename, bool measure);
};

// The built-in font: 97 glyphs for characters 32 to 128, each a width byte and then 7 rows
// of that many bytes (non-zero = drawn in text_color).
constexpr int kSmallFontHeight = 7;
extern const unsigned char* smal_tbl[97];
extern int fontx, fonty;  // its pen
extern int text_color;    // initially -1: every bit set, white at every depth

void GotoXY(int x, int y);
void TextColor(int colour);
void print_char(char ch, image* dest);
void PrintString(const char* format, image* dest, ...) __attribute__((format(printf, 1, 3)));
void PrintCenter(int x, int y, const char* format, image* dest, ...) __attribute__((format(printf, 3, 5)));
void PrintRight(int x, int y, const char* text, image* dest);
int pixels(const char* text);
// The unformatted forms, for script strings.
void print_string(const char* text, image* dest);
void PrintCenterText(int x, int y, const char* text, image* dest);

}  // namespace h3
