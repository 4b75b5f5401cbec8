// Entities: placement, turning, the step budget, one-pixel movement with trails and chains
// of followers, the wander behaviours, the movement-script interpreter and drawing.
#include "engine/entity.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>

#include "core/log.h"
#include "core/scripthost.h"
#include "core/text.h"
#include "core/timer.h"
#include "engine/chr.h"
#include "engine/entitygrid.h"
#include "engine/globals.h"
#include "engine/coords.h"
#include "engine/map.h"
#include "engine/player.h"
#include "graphics/image.h"

namespace h3 {

namespace {

// Positions are 16.16 fixed point in an int, so whole pixels stay within +-32767; every
// position and waypoint is kept there (a spawn far off the map would overflow otherwise).
constexpr int kPixelLimit = 32767;
// A speed so large that one tick would take seconds of steps is cut to this many steps
// (far more pixels than any map is wide).
constexpr long long kMaxStepsPerTick = 4096;

int ClampPixel(long long v) { return (int)std::max<long long>(-kPixelLimit, std::min<long long>(kPixelLimit, v)); }

// atoi without its overflow: an optional sign and digits after blanks, 0 when none, the
// value held at the int range.
int ScriptNumber(const char* s) {
  while (*s == ' ' || (*s >= '\t' && *s <= '\r')) s++;
  bool negative = *s == '-';
  if (*s == '-' || *s == '+') s++;
  long long v = 0;
  while (*s >= '0' && *s <= '9') {
    if (v < 1LL << 32) v = v * 10 + (*s - '0');
    s++;
  }
  if (negative) v = -v;
  return Saturate(v);
}

// systemtime + ticks as the unsigned wake-up time; a negative wait does not wait.
unsigned WakeAt(int ticks) {
  long long t = (long long)systemtime + std::max(ticks, 0);
  return (unsigned)std::min<long long>(std::max<long long>(t, 0), UINT_MAX);
}

// Where map pixel `at` lands on the screen for a camera at `cam` (scripts may put the camera
// anywhere in the int range).
int ScreenOffset(int at, int cam) { return FarOff((int64_t)at - cam); }

bool MapZonesDiffer(int cx, int cy, int nx, int ny) {
  if (!current_map) return false;
  return current_map->zone(nx, ny) != current_map->zone(cx, cy);
}

}  // namespace

ObstructFlag& ObstructFlag::operator=(bool on) {
  on_ = on;
  entity_grid.FlagChanged(owner_);
  return *this;
}

Entity::Entity(int x0, int y0, const char* chrfile) {
  setxy(x0, y0);
  setspeed(100);
  chr = RequestCHR(chrfile);
  hotw = chr->hotw;
  hoth = chr->hoth;
}

Entity::~Entity() {
  clear_stalk();
  if (follower) follower->leader = nullptr;
  follower = nullptr;
}

void Entity::place(int px, int py) {
  x = px * 65536;
  y = py * 65536;
  entity_grid.Moved(this);
}

void Entity::setxy(int nx, int ny) {
  nx = ClampPixel(nx);
  ny = ClampPixel(ny);
  // The whole chain behind this entity goes to the same spot.
  for (Entity* e = this; e; e = e->follower) {
    e->place(nx, ny);
    e->waypointx = nx;
    e->waypointy = ny;
    for (int i = 0; i < 16; i++) {
      e->trailx[i] = e->x;
      e->traily[i] = e->y;
      e->trailface[i] = 2;
    }
  }
}

void Entity::setface(int f) { face = f; }

void Entity::setspeed(int s) {
  for (Entity* e = this; e; e = e->follower) e->speed = s;
}

void Entity::set_waypoint(int nx, int ny) {
  waypointx = ClampPixel(nx);
  waypointy = ClampPixel(ny);
  if (waypointy > gety()) face = 2;
  if (waypointy < gety()) face = 1;
  if (waypointx > getx()) face = 4;
  if (waypointx < getx()) face = 3;
}

void Entity::set_waypoint_relative(int dx, int dy, bool turn) {
  waypointx = ClampPixel((long long)waypointx + dx);
  waypointy = ClampPixel((long long)waypointy + dy);
  if (!turn) return;
  if (dy > 0) face = 2;
  if (dy < 0) face = 1;
  if (dx > 0) face = 4;
  if (dx < 0) face = 3;
}

bool Entity::ready() const { return getx() == waypointx && gety() == waypointy; }

static const Entity* Head(const Entity* e) {
  while (e->leader) e = e->leader;
  return e;
}

bool Entity::leaderidle() const { return Head(this)->ready(); }

int Entity::get_leader_framect() const { return Head(this)->framect; }

void Entity::set_framect_follow(int n) {
  for (Entity* e = this; e; e = e->follower) e->framect = n;
}

void Entity::stalk(Entity* l) {
  if (!l) {
    clear_stalk();
    return;
  }
  // Following an entity that already walks behind this one (or itself) would close the
  // chain into a ring that every chain walk goes round for ever: refused.
  for (const Entity* e = l; e; e = e->leader)
    if (e == this) return;
  clear_stalk();
  if (l->follower && l->follower != this) l->follower->leader = nullptr;  // it walks alone now
  leader = l;
  l->follower = this;
  int tx = l->trailx[15], ty = l->traily[15];
  for (int i = 0; i < 16; i++) {
    trailx[i] = tx;
    traily[i] = ty;
    trailface[i] = 2;
  }
  place(tx / 65536, ty / 65536);
  waypointx = getx();
  waypointy = gety();
  movecode = 0;
  obstruct = false;
  obstructable = false;
  waituntil = 0;
  set_framect_follow(get_leader_framect());
}

void Entity::clear_stalk() {
  if (!leader) return;
  leader->follower = nullptr;
  leader = nullptr;
}

void Entity::SetMotionless() {
  clear_stalk();
  set_waypoint(getx(), gety());
  movecode = 0;
  waituntil = 0;
}

void Entity::SetWanderZone() {
  clear_stalk();
  set_waypoint(getx(), gety());
  movecode = 1;
}

void Entity::SetWanderBox(int x1, int y1, int x2, int y2) {
  clear_stalk();
  set_waypoint(getx(), gety());
  wanderx1 = x1;
  wandery1 = y1;
  wanderx2 = x2;
  wandery2 = y2;
  movecode = 2;
}

void Entity::SetMoveScript(const char* s) {
  clear_stalk();
  set_waypoint(getx(), gety());
  snprintf(movescript, sizeof movescript, "%s", s ? s : "");
  movepos = 0;
  movecode = 3;
}

void Entity::SetWanderDelay(int ticks) { wanderdelay = ticks; }

void Entity::set_chr(const string& chrfile) {
  chr = RequestCHR(chrfile.c_str());
  specframe = 0;
  framect = 0;
  frame = 0;
}

void Entity::think() {
  if (waituntil > (unsigned)systemtime) {
    framect = 0;
    return;
  }
  // A negative speed gives no steps and leaves the budget as it is.
  long long budget = (long long)stepbudget + std::max(speed, 0);
  long long n = std::min(budget / 100, kMaxStepsPerTick);
  stepbudget = (int)(budget % 100);
  for (long long i = 0; i < n; i++) {
    if (ready()) {
      switch (movecode) {
        case 0:
          if (this == myself && !ScriptRunning()) ProcessControls();
          // Still standing and motionless: every remaining step would do the same.
          if (ready() && movecode == 0) return;
          break;
        case 1: do_wanderzone(); break;
        case 2: do_wanderbox(); break;
        case 3: do_movescript(); break;
        default: err("Entity::think(), unknown movecode value");
      }
    }
    if (!ready()) move_tick();
  }
}

void Entity::move_tick() {
  if (this != myself && !leader && obstructable) {
    if (face < 1 || face > 4) err("Entity::move_tick() - bad face value!!");
    if (ObstructDirTick(face)) return;
  }
  // Each entity of the chain steps in turn, so a follower takes its leader's oldest trail
  // entry after the leader has pushed its own position into the trail.
  for (Entity* e = this; e; e = e->follower) {
    e->framect++;
    for (int i = 15; i > 0; i--) {
      e->trailx[i] = e->trailx[i - 1];
      e->traily[i] = e->traily[i - 1];
      e->trailface[i] = e->trailface[i - 1];
    }
    e->trailx[0] = e->x;
    e->traily[0] = e->y;
    e->trailface[0] = e->face;
    if (e->leader) {
      const Entity* l = e->leader;
      e->place(l->trailx[15] / 65536, l->traily[15] / 65536);
      e->face = l->trailface[15];
      e->set_waypoint(e->getx(), e->gety());
    } else {
      int nx = e->getx(), ny = e->gety();
      if (e->waypointx != nx) nx += e->waypointx > nx ? 1 : -1;
      if (e->waypointy != ny) ny += e->waypointy > ny ? 1 : -1;
      e->place(nx, ny);
    }
  }
}

// The hot box's size comes from the sprite file as any int: the strips beside it are placed
// in a wider type and held at the int range (beyond the map either way, so blocked).
static int Offset(int at, int64_t by) { return Saturate(at + by); }

bool Entity::ObstructDirTick(int dir) {
  if (!obstructable) return false;
  int ex = getx(), ey = gety();
  switch (dir) {
    case 1: return AreaObstructed(ex, ey - 1, hotw, 1);
    case 2: return AreaObstructed(ex, Offset(ey, hoth), hotw, 1);
    case 3: return AreaObstructed(ex - 1, ey, 1, hoth);
    case 4: return AreaObstructed(Offset(ex, hotw), ey, 1, hoth);
    default: return false;
  }
}

bool Entity::ObstructDir(int dir) {
  if (!obstructable) return false;
  int ex = getx(), ey = gety();
  switch (dir) {
    case 1: return AreaObstructed(ex, Offset(ey, -(int64_t)hoth), hotw, hoth);
    case 2: return AreaObstructed(ex, Offset(ey, hoth), hotw, hoth);
    case 3: return AreaObstructed(Offset(ex, -(int64_t)hotw), ey, hotw, hoth);
    case 4: return AreaObstructed(Offset(ex, hotw), ey, hotw, hoth);
    default: return false;
  }
}

// Picks an open side at random (0 right, 1 left, 2 down, 3 up) and walks one cell that
// way, with the wander pause starting at the decision; nothing when every side is closed.
void Entity::wander(const bool closed[4]) {
  if (closed[0] && closed[1] && closed[2] && closed[3]) return;
  waituntil = WakeAt(wanderdelay);
  int side;
  do side = rnd(0, 3);
  while (closed[side]);
  static const int dx[4] = {16, -16, 0, 0}, dy[4] = {0, 0, 16, -16};
  set_waypoint_relative(dx[side], dy[side], true);
}

void Entity::do_wanderbox() {
  int cx = getx() / 16, cy = gety() / 16;
  bool closed[4] = {
      cx + 1 > wanderx2 || ObstructDir(4),
      cx - 1 < wanderx1 || ObstructDir(3),
      cy + 1 > wandery2 || ObstructDir(2),
      cy - 1 < wandery1 || ObstructDir(1),
  };
  wander(closed);
}

void Entity::do_wanderzone() {
  int cx = getx() / 16, cy = gety() / 16;
  bool closed[4] = {
      MapZonesDiffer(cx, cy, cx + 1, cy) || ObstructDir(4),
      MapZonesDiffer(cx, cy, cx - 1, cy) || ObstructDir(3),
      MapZonesDiffer(cx, cy, cx, cy + 1) || ObstructDir(2),
      MapZonesDiffer(cx, cy, cx, cy - 1) || ObstructDir(1),
  };
  wander(closed);
}

void Entity::do_movescript() {
  if (movepos == 0) stepsize = 16;
  auto at = [&](int i) { return i < (int)sizeof movescript ? movescript[i] : '\0'; };
  while (isdigit((unsigned char)at(movepos)) || at(movepos) == ' ' || at(movepos) == '-') movepos++;
  char c = (char)toupper((unsigned char)at(movepos));

  if (c == 'U' || c == 'D' || c == 'L' || c == 'R') {
    int dx = 0, dy = 0;
    for (int letters = 0; letters < 2; letters++) {
      char d = (char)toupper((unsigned char)at(movepos));
      if (d != 'U' && d != 'D' && d != 'L' && d != 'R') break;
      if (letters == 0) setface(d == 'U' ? 1 : d == 'D' ? 2 : d == 'L' ? 3 : 4);
      if (d == 'U') dy = -1;
      if (d == 'D') dy = 1;
      if (d == 'L') dx = -1;
      if (d == 'R') dx = 1;
      movepos++;
    }
    long long n = ScriptNumber(movescript + movepos);
    set_waypoint_relative(ClampPixel(n * dx * stepsize), ClampPixel(n * dy * stepsize), false);
    return;
  }

  int n = c ? ScriptNumber(movescript + movepos + 1) : 0;
  switch (c) {
    case '\0':
    case 'H':
      stepsize = 0;
      movepos = 0;
      movecode = 0;
      framect = 0;
      return;
    case 'B': movepos = 0; return;
    case 'F': {
      // Script facings count 0 down, 1 up, 2 left, 3 right; other values do not turn.
      static const int faces[4] = {2, 1, 3, 4};
      if (n >= 0 && n < 4) setface(faces[n]);
      break;
    }
    case 'P': stepsize = 1; break;
    case 'T': stepsize = 16; break;
    case 'S': setspeed(n); break;
    case 'W': waituntil = WakeAt(n); break;
    case 'X': set_waypoint(ClampPixel(n * 16LL), gety()); break;
    case 'Y': set_waypoint(getx(), ClampPixel(n * 16LL)); break;
    case 'Z': specframe = n; break;
    default: err("Entity::do_movescript(), unidentify movescript command");
  }
  movepos++;
}

void Entity::draw() {
  if (!visible || !chr) return;
  bool standing = leaderidle();
  if (standing) framect = 0;
  if (specframe) frame = specframe;
  // A standing entity with a facing outside 1-4 shows its idle frame facing down.
  else if (standing) frame = chr->idleframe[face >= 1 && face <= 4 ? face : 2];
  else frame = chr->GetFrame(face, framect);
  if (renderhook.length()) {
    event_entity = index;
    RunScript(renderhook.c_str());
    return;
  }
  chr->render(ScreenOffset(getx(), xwin), ScreenOffset(gety(), ywin), frame, screen);
}

int AllocateEntity(int x, int y, const char* chrfile) {
  if (entities >= kMaxEntities) err("AllocateEntity() - too many entities (at most %d)", kMaxEntities);
  Entity* e = new Entity(x, y, chrfile);
  e->index = entities;
  entity.push_back(e);
  entities++;
  entity_grid.Moved(e);
  return e->index;
}

void FreeEntities() {
  for (Entity* e : entity) delete e;
  entity.clear();
  entities = 0;
  myself = nullptr;
  player = -1;
  entity_grid.Clear();
}

}  // namespace h3
