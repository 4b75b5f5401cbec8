// The map engine's global state as scripts and the frame loop see it: the current map, the
// entity table, the camera, the event variables, the hooks and the player settings.
#pragma once

#include <vector>

namespace h3 {

class MAP;
class Entity;

// The entity table grows as entities are created; 256 (the numbers a byte can hold) are
// always there, and the cap only stops a script that spawns without end.
constexpr int kMaxEntities = 65536;

// Frame loop.
extern char mapname[255];     // the map to run next; empty: the program ends
extern bool cheats;           // cheat mode (the map scroller)
extern MAP* current_map;      // null between maps
extern bool done;             // the frame loop ends after this pass
// Set by Map: the pass skips drawing and every running script stops before its next
// statement.
extern bool die;
extern int xwin, ywin;        // camera: map pixel at the screen's top-left
extern int cameratracking;    // 0 free, 1 player, 2 cameratracker, other: free and unclamped
extern int cameratracker;
extern int lastentitythink;
extern bool entitiespaused;
extern bool inscroller;
extern int event_tx, event_ty, event_zone, event_entity, event_param;
extern char renderfunc[255];  // render hook, run where the render string says R
extern char timerfunc[255];   // timer hook, run once per timer tick at page show

// Entities.
extern std::vector<Entity*> entity;  // entity[0 .. entities - 1]
extern int entities;

// Player.
extern Entity* myself;
extern int player;
extern int px, py;
extern int lastplayerdir;
extern int playerstep;
extern bool playerdiagonals;

// Whether e names an entity of the table (0 <= e < entities).
inline bool ValidEntity(int e) { return e >= 0 && e < entities; }

// Runs the timer hook once per pending hook tick (start of every page show).
void HookTimer();
// Runs the render hook, if one is set.
void HookRetrace();
// Runs one map from loading to unloading.
void Engine_Start(const char* name);

}  // namespace h3
