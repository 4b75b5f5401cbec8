// seeds: tests/fuzz/seeds/tmx
// Reads arbitrary bytes as a Tiled XML map and imports it (tileset pictures made up to the
// sizes the file declares): damaged input must end in a refusal, never a crash or a hang.
#include "fuzz/tiled_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  h3fuzz::ImportTiled("input.tmx", data, size);
  return 0;
}
