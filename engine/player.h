// Player control and zones: the direction controls move the player with pixel-exact
// collision and sliding, the action button activates what is in front of it, and stepping
// into a new cell fires that cell's zone with its chance.
#pragma once

namespace h3 {

void ProcessControls();
int MaxPlayerMove(int dir, int steps);
int EntityAt(int x, int y);
int EntityObsAt(int x, int y);
bool ObstructAt(int x, int y);
// Whether ObstructAt holds for any pixel of the rectangle (x, y, w, h).
bool AreaObstructed(int x, int y, int w, int h);
void CheckZone();

}  // namespace h3
