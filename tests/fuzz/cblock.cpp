// seeds: tests/fuzz/seeds/cblock
// Reads arbitrary bytes as a compressed block; the first two bytes choose the size wanted.
#include <vector>

#include "files/cblock.h"
#include "fuzz/fuzz_support.h"

using namespace h3;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  h3fuzz::Init();
  if (size < 2) return 0;
  int n = data[0] | data[1] << 8;
  std::string path = h3fuzz::WriteInput("input.blk", data + 2, size - 2);
  std::vector<unsigned char> dest(n + 1);
  VFILE* f = vopen(path.c_str());
  try {
    cvread(dest.data(), n, f);
  } catch (const FatalError&) {
  }
  vclose(f);
  return 0;
}
