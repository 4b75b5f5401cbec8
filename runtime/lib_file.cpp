// Script file builtins: each reads its arguments, then hands them to the file table,
// which checks the handle and does the work.
#include "runtime/HCCore.h"
#include "runtime/builtins.h"
#include "runtime/files_table.h"

namespace h3 {

namespace {

int Int() { return hc->ResolveOperand(); }
string Str() { return hc->ResolveString(); }

// The builtins that take a handle and one more argument read the handle first.
void HandleAndText(void (*op)(int, const string&)) {
  int f = Int();
  string text = Str();
  op(f, text);
}

void HandleAndInt(void (*op)(int, int)) {
  int f = Int();
  int value = Int();
  op(f, value);
}

}  // namespace

void hc_FileOpen() {
  string name = Str();
  int mode = Int();
  hc->int_return = hcfile_Open(name, mode);
}

void hc_FileClose() { hcfile_Close(Int()); }
void hc_FileWrite() { HandleAndText(hcfile_Write); }
void hc_FileWriteln() { HandleAndText(hcfile_Writeln); }
void hc_FileReadln() { hc->string_return = hcfile_Readln(Int()); }
void hc_FileReadToken() { hc->string_return = hcfile_ReadToken(Int()); }
void hc_FileSeekLine() { HandleAndInt(hcfile_SeekLine); }

void hc_FileSeekPos() {
  int f = Int();
  int offset = Int();
  int whence = Int();
  hcfile_SeekPos(f, offset, whence);
}

void hc_FileCurrentPos() { hc->int_return = hcfile_CurrentPos(Int()); }
void hc_FileWriteByte() { HandleAndInt(hcfile_WriteByte); }
void hc_FileWriteWord() { HandleAndInt(hcfile_WriteWord); }
void hc_FileWriteQuad() { HandleAndInt(hcfile_WriteQuad); }
void hc_FileWriteString() { HandleAndText(hcfile_WriteString); }
void hc_FileReadByte() { hc->int_return = hcfile_ReadByte(Int()); }
void hc_FileReadWord() { hc->int_return = hcfile_ReadWord(Int()); }
void hc_FileReadQuad() { hc->int_return = hcfile_ReadQuad(Int()); }
void hc_FileReadString() { hc->string_return = hcfile_ReadString(Int()); }
void hc_ListFilePattern() { hc->string_return = hcfile_ListPattern(Str()); }
void hc_FileEOF() { hc->int_return = hcfile_EOF(Int()); }

}  // namespace h3
