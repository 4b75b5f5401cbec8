// Image file decoding through the system's libraries: PNG (libpng), JPEG (libjpeg), GIF
// (giflib), BMP, PCX and TGA (SDL_image), always from bytes in memory.
#pragma once

#include <cstddef>
#include <vector>

namespace h3 {

// Decoded pixels before conversion: 8-bit palette indices, or red, green, blue bytes.
struct DecodedImage {
  int width = 0;
  int height = 0;
  bool paletted = false;
  int paletteBytes = 3;  // 3: red, green, blue; 4: with alpha (PNG tRNS, a GIF's transparent index)
  int paletteSize = 0;   // entries, at most 256
  std::vector<unsigned char> palette;
  std::vector<unsigned char> pixels;  // width x height indices, or width x height x 3 bytes
};

enum class DecodeResult { ok, unknown, tooLarge };

// Decoders refuse larger images before allocating, so no file makes them allocate without bound.
constexpr int kMaxImageSide = 32768;
constexpr long kMaxImagePixels = 4096L * 4096L;

// Finds the format from the bytes and decodes them; `out` is undefined unless ok.
DecodeResult image_Decode(const unsigned char* data, size_t size, DecodedImage& out);

}  // namespace h3
