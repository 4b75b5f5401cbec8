// The control builtins: unpressing, key and button hooks, button bindings.
// Each reads its arguments in declaration order and hands them to the input layer.
#include "input/controls.h"
#include "runtime/HCCore.h"
#include "runtime/builtins.h"

namespace h3 {

void hc_Unpress() {
  int control = hc->ResolveOperand();
  Unpress(control);
  hc->int_return = 0;
}

void hc_HookKey() {
  int scancode = hc->ResolveOperand();
  string name = hc->ResolveString();
  HookKey(scancode, name.c_str());
}

void hc_HookButton() {
  int button = hc->ResolveOperand();
  string name = hc->ResolveString();
  HookButton(button, name.c_str());
}

void hc_SetButtonKey() {
  int button = hc->ResolveOperand();
  int scancode = hc->ResolveOperand();
  SetButtonKey(button, scancode);
}

void hc_SetButtonJB() {
  int button = hc->ResolveOperand();
  int joybutton = hc->ResolveOperand();
  SetButtonJB(button, joybutton);
}

}  // namespace h3
