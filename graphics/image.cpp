// Image surfaces: allocation with the ownership rule, the clip rectangle, and the
// globals of the current pixel format.
#include "graphics/image.h"

#include <cstdlib>

#include "core/log.h"

namespace h3 {

int vid_bpp = 16;
int vid_bytesperpixel = 2;
int vid_xres = 320;
int vid_yres = 240;
image* screen = nullptr;
int transColor = 0xF81F;
int tmask = 0xF7DE;

image::image(int w, int h) {
  width = w > 0 ? w : 0;
  height = h > 0 ? h : 0;
  pitch = width;
  bpp = vid_bpp;
  shell = false;
  size_t bytes = size_t(width) * size_t(height) * size_t(vid_bytesperpixel);
  // One byte at least, so that a zero-size image still has a pointer it owns. Zeroed, so a
  // new image is black rather than whatever the memory held (pages come zeroed lazily).
  data = calloc(bytes ? bytes : 1, 1);
  if (!data) err("Out of memory for a %dx%d image", w, h);
  SetClip(0, 0, width - 1, height - 1);
}

image::~image() {
  if (data && !shell) free(data);
}

void image::SetClip(int x1, int y1, int x2, int y2) {
  auto clampTo = [](int v, int size) {
    if (v < 0) v = 0;
    if (v >= size) v = size - 1;
    return v;
  };
  clip_x1 = clampTo(x1, width);
  clip_y1 = clampTo(y1, height);
  clip_x2 = clampTo(x2, width);
  clip_y2 = clampTo(y2, height);
}

void image::GetClip(int& x1, int& y1, int& x2, int& y2) const {
  x1 = clip_x1;
  y1 = clip_y1;
  x2 = clip_x2;
  y2 = clip_y2;
}

}  // namespace h3
