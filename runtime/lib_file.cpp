// Script file builtins: each reads its arguments, then hands them to the file table,
// which checks the handle and does the work.
#include "runtime/HCCore.h"
#include "runtime/builtins.h"
#include "runtime/files_table.h"

namespace h3 {

void hc_FileOpen() {
  string name = hc->ResolveString();
  int mode = hc->ResolveOperand();
  hc->int_return = hcfile_Open(name, mode);
}

void hc_FileClose() { hcfile_Close(hc->ResolveOperand()); }

void hc_FileWrite() {
  int f = hc->ResolveOperand();
  string text = hc->ResolveString();
  hcfile_Write(f, text);
}

void hc_FileWriteln() {
  int f = hc->ResolveOperand();
  string text = hc->ResolveString();
  hcfile_Writeln(f, text);
}

void hc_FileReadln() { hc->string_return = hcfile_Readln(hc->ResolveOperand()); }
void hc_FileReadToken() { hc->string_return = hcfile_ReadToken(hc->ResolveOperand()); }

void hc_FileSeekLine() {
  int f = hc->ResolveOperand();
  int line = hc->ResolveOperand();
  hcfile_SeekLine(f, line);
}

void hc_FileSeekPos() {
  int f = hc->ResolveOperand();
  int offset = hc->ResolveOperand();
  int whence = hc->ResolveOperand();
  hcfile_SeekPos(f, offset, whence);
}

void hc_FileCurrentPos() { hc->int_return = hcfile_CurrentPos(hc->ResolveOperand()); }

namespace {

void WriteNumber(void (*write)(int, int)) {
  int f = hc->ResolveOperand();
  int value = hc->ResolveOperand();
  write(f, value);
}

}  // namespace

void hc_FileWriteByte() { WriteNumber(hcfile_WriteByte); }
void hc_FileWriteWord() { WriteNumber(hcfile_WriteWord); }
void hc_FileWriteQuad() { WriteNumber(hcfile_WriteQuad); }

void hc_FileWriteString() {
  int f = hc->ResolveOperand();
  string text = hc->ResolveString();
  hcfile_WriteString(f, text);
}

void hc_FileReadByte() { hc->int_return = hcfile_ReadByte(hc->ResolveOperand()); }
void hc_FileReadWord() { hc->int_return = hcfile_ReadWord(hc->ResolveOperand()); }
void hc_FileReadQuad() { hc->int_return = hcfile_ReadQuad(hc->ResolveOperand()); }
void hc_FileReadString() { hc->string_return = hcfile_ReadString(hc->ResolveOperand()); }
void hc_ListFilePattern() { hc->string_return = hcfile_ListPattern(hc->ResolveString()); }
void hc_FileEOF() { hc->int_return = hcfile_EOF(hc->ResolveOperand()); }

}  // namespace h3
