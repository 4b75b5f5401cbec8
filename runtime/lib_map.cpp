// The map-engine builtins. The map loader, entities and sprites of the map engine are not
// part of the program yet, so no map is ever loaded and no entity exists: each builtin reads
// its arguments and behaves as its design says it does without a map or for an entity
// number that names no entity. Map, the hooks and the pause switch are complete.
#include <cstdio>

#include "core/log.h"
#include "core/startup.h"
#include "core/timer.h"
#include "engine/globals.h"
#include "runtime/HCCore.h"
#include "runtime/builtins.h"

namespace h3 {

// Copies a hook or map name into one of the 255-byte name fields of the frame loop.
static void SetName255(char (&field)[255], const string& name, const char* what) {
  if (name.length() > 254) hc->hcerr("%s: name too long (%d characters, at most 254)", what, name.length());
  snprintf(field, sizeof field, "%s", name.c_str());
}

void hc_Map() {
  string name = hc->ResolveString();
  SetName255(mapname, name, "Map");
  done = true;
  die = true;
}

void hc_HookTimer() {
  string name = hc->ResolveString();
  hooktimer = 0;
  SetName255(timerfunc, name, "HookTimer");
}

void hc_HookRetrace() {
  string name = hc->ResolveString();
  SetName255(renderfunc, name, "HookRetrace");
}

void hc_HookEntityRender() {
  int e = hc->ResolveOperand();
  hc->ResolveString();
  if (!ValidEntity(e)) err("hc_HookEntityRender() - no such entity %d", e);
  // GAP(map engine): entity[e]->renderhook = name;
}

void hc_SetEntitiesPaused() {
  int flag = hc->ResolveOperand();
  entitiespaused = flag != 0;
  if (!flag) lastentitythink = systemtime;
}

void hc_SetPlayer() {
  int e = hc->ResolveOperand();
  if (!ValidEntity(e)) {
    player = -1;
    myself = nullptr;
    return;
  }
  // GAP(map engine): myself = entity[e]; player = e; SetMotionless; obstructable = true.
}

// Creating an entity needs the map engine's entity table and sprite loader.
void hc_EntitySpawn() {
  SkipArgs("113");
  hc->int_return = 0;
}

// Entity functions with a number that names no entity do nothing.
void hc_EntityStalk() { SkipArgs("11"); }
void hc_EntityMove() { SkipArgs("13"); }
void hc_ChangeCHR() { SkipArgs("13"); }
void hc_EntitySetWanderZone() { SkipArgs("1"); }
void hc_EntitySetWanderRect() { SkipArgs("11111"); }
void hc_EntityStop() { SkipArgs("1"); }
void hc_EntitySetWanderDelay() { SkipArgs("11"); }
// No player: nothing to move.
void hc_PlayerMove() { SkipArgs("3"); }

void hc_Render() {
  // The entity catch-up has no entities and no player to move without a map.
  if (!entitiespaused)
    while (lastentitythink < systemtime && !done) lastentitythink++;
}

}  // namespace h3
