// The map engine's globals with their values between maps, and the two script hooks.
#include "engine/globals.h"

#include <cstdio>
#include <cstring>

#include "core/timer.h"
#include "core/scripthost.h"

namespace h3 {

char mapname[255] = "";
bool cheats = false;
MAP* current_map = nullptr;
bool done = false;
bool die = false;
int xwin = 0, ywin = 0;
int cameratracking = 1;
int cameratracker = 0;
int lastentitythink = 0;
bool entitiespaused = false;
bool inscroller = false;
int event_tx = 0, event_ty = 0, event_zone = 0, event_entity = 0, event_param = 0;
char renderfunc[255] = "";
char timerfunc[255] = "";

std::vector<Entity*> entity;
int entities = 0;

Entity* myself = nullptr;
int player = -1;
int px = 0, py = 0;
int lastplayerdir = 0;
int playerstep = 1;
bool playerdiagonals = true;

void HookTimer() {
  if (!script_host.call) return;  // no interpreter yet: the ticks keep counting
  // The timer thread may add ticks meanwhile; each run takes exactly one. A hook that sets
  // or removes the hook while it runs has cleared the count: its run then takes none, so
  // the count never goes below zero (which would run the hook for ever).
  while (timerfunc[0] && hooktimer.load() > 0) {
    RunScript(timerfunc);
    int pending = hooktimer.load();
    while (pending > 0 && !hooktimer.compare_exchange_weak(pending, pending - 1)) {
    }
  }
}

void HookRetrace() {
  if (renderfunc[0]) RunScript(renderfunc);
}

}  // namespace h3
