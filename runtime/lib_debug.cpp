// The breakpoint builtin (the window itself is in runtime/debugger).
#include "runtime/HCCore.h"
#include "runtime/builtins.h"
#include "runtime/debugger.h"

namespace h3 {

void hc_DebugBreakpoint() {
  DebugBreakpoint("User breakpoint");
  hc->int_return = 0;
}

}  // namespace h3
