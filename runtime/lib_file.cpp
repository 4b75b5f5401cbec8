// The file builtins: up to 50 script files by handle, text and binary reads and writes.
// Stubs so far: each reads its arguments and returns 0 or the empty string.
#include "runtime/HCCore.h"
#include "runtime/builtins.h"

namespace h3 {

void hc_FileOpen() {
  SkipArgs("31");
  hc->int_return = 0;
}

void hc_FileClose() {
  SkipArgs("1");
}

void hc_FileWrite() {
  SkipArgs("13");
}

void hc_FileWriteln() {
  SkipArgs("13");
}

void hc_FileReadln() {
  SkipArgs("1");
  hc->string_return = "";
}

void hc_FileReadToken() {
  SkipArgs("1");
  hc->string_return = "";
}

void hc_FileSeekLine() {
  SkipArgs("11");
}

void hc_FileSeekPos() {
  SkipArgs("111");
}

void hc_FileCurrentPos() {
  SkipArgs("1");
  hc->int_return = 0;
}

void hc_FileWriteByte() {
  SkipArgs("11");
}

void hc_FileWriteWord() {
  SkipArgs("11");
}

void hc_FileWriteQuad() {
  SkipArgs("11");
}

void hc_FileWriteString() {
  SkipArgs("13");
}

void hc_FileReadByte() {
  SkipArgs("1");
  hc->int_return = 0;
}

void hc_FileReadWord() {
  SkipArgs("1");
  hc->int_return = 0;
}

void hc_FileReadQuad() {
  SkipArgs("1");
  hc->int_return = 0;
}

void hc_FileReadString() {
  SkipArgs("1");
  hc->string_return = "";
}

void hc_ListFilePattern() {
  SkipArgs("3");
  hc->string_return = "";
}

void hc_FileEOF() {
  SkipArgs("1");
  hc->int_return = 0;
}

}  // namespace h3
