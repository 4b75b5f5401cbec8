// The frame loop of a loaded map: controls, one entity tick per elapsed timer tick with the
// player and the zone test, the camera, the map through its render string, the page show.
#include "engine/frameloop.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/scripthost.h"
#include "core/timer.h"
#include "engine/chr.h"
#include "engine/entity.h"
#include "engine/globals.h"
#include "engine/map.h"
#include "engine/page.h"
#include "engine/player.h"
#include "graphics/image.h"
#include "input/controls.h"
#include "input/keyboard.h"

namespace h3 {

namespace {

constexpr int kScrollerKey = 41;  // SCAN_RQUOTA: only a script writing lastpressed sends it

// The player's cell: the centre of its hot box.
int PlayerCellX() { return (myself->getx() + myself->hotw / 2) / 16; }
int PlayerCellY() { return (myself->gety() + myself->hoth / 2) / 16; }

// Keeps the camera inside the map; a map smaller than the screen shows at 0. The sums are
// taken wide, so a camera a script put near the int limit is still brought back.
void ClampCamera(int mapw, int maph, int sw, int sh) {
  if ((long long)sw + xwin >= mapw) xwin = mapw - sw;
  if ((long long)sh + ywin >= maph) ywin = maph - sh;
  if (xwin < 0) xwin = 0;
  if (ywin < 0) ywin = 0;
}

}  // namespace

void Engine_Start(const char* name) {
  char file[sizeof mapname];
  snprintf(file, sizeof file, "%s", name);  // a start-up function's Map rewrites mapname
  FreeEntities();  // no entities, no player
  xwin = ywin = 0;
  done = false;
  die = false;
  current_map = new MAP(file);
  CleanupCHRs();
  lastentitythink = systemtime;
  while (!done) {
    UpdateControls();
    TimedProcessEntities();
    if (die) continue;
    Render();
    ShowPage();
    // Under fixed ticks only the pages move time on (Sleep would add ticks of its own).
    if (!timer_fixed_ticks) Sleep(1);
  }
  delete current_map;
  current_map = nullptr;
  die = false;
}

void TimedProcessEntities() {
  if (entitiespaused) return;
  while (lastentitythink < systemtime && !done) {
    if (myself) {
      px = PlayerCellX();
      py = PlayerCellY();
    }
    ProcessEntities();
    if (!ScriptRunning()) ProcessControls();
    if (myself && !ScriptRunning()) {
      int cx = PlayerCellX(), cy = PlayerCellY();
      if (cx != px || cy != py) {
        px = cx;
        py = cy;
        CheckZone();
      }
    }
    lastentitythink++;
  }
}

void ProcessEntities() {
  if (entitiespaused) return;
  // By number, not by iterator: a script run from a think may create entities.
  for (int i = 0; i < entities; i++) entity[i]->think();
}

void RenderEntities() {
  static std::vector<int> order;
  order.resize(entities);
  for (int i = 0; i < entities; i++) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [](int a, int b) { return entity[a]->gety() < entity[b]->gety(); });
  // A render hook may create entities meanwhile; those are drawn from the next pass on.
  for (size_t i = 0; i < order.size(); i++) entity[order[i]]->draw();
}

void Render() {
  if (!current_map) return;
  if (cheats && !inscroller && lastpressed == kScrollerKey) MapScroller();
  int mapw = current_map->w * 16, maph = current_map->h * 16;
  int sw = screen->width, sh = screen->height;
  switch (cameratracking) {
    case 0: ClampCamera(mapw, maph, sw, sh); break;
    case 1:
      if (myself) {
        xwin = myself->getx() + myself->hotw / 2 - sw / 2;
        ywin = myself->gety() + myself->hoth / 2 - sh / 2;
      } else {
        xwin = ywin = 0;
      }
      ClampCamera(mapw, maph, sw, sh);
      break;
    case 2:
      if (ValidEntity(cameratracker)) {
        xwin = entity[cameratracker]->getx() - sw / 2 + 8;
        ywin = entity[cameratracker]->gety() - sh / 2 + 8;
      } else {
        xwin = ywin = 0;
      }
      ClampCamera(mapw, maph, sw, sh);
      break;
    default: break;
  }
  current_map->render(xwin, ywin, screen);
}

void MapScroller() {
  inscroller = true;
  int oldx = xwin, oldy = ywin, oldtimer = hctimer, oldtracking = cameratracking;
  cameratracking = 0;
  lastpressed = 0;
  while (lastpressed != kScrollerKey && !done) {  // a hook that leaves the map ends it too
    if (keys[SCAN_UP]) ywin--;
    if (keys[SCAN_DOWN]) ywin++;
    if (keys[SCAN_LEFT]) xwin--;
    if (keys[SCAN_RIGHT]) xwin++;
    UpdateControls();
    Render();
    ShowPage();
  }
  lastpressed = 0;
  keys[kScrollerKey] = 0;
  cameratracking = oldtracking;
  hctimer = oldtimer;
  ywin = oldy;
  xwin = oldx;
  // The time spent viewing is not caught up afterwards, as after a pause.
  lastentitythink = systemtime;
  inscroller = false;
}

}  // namespace h3
