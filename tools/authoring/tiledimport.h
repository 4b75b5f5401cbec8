// A Tiled map turned into the engine's map and tileset: tilesets merged and cut into 16x16
// tiles, flipped and animated tiles baked into extra tiles, layers in order as the render
// string, the obstruction layer, zones, entities, the start position and the map's settings.
#pragma once

#include <functional>
#include <string>

#include "engine/map.h"
#include "engine/vsp.h"
#include "tools/authoring/common.h"
#include "tools/authoring/tiled.h"

namespace h3tools {

struct ImportOptions {
  std::string map_path = "out.map";  // where the map goes: names in it are relative to its folder
  std::string tileset_path;          // where the tileset goes; empty: beside the map, .vsp
  int gamerate = 100;                // timer ticks per second, for animation pauses
  // Reads a tileset picture (ReadPNG when empty).
  std::function<Picture(const std::string& path)> load_picture;
};

struct ImportResult {
  h3::VSPData vsp;
  h3::MAPData map;
  std::string tileset_path;  // as resolved from the options
  Warnings warnings;
  std::string summary;  // one line: sizes and counts
};

// Refuses what the engine cannot show as Tiled does (ToolError, naming the map's file and
// what to change): other orientations, tile sizes that are not multiples of 16, tile ids
// beyond every tileset, properties of the wrong type, more obstruction tiles than fit.
ImportResult ImportTiledMap(const TiledMap& map, const ImportOptions& options);

}  // namespace h3tools
