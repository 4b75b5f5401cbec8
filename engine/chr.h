// Character sprites: a strip of frames with a hot box, idle frames and walking strands in
// the F/W animation language, loaded through a cache of 256 slots shared by the entities.
#pragma once

#include <string>
#include <vector>

#include "core/string.h"

namespace h3 {

class image;

constexpr int kCHRSignature = 0x00524843;  // "CHR" and a zero
constexpr int kCHRVersion = 5;
constexpr int kMaxStrand = 253;  // longest strand text in the file
constexpr int kCHRSlots = 256;

class CHR {
 public:
  explicit CHR(const char* filename);
  ~CHR();
  CHR(const CHR&) = delete;
  CHR& operator=(const CHR&) = delete;

  // Draws frame `frame` transparently with the hot box's top-left at (x, y).
  void render(int x, int y, int frame, image* dest);
  // The frame at animation tick `tick` of direction dir (1-4); tick is reduced modulo the
  // strand's length and stored back.
  int GetFrame(int dir, int& tick);
  int GetAnimLength(const char* text);
  void ParseAnimation(int dir, const char* text);
  // Reads the number of a command at the parse position.
  int GetArg();

  image* frames = nullptr;
  image* frameview = nullptr;  // a shell aimed at the frame being drawn
  int framew = 0, frameh = 0;
  int hotx = 0, hoty = 0;
  int hotw = 0, hoth = 0;
  int framecount = 0;
  int idleframe[5] = {};  // by facing: 1 up, 2 down, 3 left, 4 right
  int strandlength[9] = {};
  std::vector<int> strand[9];  // by direction 1-8
  std::string strandtext[9];   // each strand's text as the file holds it (tools)
  int bpp = 24;                // of the file's frame data
  string filename;

 private:
  const char* parsepos_ = nullptr;
};

// The cached sprite of that file name (compared ignoring case), loaded when needed.
CHR* RequestCHR(const char* filename);
// Frees every cached sprite no entity uses; true if any was freed.
bool CleanupCHRs();
// Frees every cached sprite whether used or not (program end, tests).
void FreeAllCHRs();

// A sprite file as plain data, for the writer.
struct CHRData {
  int version = kCHRVersion;
  int bpp = 24;  // 24: red, green, blue; 32: blue, green, red, ignored
  int hotx = 0, hoty = 0, hotw = 16, hoth = 16;
  int framew = 16, frameh = 16;
  int framecount = 1;
  int idle[4] = {};  // in file order: down, up, left, right
  std::string strands[8];  // in file order: down, up, left, right, 5, 6, 7, 8
  std::vector<unsigned char> pixels;  // framecount * framew * frameh * bpp / 8 bytes
};

std::vector<unsigned char> WriteCHR(const CHRData& chr);
bool WriteCHR(const CHRData& chr, const char* filename);

}  // namespace h3
