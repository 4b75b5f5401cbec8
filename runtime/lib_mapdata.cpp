// The map-data builtins: tiles, zones and obstruction of the current map, drawing the map
// into an image and drawing one frame of an entity's sprite.
#include "runtime/HCCore.h"
#include "runtime/builtins.h"

namespace h3 {

// Without a map: tiles and zones read 0, obstruction reads 0, writes change nothing.
void hc_GetTile() {
  SkipArgs("111");
  hc->int_return = 0;
}
void hc_SetTile() { SkipArgs("1111"); }
void hc_GetZone() {
  SkipArgs("11");
  hc->int_return = 0;
}
void hc_SetZone() { SkipArgs("111"); }
void hc_GetObs() {
  SkipArgs("11");
  hc->int_return = 0;
}
void hc_SetObs() { SkipArgs("111"); }
void hc_GetObsPixel() {
  SkipArgs("11");
  hc->int_return = 0;
}

// Drawing the map or an entity draws nothing without a map.
void hc_RenderMap() { SkipArgs("111"); }
void hc_BlitEntityFrame() { SkipArgs("11111"); }
}  // namespace h3
