// The builtins of the library core: ending the program, the log, the page and the controls,
// calls by name, script globals by name, raw memory, the clock and a few platform no-ops.
#include "core/log.h"
#include "core/text.h"
#include "core/timer.h"
#include "engine/page.h"
#include "files/handles.h"
#include "graphics/image.h"
#include "graphics/video.h"
#include "input/controls.h"
#include "runtime/HCCore.h"
#include "runtime/builtins.h"
#include "runtime/files_table.h"
#include "runtime/scriptmem.h"

namespace h3 {

void InitHCLibrary() {
  ClearFileTable();
  Handle::forceAlloc(Handle::kDict, 1);
}

void hc_Exit() {
  string text = hc->ResolveString();
  err_text(text.c_str());
}

void hc_Log() {
  string text = hc->ResolveString();
  log("%s", text.c_str());
}

void hc_UpdateControls() { UpdateControls(); }

void hc_ShowPage() {
  hc_UpdateControls();
  ShowPage();
}

// Three builtins that were never available: they fail before reading their arguments.
void hc_Mask() { hc->hcerr("mask"); }
void hc_HorzFlip() { hc->hcerr("horzflip"); }
void hc_VertFlip() { hc->hcerr("vertflip"); }

// The result is whatever the called function left in the register.
void hc_CallFunction() {
  string name = hc->ResolveString();
  hc->ExecuteFunctionString(name.c_str());
}

void hc_FunctionExists() {
  string name = hc->ResolveString();
  hc->int_return = hc->FunctionExists(name.c_str()) ? 1 : 0;
}

// Declared with an int and a string; it has no behaviour, but its arguments are compiled
// into the stream, so they are read and dropped.
void hc_AssignArray() { SkipArgs("13"); }

void hc_SetAppName() {
  string title = hc->ResolveString();
  setWindowTitle(title.c_str());
}

void hc_SetResolution() {
  int w = hc->ResolveOperand();
  int h = hc->ResolveOperand();
  h3_xres = w;
  h3_yres = h;
  vid_SetMode(w, h, vid_bpp, vid_window ? 1 : 0, 1);
}

void hc_MessageBox() { hc->ResolveString(); }

void hc_SetRandSeed() { arandseed((uint32_t)hc->ResolveOperand()); }

void hc_Sleep() { Sleep(hc->ResolveOperand()); }

void hc_malloc() { hc->int_return = script_memory.Allocate(hc->ResolveOperand()); }

void hc_MemFree() { script_memory.Free(hc->ResolveOperand()); }

void hc_MemCopy() {
  int source = hc->ResolveOperand();
  int dest = hc->ResolveOperand();
  int count = hc->ResolveOperand();
  script_memory.Copy(source, dest, count);
}

// Script globals by name: arguments in the order name, index, value.
void hc_GetInt() {
  string name = hc->ResolveString();
  hc->int_return = hc->GetInt(name.c_str());
}

void hc_SetInt() {
  string name = hc->ResolveString();
  int value = hc->ResolveOperand();
  hc->SetInt(name.c_str(), value);
}

void hc_GetIntArray() {
  string name = hc->ResolveString();
  int i = hc->ResolveOperand();
  hc->int_return = hc->GetIntArray(name.c_str(), i);
}

void hc_SetIntArray() {
  string name = hc->ResolveString();
  int i = hc->ResolveOperand();
  int value = hc->ResolveOperand();
  hc->SetIntArray(name.c_str(), i, value);
}

void hc_GetString() {
  string name = hc->ResolveString();
  hc->string_return = hc->GetStr(name.c_str());
}

void hc_SetString() {
  string name = hc->ResolveString();
  string value = hc->ResolveString();
  hc->SetStr(name.c_str(), value);
}

void hc_GetStringArray() {
  string name = hc->ResolveString();
  int i = hc->ResolveOperand();
  hc->string_return = hc->GetStrArray(name.c_str(), i);
}

void hc_SetStringArray() {
  string name = hc->ResolveString();
  int i = hc->ResolveOperand();
  string value = hc->ResolveString();
  hc->SetStrArray(name.c_str(), i, value);
}

}  // namespace h3
