// Helpers of the authoring-tool tests: running a tool, tile sheets with a distinct colour
// for every pixel of every tile, and Tiled layer data in each of the editor's encodings.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/authoring/common.h"

namespace h3test {

struct ToolRun {
  int status;
  std::string out, err;
};
// Runs `tool` with the arguments (a shell word list) in the current folder.
ToolRun RunTool(const std::string& tool, const std::string& args, const std::string& env = "");

// The colour of pixel (x, y) of tile t of sheet s: distinct across tiles, sheets and
// pixels, never black or magenta, and no two pixels of a tile alike (so every flip shows).
void SheetColour(int s, int t, int x, int y, uint8_t rgba[4]);
// A sheet of `count` tiles of `size` pixels in `columns`, coloured by SheetColour; tiles
// listed in `holes` get a transparent pixel wherever (x + y) % 4 == 0.
h3tools::Picture MakeSheet(int s, int count, int columns, int size = 16, const std::vector<int>& holes = {},
                           int margin = 0, int spacing = 0);

enum class Encoding { csv, xml, base64, zlib, gzip, zstd };
// The <data> element of a TMX layer.
std::string TmxData(const std::vector<uint32_t>& gids, Encoding e);
// The "data" (and encoding and compression) members of a TMJ layer, without braces.
std::string TmjData(const std::vector<uint32_t>& gids, Encoding e);

}  // namespace h3test
