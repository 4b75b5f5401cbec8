// seeds: tests/fuzz/seeds/chr
// Loads arbitrary bytes as a character sprite, then walks its strands and draws its frames
// and idle frames; damaged files must end in errors, never crash or over-allocate.
#include "engine/chr.h"
#include "fuzz/fuzz_support.h"
#include "graphics/draw.h"

using namespace h3;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  h3fuzz::Init();
  h3fuzz::UseDepth(32);
  std::string path = h3fuzz::WriteInput("input.chr", data, size);
  try {
    CHR chr(path.c_str());
    image dest(48, 48);
    for (int dir = 1; dir <= 4; dir++)
      for (int tick = -3; tick < 40; tick += 7) {
        int t = tick;
        int frame = chr.GetFrame(dir, t);
        if (frame >= 0 && frame < chr.framecount) chr.render(tick, dir * 9, frame, &dest);
      }
    for (int f = 0; f < chr.framecount && f < 16; f++) chr.render(f * 3 - 10, 5, f, &dest);
    chr.render(0, 0, chr.idleframe[2], &dest);  // an idle frame outside the strip is an error
  } catch (const FatalError&) {
  }
  return 0;
}
