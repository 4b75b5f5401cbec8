// seeds: tests/data/images
// Decodes arbitrary bytes as an image file of any format the loaders know, at 32 bpp.
#include <memory>

#include "fuzz/fuzz_support.h"
#include "graphics/draw.h"
#include "graphics/loadimage.h"

using namespace h3;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  h3fuzz::Init();
  h3fuzz::UseDepth(32);
  try {
    std::unique_ptr<image> img(image_FromMemory(data, size, "input", Transparency::alphaOrEntry0));
  } catch (const FatalError&) {
  }
  return 0;
}
