// Script string builtins: length, conversions, comparison, searching, the token family,
// and text measuring and wrapping for a font (0 is the built-in font).
#include "graphics/font.h"
#include "runtime/HCCore.h"
#include "runtime/builtins.h"
#include "runtime/scriptfonts.h"
#include "runtime/textfuncs.h"

namespace h3 {

namespace {

// Width in pixels of a text in a script font; 0 is the built-in font.
int MeasureText(Font* font, const string& s) { return font ? font->Pixels(s.c_str()) : pixels(s.c_str()); }

}  // namespace

void hc_TextWidth() {
  int font = hc->ResolveOperand();
  string s = hc->ResolveString();
  hc->int_return = MeasureText(font_Get(font, "TextWidth"), s);
}

void hc_WrapText() {
  int font = hc->ResolveOperand();
  string s = hc->ResolveString();
  int width = hc->ResolveOperand();
  Font* f = font_Get(font, "WrapText");
  hc->string_return = WrapText(s, width, [f](const string& text) { return MeasureText(f, text); });
}

void hc_len() { hc->int_return = hc->ResolveString().length(); }
void hc_val() { hc->int_return = str_val(hc->ResolveString()); }

void hc_strcmp() {
  string a = hc->ResolveString();
  string b = hc->ResolveString();
  hc->int_return = str_cmp(a, b);
}

void hc_strdup() {
  string s = hc->ResolveString();
  int n = hc->ResolveOperand();
  hc->string_return = str_dup(s, n);
}

void hc_ToUpper() { hc->string_return = hc->ResolveString().upper(); }
void hc_ToLower() { hc->string_return = hc->ResolveString().lower(); }
void hc_asc() { hc->int_return = str_asc(hc->ResolveString()); }
void hc_chr() { hc->string_return = str_chr(hc->ResolveOperand()); }

void hc_strpos() {
  string sub = hc->ResolveString();
  string s = hc->ResolveString();
  int start = hc->ResolveOperand();
  hc->int_return = str_pos(sub, s, start);
}

void hc_strovr() {
  string over = hc->ResolveString();
  string s = hc->ResolveString();
  int pos = hc->ResolveOperand();
  hc->string_return = str_ovr(over, s, pos);
}

void hc_TokenCount() {
  string s = hc->ResolveString();
  string delims = hc->ResolveString();
  hc->int_return = TokenCount(s, delims);
}

void hc_GetToken() {
  string s = hc->ResolveString();
  string delims = hc->ResolveString();
  int n = hc->ResolveOperand();
  hc->string_return = GetToken(s, delims, n);
}

void hc_GetTokenPos() {
  string s = hc->ResolveString();
  string delims = hc->ResolveString();
  int n = hc->ResolveOperand();
  int start = hc->ResolveOperand();
  hc->int_return = GetTokenPos(s, delims, n, start);
}

void hc_TokenLeft() {
  string s = hc->ResolveString();
  string delims = hc->ResolveString();
  int n = hc->ResolveOperand();
  hc->string_return = TokenLeft(s, delims, n);
}

void hc_TokenRight() {
  string s = hc->ResolveString();
  string delims = hc->ResolveString();
  int n = hc->ResolveOperand();
  hc->string_return = TokenRight(s, delims, n);
}

}  // namespace h3
