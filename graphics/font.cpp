// Loaded bitmap fonts and the built-in font's drawing. Texts are formatted once into a
// buffer and from then on passed along unchanged, never used as a format again.
#include "graphics/font.h"

#include <cstdarg>
#include <cstdio>

#include "core/log.h"
#include "graphics/draw.h"
#include "graphics/loadimage.h"

namespace h3 {

namespace {

constexpr int kCellsPerRow = 20;
constexpr int kGlyphsPerSubset = 100;
constexpr int kRowsPerSubset = 5;

// What one character of a text does under the "@n" colour codes and the line ends.
enum class Step { glyph, runStart, runEnd, newline, stop };

// Reads the step at text[i] and moves i past what it consumes. `run` is the colour-run
// flag the text is read with; `subsetcount` decides whether "@n" starts a run.
Step nextStep(const char* text, int& i, bool& run, int& subset, int subsetcount) {
  char ch = text[i++];
  if (ch == '@') {
    if (run) {
      run = false;
      subset = 0;
      return Step::runEnd;
    }
    if (!text[i]) return Step::stop;
    subset = text[i++] - '0';
    run = subset >= 0 && subset < subsetcount;
    if (!run) subset = 0;
    return Step::runStart;
  }
  if (ch == '\n' || ch == '\r') {
    if (ch == '\r' && !text[i]) return Step::stop;
    if (ch == '\r' && text[i] == '\n') i++;
    return Step::newline;
  }
  return Step::glyph;
}

// Index into advance, or -1 for characters without a glyph (control codes, 132 and up).
int glyphIndex(char ch) {
  int c = (unsigned char)ch;
  return c >= 32 && c < 32 + kGlyphsPerSubset ? c - 32 : -1;
}

}  // namespace

Font::Font(const char* filename, int cw, int ch) : cellw(cw), cellh(ch) { load(filename, false); }

Font::Font(const char* filename) : cellw(0), cellh(0) { load(filename, true); }

void Font::load(const char* filename, bool measure) {
  image* img = xLoadImage0(filename);
  if (measure) {
    int border = ReadPixel(0, 0, img);
    int x = 1, y = 1;
    while (x < img->width && ReadPixel(x, 1, img) != border) x++;
    while (y < img->height && ReadPixel(1, y, img) != border) y++;
    cellw = x - 1;
    cellh = y - 1;
  }
  // A cell must have pixels and fit the image; anything else would only ever show nothing.
  if (cellw < 1 || cellh < 1 || cellw > img->width || cellh > img->height) {
    int w = cellw, h = cellh;
    delete img;
    err("Font: %s: character cells of %d x %d pixels do not fit the image", filename, w, h);
  }
  subsetcount = img->height / (kRowsPerSubset * cellh + 4);
  subset = 0;
  colorrun = false;

  glyphs = new image(cellw, cellh * kGlyphsPerSubset * subsetcount);
  Clear(transColor, glyphs);  // cells beyond the image's edge stay transparent
  int lucent = SetLucent(0);  // the glyphs are copied, never blended
  for (int j = 0; j < kRowsPerSubset * subsetcount; j++)
    for (int k = 0; k < kCellsPerRow; k++) {
      int sx = k * (cellw + 1) + 1, sy = j * (cellh + 1) + 1;
      GrabRegion(sx, sy, sx + cellw - 1, sy + cellh - 1, 0, (j * kCellsPerRow + k) * cellh, img, glyphs);
    }
  SetLucent(lucent);
  for (unsigned char& a : advance) a = (unsigned char)(measure ? cellw : cellw + 1);
  delete img;

  glyphview = new image();
  glyphview->width = glyphview->pitch = cellw;
  glyphview->height = cellh;
  glyphview->SetClip(0, 0, cellw - 1, cellh - 1);
  glyphview->bpp = glyphs->bpp;
  glyphview->shell = true;
}

Font::~Font() {
  glyphview->data = nullptr;
  delete glyphview;
  delete glyphs;
}

bool Font::ColumnEmpty(int glyph, int column) {
  if (glyph < 0 || glyph >= kGlyphsPerSubset * subsetcount || column < 0 || column >= cellw) return true;
  for (int y = 0; y < cellh; y++)
    if (ReadPixel(column, glyph * cellh + y, glyphs) != transColor) return false;
  return true;
}

void Font::EnableVariableWidth() {
  int space = cellw * 60 / 100;
  advance[0] = (unsigned char)space;
  for (int i = 1; i < kGlyphsPerSubset; i++) {
    int n = cellw - 1;
    while (n >= 1 && ColumnEmpty(i, n)) n--;
    advance[i] = (unsigned char)(n >= 1 ? n + 1 : space);
  }
}

void Font::PrintChar(char ch, int x, int y, image* dest) {
  int g = glyphIndex(ch);
  if (g < 0) return;
  g += subset * kGlyphsPerSubset;
  if (g >= kGlyphsPerSubset * subsetcount) return;  // a font without subsets has no glyphs
  glyphview->data = (char*)glyphs->data + (size_t)g * cellh * cellw * (glyphs->bpp == 32 ? 4 : 2);
  TBlit(x, y, glyphview, dest);
}

void Font::DrawString(const char* text, int x, int y, image* dest) {
  int penx = x, peny = y;
  for (int i = 0; text[i];) {
    char ch = text[i];
    switch (nextStep(text, i, colorrun, subset, subsetcount)) {
      case Step::stop:
        return;  // the colour run, if any, goes on into the next text
      case Step::newline:
        penx = x;
        peny += cellh;
        break;
      case Step::glyph:
        if (glyphIndex(ch) >= 0) {
          PrintChar(ch, penx, peny, dest);
          penx += advance[glyphIndex(ch)] + 1;
        }
        break;
      default:
        break;
    }
  }
  subset = 0;
  colorrun = false;
}

int Font::Pixels(const char* text) {
  bool run = false;
  int sub = 0, width = 0;
  for (int i = 0; text[i];) {
    char ch = text[i];
    Step s = nextStep(text, i, run, sub, subsetcount);
    if (s == Step::stop) break;
    if (s == Step::glyph && glyphIndex(ch) >= 0) width += advance[glyphIndex(ch)] + 1;
  }
  return width;
}

void Font::DrawRight(const char* text, int x, int y, image* dest) { DrawString(text, x - Pixels(text), y, dest); }

void Font::DrawCenter(const char* text, int x, int y, image* dest) {
  DrawString(text, x - Pixels(text) / 2, y, dest);
}

#define FORMAT_INTO(buf, format)               \
  char buf[1024];                              \
  do {                                         \
    va_list ap;                                \
    va_start(ap, dest);                        \
    vsnprintf(buf, sizeof buf, format, ap);    \
    va_end(ap);                                \
  } while (0)

void Font::PrintString(const char* format, int x, int y, image* dest, ...) {
  FORMAT_INTO(text, format);
  DrawString(text, x, y, dest);
}

void Font::PrintRight(const char* format, int x, int y, image* dest, ...) {
  FORMAT_INTO(text, format);
  DrawRight(text, x, y, dest);
}

void Font::PrintCenter(const char* format, int x, int y, image* dest, ...) {
  FORMAT_INTO(text, format);
  DrawCenter(text, x, y, dest);
}

// ---- the built-in font ----

int fontx = 0, fonty = 0;
int text_color = -1;

static const unsigned char* smallGlyph(char ch) {
  int c = (unsigned char)ch;
  return smal_tbl[c >= 32 && c <= 128 ? c - 32 : '"' - 32];
}

void GotoXY(int x, int y) {
  fontx = x;
  fonty = y;
}

void TextColor(int colour) { text_color = colour; }

void print_char(char ch, image* dest) {
  if ((unsigned char)ch < 32) return;
  const unsigned char* g = smallGlyph(ch);
  int w = g[0];
  for (int i = 0; i < kSmallFontHeight; i++)
    for (int j = 0; j < w; j++)
      if (g[1 + i * w + j]) PutPixel(fontx + j, fonty + i, text_color, dest);
  fontx += ch == '*' ? w : w + 1;  // kept: the asterisk sits one pixel closer to what follows
}

void print_string(const char* text, image* dest) {
  int x0 = fontx;
  for (int i = 0; text[i]; i++) {
    char ch = text[i];
    if (ch == '\r' && !text[i + 1]) break;  // a final carriage return ends the text where it is
    print_char(ch, dest);
    if (ch == '\n' || ch == '\r') {
      if (ch == '\r' && text[i + 1] == '\n') i++;
      GotoXY(x0, fonty + kSmallFontHeight);
    }
  }
}

void PrintString(const char* format, image* dest, ...) {
  FORMAT_INTO(text, format);
  print_string(text, dest);
}

int pixels(const char* text) {
  int width = 0;
  for (const char* p = text; *p; p++) width += smallGlyph(*p)[0] + 1;
  return width;
}

void PrintCenterText(int x, int y, const char* text, image* dest) {
  GotoXY(x - pixels(text) / 2, y);
  print_string(text, dest);
}

void PrintCenter(int x, int y, const char* format, image* dest, ...) {
  char text[256];
  va_list ap;
  va_start(ap, dest);
  vsnprintf(text, sizeof text, format, ap);
  va_end(ap);
  PrintCenterText(x, y, text, dest);
}

void PrintRight(int x, int y, const char* text, image* dest) {
  GotoXY(x - pixels(text), y);
  print_string(text, dest);
}

}  // namespace h3
