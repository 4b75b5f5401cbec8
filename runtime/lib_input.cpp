// The control builtins: unpressing, key and button hooks, button bindings.
// Stubs so far: each reads its arguments and returns 0 or the empty string.
#include "runtime/HCCore.h"
#include "runtime/builtins.h"

namespace h3 {

void hc_Unpress() {
  SkipArgs("1");
  hc->int_return = 0;
}

void hc_HookKey() {
  SkipArgs("13");
}

void hc_HookButton() {
  SkipArgs("13");
}

void hc_SetButtonKey() {
  SkipArgs("11");
}

void hc_SetButtonJB() {
  SkipArgs("11");
}

}  // namespace h3
