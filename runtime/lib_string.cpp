// The string and token builtins.
// Stubs so far: each reads its arguments and returns 0 or the empty string.
#include "runtime/HCCore.h"
#include "runtime/builtins.h"

namespace h3 {

void hc_TextWidth() {
  SkipArgs("13");
  hc->int_return = 0;
}

void hc_len() {
  SkipArgs("3");
  hc->int_return = 0;
}

void hc_val() {
  SkipArgs("3");
  hc->int_return = 0;
}

void hc_strcmp() {
  SkipArgs("33");
  hc->int_return = 0;
}

void hc_strdup() {
  SkipArgs("31");
  hc->string_return = "";
}

void hc_TokenCount() {
  SkipArgs("33");
  hc->int_return = 0;
}

void hc_GetToken() {
  SkipArgs("331");
  hc->string_return = "";
}

void hc_ToUpper() {
  SkipArgs("3");
  hc->string_return = "";
}

void hc_ToLower() {
  SkipArgs("3");
  hc->string_return = "";
}

void hc_chr() {
  SkipArgs("1");
  hc->string_return = "";
}

void hc_asc() {
  SkipArgs("3");
  hc->int_return = 0;
}

void hc_GetTokenPos() {
  SkipArgs("3311");
  hc->int_return = 0;
}

void hc_TokenLeft() {
  SkipArgs("331");
  hc->string_return = "";
}

void hc_TokenRight() {
  SkipArgs("331");
  hc->string_return = "";
}

void hc_strpos() {
  SkipArgs("331");
  hc->int_return = 0;
}

void hc_strovr() {
  SkipArgs("331");
  hc->string_return = "";
}

void hc_WrapText() {
  SkipArgs("131");
  hc->string_return = "";
}

}  // namespace h3
