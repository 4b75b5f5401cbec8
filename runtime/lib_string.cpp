// Script string builtins: length, conversions, comparison, searching, the token family,
// and text measuring and wrapping for a font (0 is the built-in font).
#include "graphics/font.h"
#include "runtime/HCCore.h"
#include "runtime/builtins.h"
#include "runtime/scriptfonts.h"
#include "runtime/textfuncs.h"

namespace h3 {

namespace {

int Int() { return hc->ResolveOperand(); }
string Str() { return hc->ResolveString(); }

// Two texts and an int, the arguments of strpos, strovr and the token builtins that take a
// token number (text, delimiters, n). Braced initialisation reads them in order.
struct TextsAndInt {
  string first, second;
  int n;
};
TextsAndInt ReadTextsAndInt() { return TextsAndInt{Str(), Str(), Int()}; }

// Width in pixels of a text in a script font; 0 is the built-in font.
int MeasureText(Font* font, const string& s) { return font ? font->Pixels(s.c_str()) : pixels(s.c_str()); }

}  // namespace

void hc_TextWidth() {
  int font = Int();
  string s = Str();
  hc->int_return = MeasureText(font_Get(font, "TextWidth"), s);
}

void hc_WrapText() {
  int font = Int();
  string s = Str();
  int width = Int();
  Font* f = font_Get(font, "WrapText");
  hc->string_return = WrapText(s, width, [f](const string& text) { return MeasureText(f, text); });
}

void hc_len() { hc->int_return = Str().length(); }
void hc_val() { hc->int_return = str_val(Str()); }

void hc_strcmp() {
  string a = Str();
  string b = Str();
  hc->int_return = str_cmp(a, b);
}

void hc_strdup() {
  string s = Str();
  int n = Int();
  hc->string_return = str_dup(s, n);
}

void hc_ToUpper() { hc->string_return = Str().upper(); }
void hc_ToLower() { hc->string_return = Str().lower(); }
void hc_asc() { hc->int_return = str_asc(Str()); }
void hc_chr() { hc->string_return = str_chr(Int()); }

void hc_strpos() {
  TextsAndInt a = ReadTextsAndInt();
  hc->int_return = str_pos(a.first, a.second, a.n);
}

void hc_strovr() {
  TextsAndInt a = ReadTextsAndInt();
  hc->string_return = str_ovr(a.first, a.second, a.n);
}

void hc_TokenCount() {
  string s = Str();
  string delims = Str();
  hc->int_return = TokenCount(s, delims);
}

void hc_GetToken() {
  TextsAndInt a = ReadTextsAndInt();
  hc->string_return = GetToken(a.first, a.second, a.n);
}

void hc_GetTokenPos() {
  TextsAndInt a = ReadTextsAndInt();
  int start = Int();
  hc->int_return = GetTokenPos(a.first, a.second, a.n, start);
}

void hc_TokenLeft() {
  TextsAndInt a = ReadTextsAndInt();
  hc->string_return = TokenLeft(a.first, a.second, a.n);
}

void hc_TokenRight() {
  TextsAndInt a = ReadTextsAndInt();
  hc->string_return = TokenRight(a.first, a.second, a.n);
}

}  // namespace h3
