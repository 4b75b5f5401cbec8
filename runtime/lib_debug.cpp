// The breakpoint builtin.
// Stubs so far: each reads its arguments and returns 0 or the empty string.
#include "runtime/HCCore.h"
#include "runtime/builtins.h"

namespace h3 {

void hc_DebugBreakpoint() {
  hc->int_return = 0;
}

}  // namespace h3
