// The script sprite builtins.
// Stubs so far: each reads its arguments and returns 0 or the empty string.
#include "runtime/HCCore.h"
#include "runtime/builtins.h"

namespace h3 {

void hc_ResetSprites() {}

void hc_GetSprite() {
  hc->int_return = 0;
}

}  // namespace h3
