// Test helpers that build tilesets, sprites and maps as plain data and write them through
// the engine's own writers, so tests and game folders get well-formed files to start from.
#pragma once

#include <string>

#include "engine/chr.h"
#include "engine/map.h"
#include "engine/vsp.h"

namespace h3test {

struct RGB {
  int r, g, b;
};

// The colour of pixel (x, y) of tile t in MakeTileset: distinct per tile and never the
// transparent magenta.
RGB TileRGB(int tile, int x, int y);
// The colour of pixel (x, y) of frame f in MakeSprite.
RGB SpriteRGB(int frame, int x, int y);

// `count` tiles coloured by TileRGB, no animations, and `obstiles` obstruction tiles:
// tile 0 free, tile 1 fully blocked, tile 2 blocked in its left half (x < 8), tile 3 in
// its top half (y < 8), later ones fully blocked.
h3::VSPData MakeTileset(int count, int obstiles = 4);
void SetTilePixel(h3::VSPData& vsp, int tile, int x, int y, RGB c);
// A tileset animation of tiles first..last, pause ticks a step, of the given kind.
h3::VSPAnimation Anim(int first, int last, int pause, int kind);
// Makes every pixel of the tile for which keep(x, y) is false magenta (transparent).
template <class Fn>
void PunchTile(h3::VSPData& vsp, int tile, Fn keep) {
  for (int y = 0; y < 16; y++)
    for (int x = 0; x < 16; x++)
      if (!keep(x, y)) SetTilePixel(vsp, tile, x, y, {255, 0, 255});
}

// A 24-bit sprite of `frames` frames of w x h pixels coloured by SpriteRGB, hot box the
// whole frame, idle frame 0 for every facing, walking strands "F0W10" in all four facings.
h3::CHRData MakeSprite(int w = 16, int h = 16, int frames = 1);
void SetSpritePixel(h3::CHRData& chr, int frame, int x, int y, RGB c);

// A map of one w x h layer of tile 0 on that tileset, no obstruction, zone 0 everywhere with
// one zone record (zone 0, never fires), render string "1,E,R", no entities, and the empty
// code block (no functions).
h3::MAPData MakeMap(int w, int h, const std::string& tileset = "tiles.vsp");
// A layer of w x h cells holding tile `fill`.
h3::MAPLayerData MakeLayer(int w, int h, int fill = 0);
h3::MAPEntityData MakeEntity(int x, int y, const std::string& chrfile);

// Write into the current directory (or any path); a failed write fails the test.
void WriteTileset(const std::string& path, const h3::VSPData& vsp);
void WriteSprite(const std::string& path, const h3::CHRData& chr);
void WriteMapFile(const std::string& path, const h3::MAPData& map);
std::string Bytes(const std::vector<unsigned char>& bytes);

}  // namespace h3test
