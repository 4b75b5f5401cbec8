// Entities: anything that stands and moves on the map (the player, people, objects), with
// 16.16 positions, a waypoint walked one pixel per movement step, the four movement
// behaviours (motionless, wander in zone, wander in a rectangle, movement script), chains
// of followers and drawing through the entity's sprite.
#pragma once

#include "core/string.h"

namespace h3 {

class CHR;
class Entity;

// The obstruct flag: reads as a bool, and every write also reaches the entity grid, which
// keeps the flags packed beside the hot boxes for its queries.
class ObstructFlag {
 public:
  explicit ObstructFlag(const Entity* owner) : owner_(owner) {}
  ObstructFlag(const ObstructFlag&) = delete;
  ObstructFlag& operator=(bool on);
  ObstructFlag& operator=(const ObstructFlag& other) { return *this = bool(other); }
  operator bool() const { return on_; }

 private:
  const Entity* owner_;
  bool on_ = false;
};

class Entity {
 public:
  Entity(int x, int y, const char* chrfile);
  ~Entity();

  int getx() const { return x / 65536; }
  int gety() const { return y / 65536; }
  void setxy(int x, int y);
  void setface(int f);
  void setspeed(int s);
  int getspeed() const { return speed; }
  void set_waypoint(int x, int y);
  void set_waypoint_relative(int dx, int dy, bool turn);
  int get_waypointx() const { return waypointx; }
  int get_waypointy() const { return waypointy; }
  bool ready() const;
  bool leaderidle() const;
  int get_leader_framect() const;
  void set_framect_follow(int n);
  void stalk(Entity* leader);
  void clear_stalk();
  void SetMotionless();
  void SetWanderZone();
  void SetWanderBox(int x1, int y1, int x2, int y2);
  void SetMoveScript(const char* script);
  void SetWanderDelay(int ticks);
  void set_chr(const string& chrfile);
  void think();
  void move_tick();
  bool ObstructDirTick(int dir);
  bool ObstructDir(int dir);
  void do_wanderzone();
  void do_wanderbox();
  void do_movescript();
  void draw();

  bool visible = true;
  bool facesplayer = false;
  ObstructFlag obstruct{this};
  bool obstructable = false;
  CHR* chr = nullptr;
  int x = 0, y = 0;  // top-left of the hot box, pixels * 65536
  int waypointx = 0, waypointy = 0;  // whole pixels
  int hotw = 0, hoth = 0;
  int speed = 100;
  int stepbudget = 0;
  int movecode = 0;
  unsigned int waituntil = 0;
  int wanderdelay = 75;
  int face = 2;
  int framect = 0;
  int specframe = 0;
  int frame = 0;
  int wanderx1 = 0, wandery1 = 0, wanderx2 = 0, wandery2 = 0;
  int stepsize = 16;
  int index = 0;
  string renderhook;
  string script;
  char movescript[256] = "";
  int movepos = 0;
  Entity* leader = nullptr;
  Entity* follower = nullptr;
  int trailx[16] = {}, traily[16] = {};
  int trailface[16] = {};

 private:
  // Puts the hot box's top-left at whole pixel (px, py) and keeps the entity grid current.
  void place(int px, int py);
  // One wander decision among the open sides (right, left, down, up).
  void wander(const bool closed[4]);
};

// Creates an entity at pixel (x, y) with that sprite file as number `entities`, and
// returns the number.
int AllocateEntity(int x, int y, const char* chrfile);
// Destroys every entity of the table and empties it (the map's destructor calls it).
void FreeEntities();

}  // namespace h3
