// The map-data builtins: tiles, zones and obstruction of the current map, drawing the map
// into an image and drawing one frame of an entity's sprite.
#include "engine/chr.h"
#include "engine/entity.h"
#include "engine/globals.h"
#include "engine/map.h"
#include "graphics/scriptimages.h"
#include "runtime/HCCore.h"
#include "runtime/builtins.h"

namespace h3 {

namespace {

int Int() { return hc->ResolveOperand(); }

// Layers count from 0 here; null without a map or for a layer it does not have.
Layer* MapLayer(int l) {
  if (!current_map || l < 0 || l >= current_map->layercount) return nullptr;
  return current_map->layers[l];
}

}  // namespace

void hc_GetTile() {
  int x = Int(), y = Int(), l = Int();
  Layer* layer = MapLayer(l);
  hc->int_return = layer ? layer->GetTile(x, y) : 0;
}

void hc_SetTile() {
  int x = Int(), y = Int(), l = Int(), tile = Int();
  if (Layer* layer = MapLayer(l)) layer->SetTile(x, y, tile);
}

void hc_GetZone() {
  int x = Int(), y = Int();
  hc->int_return = current_map ? current_map->zone(x, y) : 0;
}

void hc_SetZone() {
  int x = Int(), y = Int(), z = Int();
  if (current_map) current_map->SetZone(x, y, z);
}

void hc_GetObs() {
  int x = Int(), y = Int();
  hc->int_return = current_map ? current_map->obstruct(x, y) : 0;
}

void hc_SetObs() {
  int x = Int(), y = Int(), obs = Int();
  if (current_map) current_map->SetObs(x, y, obs);
}

void hc_GetObsPixel() {
  int x = Int(), y = Int();
  hc->int_return = current_map ? current_map->obstructpixel(x, y) : 0;
}

void hc_RenderMap() {
  int x = Int(), y = Int(), handle = Int();
  if (current_map) current_map->render(x, y, ScriptImage(handle));
}

void hc_BlitEntityFrame() {
  int x = Int(), y = Int(), e = Int(), frame = Int(), handle = Int();
  if (!current_map || !ValidEntity(e) || !entity[e]->chr) return;
  entity[e]->chr->render(x, y, frame, ScriptImage(handle));
}

}  // namespace h3
