// Tiled maps as plain data: the map, its tilesets (inline or external), tile, object, image
// and group layers with their properties, read from the editor's XML (.tmx, .tsx) and JSON
// (.tmj, .tsj) files. Layer data arrives decoded, whatever its encoding.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace h3tools {

// Bits Tiled keeps at the top of a cell's tile id.
constexpr uint32_t kFlipH = 0x80000000u;
constexpr uint32_t kFlipV = 0x40000000u;
constexpr uint32_t kFlipD = 0x20000000u;
constexpr uint32_t kRotateHex = 0x10000000u;
constexpr uint32_t kFlipBits = kFlipH | kFlipV | kFlipD | kRotateHex;

struct TiledProperty {
  std::string name;
  std::string type = "string";  // string, int, float, bool, color, file, object, class
  std::string value;            // as written; bools "true"/"false"
};
using Properties = std::vector<TiledProperty>;

struct TiledObject {
  enum Shape { rectangle, ellipse, point, polygon, polyline, text, tile };
  int id = 0;
  std::string name, type;  // type: Tiled's "type", or "class" in later versions
  double x = 0, y = 0, w = 0, h = 0, rotation = 0;
  uint32_t gid = 0;  // tile objects
  Shape shape = rectangle;
  std::vector<std::pair<double, double>> points;  // polygon and polyline, relative to x, y
  bool templated = false;
  Properties props;
};

struct TiledFrame {
  int tileid = 0;
  int duration = 0;  // milliseconds
};

struct TiledTile {
  int id = 0;
  std::string image;  // image-collection tilesets: the tile's own picture, resolved
  int imagew = 0, imageh = 0;
  std::vector<TiledObject> shapes;  // the collision editor's objects
  std::vector<TiledFrame> animation;
  Properties props;
};

struct TiledTileset {
  int firstgid = 0;
  std::string file;  // the file that defines it (the map's own for an inline tileset)
  std::string name;
  int tilewidth = 0, tileheight = 0, spacing = 0, margin = 0, tilecount = 0, columns = 0;
  std::string image;  // the sheet, resolved against `file`'s folder; empty for a collection
  int imagewidth = 0, imageheight = 0;
  std::string trans;  // colour key "rrggbb", or empty
  int offsetx = 0, offsety = 0;
  Properties props;
  std::vector<TiledTile> tiles;  // only tiles with something to say (all of a collection)
};

struct TiledLayer {
  enum Kind { tile_layer, object_layer, image_layer, group_layer };
  Kind kind = tile_layer;
  std::string name;
  bool visible = true;
  double opacity = 1.0;
  double parallaxx = 1.0, parallaxy = 1.0;
  double offsetx = 0, offsety = 0;
  std::string tint;
  int w = 0, h = 0;
  std::vector<uint32_t> gids;  // w * h cells, flip bits included
  std::vector<TiledObject> objects;
  std::vector<TiledLayer> layers;  // a group's
  Properties props;
};

struct TiledMap {
  std::string file;
  std::string orientation = "orthogonal";
  int w = 0, h = 0, tilewidth = 0, tileheight = 0;
  bool infinite = false;
  std::string background;  // "aarrggbb" or "rrggbb", or empty
  Properties props;
  std::vector<TiledTileset> tilesets;  // by firstgid
  std::vector<TiledLayer> layers;
};

// Reads a .tmx or .tmj file (by its extension; anything else is tried as XML when it starts
// with '<' and as JSON otherwise), with its external tilesets. Refuses with a ToolError
// naming the file: not XML or JSON, missing attributes, layer data of the wrong length or
// in an unknown encoding, damaged compressed data, infinite maps.
TiledMap ReadTiledMap(const std::string& path);
// The same from bytes already read; external tilesets are found beside `path`.
TiledMap ParseTiledMap(const std::string& path, const std::string& text);

// The property of that name, or null.
const TiledProperty* FindProperty(const Properties& props, const std::string& name);

}  // namespace h3tools
