// Player control: opposite directions cancel, 4-way priority, diagonal and straight tries
// with sliding along walls, the action button on what is in front, and the zone test.
#include "engine/player.h"

#include <algorithm>
#include <string>

#include "core/log.h"
#include "core/scripthost.h"
#include "core/text.h"
#include "engine/coords.h"
#include "engine/entity.h"
#include "engine/entitygrid.h"
#include "engine/globals.h"
#include "engine/map.h"
#include "input/controls.h"

namespace h3 {

int EntityAt(int x, int y) { return entity_grid.At(x, y, false); }

int EntityObsAt(int x, int y) { return entity_grid.At(x, y, true); }

bool ObstructAt(int x, int y) {
  // Without a map every pixel lies outside it, and outside pixels are obstructed.
  if (!current_map || current_map->obstructpixel(x, y)) return true;
  return EntityObsAt(x, y) >= 0;
}

// The layer pixel by pixel, the entities by their boxes: whether any pixel is blocked does
// not depend on the order the pixels are looked at.
bool AreaObstructed(int x, int y, int w, int h) {
  if (w <= 0 || h <= 0) return false;
  if (!current_map) return true;
  long long x2 = (long long)x + w - 1, y2 = (long long)y + h - 1;
  if (x < 0 || y < 0 || x2 >= current_map->w * 16LL || y2 >= current_map->h * 16LL) return true;  // off the map
  // Obstruction tile 0 is free in every pixel, so only the other cells are looked into.
  for (int cy = y >> 4; cy <= (int)(y2 >> 4); cy++)
    for (int cx = x >> 4; cx <= (int)(x2 >> 4); cx++) {
      if (current_map->obstruct(cx, cy) == 0) continue;
      int px1 = std::max(x, cx * 16), px2 = (int)std::min<long long>(x2, cx * 16 + 15);
      int py1 = std::max(y, cy * 16), py2 = (int)std::min<long long>(y2, cy * 16 + 15);
      for (int py = py1; py <= py2; py++)
        for (int px = px1; px <= px2; px++)
          if (current_map->obstructpixel(px, py)) return true;
    }
  return entity_grid.AnyObstructing(x, y, w, h);
}

namespace {

// A sprite's hot box may be as large as an int can say: the strips beside it are worked out
// wide and held at the int range, which lies beyond every map and so reads as blocked.
bool RowBlocked(int64_t y, int64_t x1, int64_t x2) { return AreaObstructed(Saturate(x1), Saturate(y), Saturate(x2 - x1 + 1), 1); }

bool ColumnBlocked(int64_t x, int64_t y1, int64_t y2) { return AreaObstructed(Saturate(x), Saturate(y1), 1, Saturate(y2 - y1 + 1)); }

// Whether the pixels the player's box newly covers, displaced i pixels in dir, are blocked.
bool DisplacedBlocked(int dir, int64_t i, int64_t x, int64_t y, int64_t w, int64_t h) {
  switch (dir) {
    case 1: return RowBlocked(y - i, x, x + w - 1);
    case 2: return RowBlocked(y + h - 1 + i, x, x + w - 1);
    case 3: return ColumnBlocked(x - i, y, y + h - 1);
    case 4: return ColumnBlocked(x + w - 1 + i, y, y + h - 1);
    case 5: return RowBlocked(y - i, x - i, x + w - 1 - i) || ColumnBlocked(x - i, y - i, y + h - 1 - i);
    case 6: return RowBlocked(y - i, x + i, x + w - 1 + i) || ColumnBlocked(x + w - 1 + i, y - i, y + h - 1 - i);
    case 7: return RowBlocked(y + h - 1 + i, x - i, x + w - 1 - i) || ColumnBlocked(x - i, y + i, y + h - 1 + i);
    case 8: return RowBlocked(y + h - 1 + i, x + i, x + w - 1 + i) || ColumnBlocked(x + w - 1 + i, y + i, y + h - 1 + i);
    default: return true;
  }
}

// Pixel offsets of the eight probe directions.
const int kDirX[9] = {0, 0, 0, -1, 1, -1, 1, -1, 1};
const int kDirY[9] = {0, -1, 1, 0, 0, -1, -1, 1, 1};

// Tries one direction: n = MaxPlayerMove; a step of n pixels when n > 0.
bool TryStep(int dir) {
  int n = MaxPlayerMove(dir, playerstep);
  if (n <= 0) return false;
  myself->set_waypoint_relative(kDirX[dir] * n, kDirY[dir] * n, true);
  return true;
}

// A held direction: straight first, then (8-way only) the two diagonals beside it. A
// blocked try leaves the player facing the held direction.
bool TryHeld(int face, int straight, int side1, int side2) {
  myself->face = face;
  if (TryStep(straight)) return true;
  return playerdiagonals && (TryStep(side1) || TryStep(side2));
}

bool TryDiagonal(int dir, int face) {
  myself->face = face;
  return TryStep(dir);
}

bool TryMove() {
  if (up && left && TryDiagonal(5, 3)) return true;
  if (up && right && TryDiagonal(6, 4)) return true;
  if (down && left && TryDiagonal(7, 3)) return true;
  if (down && right && TryDiagonal(8, 4)) return true;
  if (up && TryHeld(1, 1, 5, 6)) return true;
  if (down && TryHeld(2, 2, 7, 8)) return true;
  if (left && TryHeld(3, 3, 5, 7)) return true;
  if (right && TryHeld(4, 4, 6, 8)) return true;
  return false;
}

// The action button: the entity in front with an activation script, else an adjacent zone.
void Activate() {
  int x = myself->getx(), y = myself->gety(), w = myself->hotw, h = myself->hoth;
  int tx = 0, ty = 0;
  switch (myself->face) {
    case 1: tx = Saturate(x + w / 2), ty = Saturate(y - int64_t(1)); break;
    case 2: tx = Saturate(x + w / 2), ty = Saturate((int64_t)y + h + 1); break;
    case 3: tx = Saturate(x - int64_t(1)), ty = Saturate(y + h / 2); break;
    case 4: tx = Saturate((int64_t)x + w + 1), ty = Saturate(y + h / 2); break;
  }
  int e = EntityAt(tx, ty);
  if (e >= 0 && entity[e]->script.length()) {
    Entity* target = entity[e];
    if (target->facesplayer && target->ready()) {
      switch (myself->face) {
        case 1: target->setface(2); break;
        case 2: target->setface(1); break;
        case 3: target->setface(4); break;
        case 4: target->setface(3); break;
        default: err("ProcessControls() - uwahh? invalid myself->face parameter");
      }
    }
    event_tx = target->getx() / 16;
    event_ty = target->gety() / 16;
    event_entity = e;
    std::string name = target->script.std();  // the script may change it while it runs
    RunScript(name.c_str());
    return;
  }
  int cx = tx / 16, cy = ty / 16;
  int z = current_map ? current_map->zone(cx, cy) : 0;
  if (z == 0 || z >= current_map->zonecount) return;
  const Zone& zone = current_map->zones[z];
  if (!zone.event[0] || !zone.adjacent) return;
  event_zone = z;
  event_tx = cx;
  event_ty = cy;
  std::string name = zone.event;
  RunScript(name.c_str());
}

}  // namespace

int MaxPlayerMove(int dir, int steps) {
  if (!myself) return 0;
  if (!myself->obstructable) return steps;
  int x = myself->getx(), y = myself->gety(), w = myself->hotw, h = myself->hoth;
  for (int i = 1; i <= steps; i++)
    if (DisplacedBlocked(dir, i, x, y, w, h)) return i - 1;
  return steps;
}

void ProcessControls() {
  UpdateControls();
  if (!myself || !myself->ready()) return;
  if (up && down) up = down = 0;
  if (left && right) left = right = 0;
  if (!playerdiagonals) {
    if ((up || down) && (left || right)) {
      if (lastplayerdir == 3 || lastplayerdir == 4) up = down = 0;
      else left = right = 0;
    } else {
      lastplayerdir = left ? 3 : right ? 4 : up ? 1 : down ? 2 : 0;
    }
  }
  if (TryMove()) return;
  if (!b1) return;
  kill_b1 = 1;
  b1 = 0;
  Activate();
}

void CheckZone() {
  if (!current_map) return;
  int z = current_map->zone(px, py);
  int r = rnd(0, 254);
  if (z < 0 || z >= current_map->zonecount) return;
  const Zone& zone = current_map->zones[z];
  if (r >= zone.chance) return;
  event_zone = z;
  event_tx = px;
  event_ty = py;
  std::string name = zone.event;
  RunScript(name.c_str());
}

}  // namespace h3
