// Game folders for the map engine's tests: a map with its tileset and sprites, the system
// script and the map's script, run through the real program headless under fixed ticks.
#pragma once

#include <map>
#include <string>
#include <utility>

#include "support/fixtures.h"
#include "support/mapfiles.h"

namespace h3test {

// The lines a script logged with the marker "@ " (without it), each ended by ';'; after
// them "Exiting: MESSAGE" when the run ended in a fatal error.
std::string Marked(const RunResult& r);

// Helpers every system.hc of these games has: pos(e) "x,y" in pixels, st(e) "x,y fFACE",
// mark(s) logs s with the marker; the globals e, f, p (entity numbers) and ticks.
extern const char* const kMapPrelude;

// t.map on tiles.vsp with the sprites below; t.hc is `map_hc` and "start" its start-up
// function; autoexec runs t.map. more_maps are further maps (file name -> map and script).
struct MapGame {
  h3::MAPData map = MakeMap(20, 15);
  h3::VSPData tiles = MakeTileset(4);
  std::map<std::string, h3::CHRData> sprites = {{"hero.chr", MakeSprite(16, 16, 4)}};
  std::map<std::string, std::pair<h3::MAPData, std::string>> more_maps;
  std::string map_hc;
  std::string system_extra;  // more system.hc text
  std::string cfg;           // halda.cfg
  int frames = 400;          // HALDA3_MAX_FRAMES
  int fixed_ticks = 1;       // HALDA3_FIXED_TICKS: timer ticks per page

  // Writes the folder into the current directory and runs it there.
  RunResult Run();
  // start() runs `setup`, then the render hook runs `each` and logs `watch` (a string
  // expression) on every drawn frame, that is after 0, 1, 2 ... entity ticks, and ends the
  // program after `ticks` ticks (an empty watch logs nothing by itself). Returns Marked.
  std::string Trace(const std::string& setup, const std::string& watch, int ticks, const std::string& each = "");
};

}  // namespace h3test
