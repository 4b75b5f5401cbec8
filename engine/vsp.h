// Tilesets: the tiles of a map pre-converted into one column image, the tile animations
// replayed lazily tick by tick whenever a tile is drawn, and the obstruction tiles.
#pragma once

#include <string>
#include <vector>

namespace h3 {

class image;
struct VFILE;

constexpr int kVSPSignature = 0x00505356;  // "VSP" and a zero
constexpr int kVSPVersion = 6;
constexpr int kTileBytes = 16 * 16 * 3;  // one tile of RGB pixels in the file
constexpr int kObsTileBytes = 16 * 16;

// One tile animation: the range first..last cycles once every pause + 1 ticks.
struct VSPAnimation {
  char label[256] = "";
  int first = 0;
  int last = 0;
  int pause = 0;  // 0: never steps
  int kind = 0;   // 0 forward, 1 backward, 2 random, 3 ping-pong, other: nothing
};

class VSP {
 public:
  explicit VSP(const char* filename);
  explicit VSP(VFILE* f);  // from the current position; the caller closes the file
  ~VSP();
  VSP(const VSP&) = delete;
  VSP& operator=(const VSP&) = delete;

  void LoadVSP(VFILE* f);
  void Blit(int x, int y, int tile, image* dest);
  void TBlit(int x, int y, int tile, image* dest);
  int GetObs(int obstile, int x, int y) const;
  void AnimateTiles();
  void AnimateTile(int animation, int tile);
  void ValidateAnimations();

  // Replays every timer tick since the last catch-up (the first step of every draw).
  void CatchUp();
  // The pixels of the tile actually drawn for `tile` (after its animation), checked.
  const void* TilePixels(int tile);

  int tilecount = 0;
  image* tileimage = nullptr;
  std::vector<VSPAnimation> animations;
  int animationcount = 0;
  std::vector<int> animationclock;
  std::vector<int> shown;
  std::vector<bool> backward;
  unsigned int lastanimated = 0;
  int obstilecount = 0;
  std::vector<unsigned char> obstiles;
};

// A tileset file as plain data, for the writer (tools, tests and fuzz seeds).
struct VSPData {
  int version = kVSPVersion;
  int tilesize = 16;
  int format = 0;  // pixel-format word, ignored by the loader
  int compression = 1;
  int tilecount = 0;
  std::vector<unsigned char> tiles;  // tilecount * 768 bytes: 16x16 pixels of red, green, blue
  std::vector<VSPAnimation> animations;
  int obstilecount = 0;
  std::vector<unsigned char> obstiles;  // obstilecount * 256 bytes
};

std::vector<unsigned char> WriteVSP(const VSPData& vsp);
bool WriteVSP(const VSPData& vsp, const char* filename);

}  // namespace h3
