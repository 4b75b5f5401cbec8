// seeds: tests/fuzz/seeds/vsp
// Loads arbitrary bytes as a tileset, then draws tiles through the animation catch-up and
// reads obstruction tiles; damaged files must end in errors, never crash or over-allocate.
#include <memory>

#include "core/timer.h"
#include "engine/vsp.h"
#include "fuzz/fuzz_support.h"
#include "graphics/draw.h"

using namespace h3;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  h3fuzz::Init();
  h3fuzz::UseDepth(16);
  std::string path = h3fuzz::WriteInput("input.vsp", data, size);
  systemtime = 100;
  try {
    VSP vsp(path.c_str());
    image dest(40, 40);
    for (int t = 0; t < vsp.tilecount && t < 64; t++) {
      systemtime += 1;
      vsp.Blit(t % 3 * 16 - 8, t % 2 * 16 - 4, t, &dest);
      vsp.TBlit(20, 20, t, &dest);
    }
    for (int o = -1; o <= vsp.obstilecount && o < 64; o++) vsp.GetObs(o, o & 15, o >> 2);
  } catch (const FatalError&) {
  }
  return 0;
}
