// Image files (PNG, JPEG, GIF, BMP, PCX, TGA) into images of the current pixel format,
// with the engine's colour-key transparency: a loader may turn one palette entry magenta.
#pragma once

#include <cstddef>

#include "graphics/image.h"

namespace h3 {

// Which palette entry a loader makes magenta.
enum class Transparency {
  none,         // colours kept as they are
  entry0,       // palette entry 0
  alphaOrEntry0 // the last entry from 1 up whose alpha is 0, else entry 0
};

// Decodes the file's bytes and converts them; every failure is fatal and names `name`.
image* image_FromMemory(const unsigned char* data, size_t size, const char* name, Transparency rule);

// A plain file at the path is read first, then a virtual file; the caller owns the image.
image* xLoadImage(const char* path);
image* xLoadImage0(const char* path);
image* xLoadImage8(const char* path);
image* xLoadImage_int(const char* path, bool zeroTransparent);
image* xLoadImage_int_respect8bitTransparency(const char* path);

}  // namespace h3
