// The script sprite builtins: the table itself and its drawing are in engine/sprites.
#include "engine/sprites.h"
#include "runtime/HCCore.h"
#include "runtime/builtins.h"

namespace h3 {

void hc_ResetSprites() { ResetSprites(); }

void hc_GetSprite() { hc->int_return = GetSprite(); }

}  // namespace h3
