// The pixel surface every drawing routine works on, and the globals of the current
// pixel format (depth, mode size, screen, transparent colour, half-brightness mask).
#pragma once

namespace h3 {

// A rectangular surface in the pixel format of the current video mode. Pixel (x, y) is
// element y * pitch + x of data; pitch is in pixels, and a shell image (a window into
// another image, or the video back buffer) does not own its data.
class image {
 public:
  int width = 0;
  int height = 0;
  int pitch = 0;
  int clip_x1 = 0;  // the clip rectangle, every edge inclusive
  int clip_y1 = 0;
  int clip_x2 = -1;
  int clip_y2 = -1;
  int bpp = 0;  // 15, 16 or 32
  bool shell = false;
  void* data = nullptr;

  // No pixels: the creator fills every field (the video layer, ImageShell).
  image() = default;
  // width x height pixels of vid_bytesperpixel bytes each, contents undefined, clip set to
  // the whole image. A negative size is taken as 0; memory that cannot be had is fatal.
  image(int width, int height);
  ~image();
  image(const image&) = delete;
  image& operator=(const image&) = delete;

  // Clamps each coordinate into the image; crossed corners give an empty clip region.
  void SetClip(int x1, int y1, int x2, int y2);
  void GetClip(int& x1, int& y1, int& x2, int& y2) const;
};

extern int vid_bpp;            // 15, 16 or 32
extern int vid_bytesperpixel;  // 2 at 15 and 16 bpp, 4 at 32 bpp
extern int vid_xres;
extern int vid_yres;
extern image* screen;  // the back buffer as a shell image (image handle 1)
extern int transColor;  // skipped by every "T" operation; magenta after each table fill
extern int tmask;       // clears the lowest bit of every channel, for 50 % blending

// Conversion of loaded pixel data into new images of the current format (members of the
// drawing table, filled by dd_RegisterBlitters). Rows follow each other without padding.
// palette: 256 entries of red, green, blue. 24bpp: red, green, blue. 32bpp: blue, green,
// red and an ignored byte.
extern image* (*ImageFrom8bpp)(const unsigned char* pixels, int width, int height, const unsigned char* palette);
extern image* (*ImageFrom24bpp)(const unsigned char* pixels, int width, int height);
extern image* (*ImageFrom32bpp)(const unsigned char* pixels, int width, int height);

}  // namespace h3
