// The image loaders: find the file on disk or in a packfile, decode it from memory, apply
// the loader's transparency rule to the palette and convert to the current pixel format.
#include "graphics/loadimage.h"

#include <cstdio>
#include <string>
#include <vector>

#include "core/log.h"
#include "files/imagedecode.h"
#include "files/sandbox.h"
#include "files/vfile.h"

namespace h3 {

static const unsigned char kMagenta[3] = {255, 0, 255};

// Which palette entry becomes magenta under the rule; -1 for none.
static int transparentEntry(const DecodedImage& d, Transparency rule) {
  if (rule == Transparency::none) return -1;
  if (rule == Transparency::alphaOrEntry0 && d.paletteBytes == 4)
    for (int i = d.paletteSize - 1; i >= 1; i--)
      if (d.palette[(size_t)i * 4 + 3] == 0) return i;
  return 0;
}

image* image_FromMemory(const unsigned char* data, size_t size, const char* name, Transparency rule) {
  DecodedImage d;
  DecodeResult result = image_Decode(data, size, d);
  if (result == DecodeResult::tooLarge)
    err("loadimage: couldn't load image %s; it is larger than %d x %d pixels or %ld pixels in all", name,
        kMaxImageSide, kMaxImageSide, kMaxImagePixels);
  if (result != DecodeResult::ok) err("loadimage: couldn't load image %s; corona just bombed.", name);
  if (!d.paletted) return ImageFrom24bpp(d.pixels.data(), d.width, d.height);

  if (d.paletteBytes != 3 && d.paletteBytes != 4)
    err("loadimage: couldnt load image %s; unexpected pixel format", name);
  unsigned char palette[256 * 3] = {};  // indices beyond the file's palette read black
  for (int i = 0; i < d.paletteSize && i < 256; i++)
    for (int c = 0; c < 3; c++) palette[i * 3 + c] = d.palette[(size_t)i * d.paletteBytes + c];
  int key = transparentEntry(d, rule);
  if (key >= 0)
    for (int c = 0; c < 3; c++) palette[key * 3 + c] = kMagenta[c];
  return ImageFrom8bpp(d.pixels.data(), d.width, d.height, palette);
}

// The whole file: a plain file at the path first (whatever the packs hold) if the path stays
// in the game folder, then a virtual file. vopen turns the caller's backslashes into
// slashes, so from there on the messages name the path with slashes.
static std::vector<unsigned char> readImageFile(std::string& path) {
  std::vector<unsigned char> bytes;
  if (!sandbox_Refusal(path.c_str()) && Exist(path.c_str())) {
    if (FILE* f = fopen(path.c_str(), "rb")) {
      unsigned char buf[65536];
      for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;) bytes.insert(bytes.end(), buf, buf + n);
      fclose(f);
      return bytes;
    }
  }
  for (char& c : path)
    if (c == '\\') c = '/';
  VFILE* vf = vopen(path.c_str());
  if (!vf) err("loadimage: couldn't load image %s; couldnt find a file or a vfile", path.c_str());
  int size = filesize(vf);
  bytes.resize(size > 0 ? (size_t)size : 0);
  bytes.resize((size_t)vread(bytes.data(), size, vf));
  vclose(vf);
  return bytes;
}

static image* loadImage(const char* path, Transparency rule) {
  std::string name = path;
  std::vector<unsigned char> bytes = readImageFile(name);
  return image_FromMemory(bytes.data(), bytes.size(), name.c_str(), rule);
}

image* xLoadImage_int(const char* path, bool zeroTransparent) {
  return loadImage(path, zeroTransparent ? Transparency::entry0 : Transparency::none);
}

image* xLoadImage_int_respect8bitTransparency(const char* path) {
  return loadImage(path, Transparency::alphaOrEntry0);
}

image* xLoadImage(const char* path) { return xLoadImage_int(path, false); }
image* xLoadImage0(const char* path) { return xLoadImage_int(path, true); }
image* xLoadImage8(const char* path) { return xLoadImage_int_respect8bitTransparency(path); }

}  // namespace h3
