// Maps: layers of tile numbers drawn through the render string, the obstruction and zone
// layers with their zone records, the entities a map starts with and its code block.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace h3 {

class image;
class VSP;
struct VFILE;

constexpr char kMapSignature[6] = {'H', '3', 'M', 'A', 'P', 0};
constexpr int kMapVersion = 2;
constexpr int kMapHeaderSize = 1302;  // up to the first layer record
constexpr int kZoneRecordSize = 515;
constexpr int kEntityRecordSize = 1050;

struct Zone {
  char name[256] = "";
  char event[256] = "";
  int adjacent = 0;
  int chance = 0;  // fires when rnd(0, 254) < chance
  int spare = 0;
};

class Layer {
 public:
  explicit Layer(VFILE* f);
  Layer(const Layer&) = delete;
  Layer& operator=(const Layer&) = delete;

  int GetTile(int x, int y) const {
    return (x < 0 || y < 0 || x >= w || y >= h) ? 0 : tiles[(size_t)y * w + x];
  }
  void SetTile(int x, int y, int tile);
  void SetParallaxX(double p);
  void SetParallaxY(double p);

  int lucent = 0;
  int w = 0, h = 0;
  int xshift = 0, yshift = 0;
  double parallaxx = 1.0, parallaxy = 1.0;
  std::vector<uint16_t> tiles;
};

class MAP {
 public:
  explicit MAP(const char* filename);
  ~MAP();
  MAP(const MAP&) = delete;
  MAP& operator=(const MAP&) = delete;

  int zone(int x, int y) const;
  void SetZone(int x, int y, int zone);
  int obstruct(int x, int y) const;
  void SetObs(int x, int y, int obstile);
  int obstructpixel(int x, int y) const;
  void BlitLayer(int layer, int cols, int rows, int x, int y, image* dest);
  void TBlitLayer(int layer, int cols, int rows, int x, int y, image* dest);
  void render(int x, int y, image* dest);

  char path[256] = "";
  int startx = 0, starty = 0;
  int w = 0, h = 0;
  char name[256] = "";
  char tilesetfile[256] = "";
  char music[256] = "";
  char rstring[256] = "";
  char startfunction[256] = "";
  VSP* tileset = nullptr;
  int layercount = 0;
  std::vector<Layer*> layers;
  std::vector<unsigned char> obstructions;
  std::vector<uint16_t> zonemap;
  int zonecount = 0;
  std::vector<Zone> zones;
  int mapentitycount = 0;

 private:
  void Load(VFILE*& f, const char* filename);
  void LoadEntity(VFILE* f);
  void Release();
  void DrawLayer(int layer, int cols, int rows, int x, int y, image* dest, bool transparent);
};

// A map file as plain data, for the writer.
struct MAPLayerData {
  char name[256] = "";
  double parallaxx = 1.0, parallaxy = 1.0;
  int w = 0, h = 0;
  int lucent = 0;
  std::vector<uint16_t> tiles;  // w * h
};

struct MAPEntityData {
  int x = 0, y = 0;  // cells
  int face = 2;
  int obstructable = 0, obstruct = 0, facesplayer = 0;
  int speed = 100;
  int movecode = 0;  // 0 motionless, 1 wander zone, 2 wander box, 3 movement script
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int wanderdelay = 0;
  std::string movescript, chrfile, description, script;
};

struct MAPData {
  int version = kMapVersion;
  std::string name, tilesetfile, music, rstring, startfunction;
  int startx = 0, starty = 0;
  std::vector<MAPLayerData> layers;
  std::vector<unsigned char> obstructions;  // w * h of layer 0
  std::vector<uint16_t> zonemap;            // w * h of layer 0
  std::vector<Zone> zones;
  std::vector<MAPEntityData> entities;
  std::vector<unsigned char> code;  // the compiled-code block, appended as it is
};

// Reads a map file into plain data without loading anything it names (tools): the loader's
// records, checks and messages, no side effects. The code block is kept as it is.
void ReadMAP(const char* filename, MAPData& map);

// The file bytes; byte 10 holds the true offset of the code block.
std::vector<unsigned char> WriteMAP(const MAPData& map);
bool WriteMAP(const MAPData& map, const char* filename);

}  // namespace h3
