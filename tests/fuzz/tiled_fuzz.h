// The shared body of the Tiled fuzz targets: parse the bytes as a map, import it with
// made-up tileset pictures, write the results with the engine's writers.
#pragma once

#include <algorithm>
#include <string>

#include "engine/map.h"
#include "engine/vsp.h"
#include "fuzz/fuzz_support.h"
#include "tools/authoring/tiled.h"
#include "tools/authoring/tiledimport.h"

namespace h3fuzz {

inline void ImportTiled(const char* name, const uint8_t* data, size_t size) {
  Init();
  std::string path = std::string(ScratchDir()) + "/" + name;
  try {
    h3tools::TiledMap map = h3tools::ParseTiledMap(path, std::string((const char*)data, size));
    h3tools::ImportOptions o;
    o.map_path = std::string(ScratchDir()) + "/out.map";
    // A picture of the size the tileset declares (bounded), its pixels varied enough to
    // have transparent, black and coloured ones.
    o.load_picture = [&map](const std::string& file) {
      int w = 64, h = 64;
      for (const h3tools::TiledTileset& ts : map.tilesets)
        if (ts.image == file && ts.imagewidth > 0 && ts.imageheight > 0) {
          w = std::min(ts.imagewidth, 512);
          h = std::min(ts.imageheight, 512);
        }
      h3tools::Picture p(w, h);
      for (size_t i = 0; i < p.px.size(); i++) p.px[i] = (uint8_t)(i * 37 >> 2);
      return p;
    };
    h3tools::ImportResult r = h3tools::ImportTiledMap(map, o);
    h3::WriteVSP(r.vsp);
    h3::WriteMAP(r.map);
  } catch (const h3tools::ToolError&) {
  }
}

}  // namespace h3fuzz
