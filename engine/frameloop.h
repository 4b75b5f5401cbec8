// The map frame loop: Engine_Start runs one map from loading to unloading; each pass reads
// the controls, lets the entities act once per elapsed timer tick, places the camera,
// draws the map through its render string and shows the page.
#pragma once

namespace h3 {

void Engine_Start(const char* name);
void TimedProcessEntities();
void ProcessEntities();
// Draws every entity in order of y (ties in number order) onto the screen.
void RenderEntities();
// Places the camera and draws the current map onto the screen.
void Render();
void MapScroller();

}  // namespace h3
