// The map-engine builtins: changing maps, the hooks, creating entities and giving them
// behaviours, the player, pausing, and the frame loop's Render.
#include <cstdio>

#include "core/log.h"
#include "core/timer.h"
#include "engine/coords.h"
#include "engine/entity.h"
#include "engine/frameloop.h"
#include "engine/globals.h"
#include "engine/page.h"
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
  string name = hc->ResolveString();
  if (!ValidEntity(e)) err("hc_HookEntityRender() - no such entity %d", e);
  entity[e]->renderhook = name;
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
  myself = entity[e];
  player = e;
  myself->SetMotionless();
  myself->obstructable = true;
}

// Outside a map there are no entities: a spawn there creates none and returns -1, which
// every entity function ignores.
void hc_EntitySpawn() {
  int x = hc->ResolveOperand();
  int y = hc->ResolveOperand();
  string chrfile = hc->ResolveString();
  if (!current_map) {
    hc->int_return = -1;
    return;
  }
  hc->int_return = AllocateEntity(Saturate(x * int64_t(16)), Saturate(y * int64_t(16)), chrfile.c_str());
}

void hc_EntityStalk() {
  int follower = hc->ResolveOperand();
  int leader = hc->ResolveOperand();
  if (!ValidEntity(follower)) return;
  if (ValidEntity(leader)) entity[follower]->stalk(entity[leader]);
  else entity[follower]->clear_stalk();
}

void hc_EntityMove() {
  int e = hc->ResolveOperand();
  string script = hc->ResolveString();
  if (ValidEntity(e)) entity[e]->SetMoveScript(script.c_str());
}

void hc_ChangeCHR() {
  int e = hc->ResolveOperand();
  string chrfile = hc->ResolveString();
  if (ValidEntity(e)) entity[e]->set_chr(chrfile);
}

void hc_EntitySetWanderZone() {
  int e = hc->ResolveOperand();
  if (ValidEntity(e)) entity[e]->SetWanderZone();
}

void hc_EntitySetWanderRect() {
  int e = hc->ResolveOperand();
  int x1 = hc->ResolveOperand();
  int y1 = hc->ResolveOperand();
  int x2 = hc->ResolveOperand();
  int y2 = hc->ResolveOperand();
  if (ValidEntity(e)) entity[e]->SetWanderBox(x1, y1, x2, y2);
}

void hc_EntityStop() {
  int e = hc->ResolveOperand();
  if (ValidEntity(e)) entity[e]->SetMotionless();
}

void hc_EntitySetWanderDelay() {
  int e = hc->ResolveOperand();
  int ticks = hc->ResolveOperand();
  if (ValidEntity(e)) entity[e]->SetWanderDelay(ticks);
}

// Runs the game until the player's movement script has ended. A script that leaves the
// map meanwhile (a hook calling Map) ends the wait as well.
void hc_PlayerMove() {
  string script = hc->ResolveString();
  if (!myself) return;
  myself->SetMoveScript(script.c_str());
  while (myself && myself->movecode != 0 && !done && !die) {
    TimedProcessEntities();
    Render();
    ShowPage();
  }
}

void hc_Render() {
  TimedProcessEntities();
  Render();
}

}  // namespace h3
