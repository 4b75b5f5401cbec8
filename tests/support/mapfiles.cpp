// Tilesets, sprites and maps for tests, built as plain data and written by the engine's
// writers.
#include "support/mapfiles.h"

#include <gtest/gtest.h>

namespace h3test {

// Fills engine data structures with computed contents, so that tests know the value of each pixel
// and cell in advance. The Make functions size the buffers first and then pass colours to the
// matching Set function, which turns coordinates into a byte offset. Tests may change the returned
// data before handing it to the Write functions, which record a failed write as a test failure.
// The colour functions mask off low bits, so a pass through 16-bit colour loses nothing.
RGB TileRGB(int tile, int x, int y) { return {(tile * 53 + 20) & 0xF8, (x * 16 + 8) & 0xFC, (y * 16 + 8 + tile) & 0xF8}; }

// Green is at least 16, so no pixel can equal the magenta (255, 0, 255). Frame 6 gives 240 % 232 +
// 16 = 24.
RGB SpriteRGB(int frame, int x, int y) { return {(x * 8 + 64) & 0xF8, (frame * 40 % 232 + 16) & 0xFC, (y * 8 + 32) & 0xF8}; }

h3::VSPData MakeTileset(int count, int obstiles) {
  h3::VSPData v;
  v.tilecount = count;
  v.tiles.resize((size_t)count * h3::kTileBytes);
  for (int t = 0; t < count; t++)
    for (int y = 0; y < 16; y++)
      for (int x = 0; x < 16; x++) SetTilePixel(v, t, x, y, TileRGB(t, x, y));
  v.obstilecount = obstiles;
  v.obstiles.assign((size_t)obstiles * h3::kObsTileBytes, 0);
  // Starts at 1 so that tile 0 keeps the zeros of assign and stays free. The offsets count one
  // byte per pixel, 256 per tile.
  for (int o = 1; o < obstiles; o++)
    for (int y = 0; y < 16; y++)
      for (int x = 0; x < 16; x++) v.obstiles[o * 256 + y * 16 + x] = (o == 2 ? x < 8 : o == 3 ? y < 8 : true);
  return v;
}

void SetTilePixel(h3::VSPData& vsp, int tile, int x, int y, RGB c) {
  size_t at = (size_t)tile * h3::kTileBytes + (y * 16 + x) * 3;
  vsp.tiles[at] = (unsigned char)c.r;
  vsp.tiles[at + 1] = (unsigned char)c.g;
  vsp.tiles[at + 2] = (unsigned char)c.b;
}

h3::VSPAnimation Anim(int first, int last, int pause, int kind) {
  h3::VSPAnimation a;
  a.first = first;
  a.last = last;
  a.pause = pause;
  a.kind = kind;
  return a;
}

h3::CHRData MakeSprite(int w, int h, int frames) {
  h3::CHRData c;
  c.framew = c.hotw = w;
  c.frameh = c.hoth = h;
  c.framecount = frames;
  for (int d = 0; d < 4; d++) c.strands[d] = "F0W10";
  // Three bytes per pixel, which fits SetSpritePixel only while bpp keeps its 24-bit default.
  c.pixels.resize((size_t)frames * w * h * 3);
  for (int f = 0; f < frames; f++)
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) SetSpritePixel(c, f, x, y, SpriteRGB(f, x, y));
  return c;
}

void SetSpritePixel(h3::CHRData& chr, int frame, int x, int y, RGB c) {
  int bytes = chr.bpp / 8;
  size_t at = (((size_t)frame * chr.frameh + y) * chr.framew + x) * bytes;
  // Pixels are stored red first at 24 bits but blue first otherwise, where a fourth byte is left
  // as it was.
  if (chr.bpp == 24) {
    chr.pixels[at] = (unsigned char)c.r;
    chr.pixels[at + 1] = (unsigned char)c.g;
    chr.pixels[at + 2] = (unsigned char)c.b;
  } else {
    chr.pixels[at] = (unsigned char)c.b;
    chr.pixels[at + 1] = (unsigned char)c.g;
    chr.pixels[at + 2] = (unsigned char)c.r;
  }
}

h3::MAPLayerData MakeLayer(int w, int h, int fill) {
  h3::MAPLayerData l;
  l.w = w;
  l.h = h;
  l.tiles.assign((size_t)w * h, (uint16_t)fill);
  return l;
}

h3::MAPData MakeMap(int w, int h, const std::string& tileset) {
  h3::MAPData m;
  m.name = "test map";
  m.tilesetfile = tileset;
  m.rstring = "1,E,R";
  m.layers.push_back(MakeLayer(w, h));
  // Both grids follow the size of layer 0; layers that a test adds later may differ in size.
  m.obstructions.assign((size_t)w * h, 0);
  m.zonemap.assign((size_t)w * h, 0);
  m.zones.resize(1);
  m.code.assign(4, 0);  // a code block without functions
  return m;
}

h3::MAPEntityData MakeEntity(int x, int y, const std::string& chrfile) {
  h3::MAPEntityData e;
  e.x = x;
  e.y = y;
  e.chrfile = chrfile;
  return e;
}

void WriteTileset(const std::string& path, const h3::VSPData& vsp) {
  EXPECT_TRUE(h3::WriteVSP(vsp, path.c_str())) << path;
}

void WriteSprite(const std::string& path, const h3::CHRData& chr) {
  EXPECT_TRUE(h3::WriteCHR(chr, path.c_str())) << path;
}

void WriteMapFile(const std::string& path, const h3::MAPData& map) {
  EXPECT_TRUE(h3::WriteMAP(map, path.c_str())) << path;
}

std::string Bytes(const std::vector<unsigned char>& bytes) { return std::string(bytes.begin(), bytes.end()); }

}  // namespace h3test
