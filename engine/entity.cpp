// Entities: construction, placement and the entity table (movement and drawing follow).
#include "engine/entity.h"

#include "engine/globals.h"

namespace h3 {

Entity::Entity(int x0, int y0, const char*) { setxy(x0, y0); }
Entity::~Entity() {}
void Entity::setxy(int nx, int ny) {
  x = nx * 65536;
  y = ny * 65536;
  waypointx = nx;
  waypointy = ny;
}
void Entity::setface(int f) { face = f; }
void Entity::setspeed(int s) { speed = s; }
void Entity::set_waypoint(int nx, int ny) {
  waypointx = nx;
  waypointy = ny;
}
void Entity::set_waypoint_relative(int dx, int dy, bool) { set_waypoint(waypointx + dx, waypointy + dy); }
bool Entity::ready() const { return getx() == waypointx && gety() == waypointy; }
bool Entity::leaderidle() const { return ready(); }
int Entity::get_leader_framect() const { return framect; }
void Entity::set_framect_follow(int n) { framect = n; }
void Entity::stalk(Entity*) {}
void Entity::clear_stalk() {}
void Entity::SetMotionless() { movecode = 0; }
void Entity::SetWanderZone() { movecode = 1; }
void Entity::SetWanderBox(int x1, int y1, int x2, int y2) {
  wanderx1 = x1, wandery1 = y1, wanderx2 = x2, wandery2 = y2;
  movecode = 2;
}
void Entity::SetMoveScript(const char*) { movecode = 3; }
void Entity::SetWanderDelay(int ticks) { wanderdelay = ticks; }
void Entity::set_chr(const string&) {}
void Entity::think() {}
void Entity::move_tick() {}
bool Entity::ObstructDirTick(int) { return false; }
bool Entity::ObstructDir(int) { return false; }
void Entity::do_wanderzone() {}
void Entity::do_wanderbox() {}
void Entity::do_movescript() {}
void Entity::draw() {}

int AllocateEntity(int x, int y, const char* chrfile) {
  if (entities >= kMaxEntities) return entities - 1;
  entity.push_back(new Entity(x, y, chrfile));
  entity[entities]->index = entities;
  return entities++;
}

void FreeEntities() {
  for (int i = 0; i < entities; i++) delete entity[i];
  entity.clear();
  entities = 0;
}

}  // namespace h3
