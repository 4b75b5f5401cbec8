// The drawing function table: every Part draws through these pointers, which
// dd_RegisterBlitters fills for the current depth and SetLucent switches to blending members.
#pragma once

#include "graphics/image.h"

namespace h3 {

// Colours ("c") are ints in the current pixel format; "dest" is drawn into, "src" from.
// Every member clips to dest's clip rectangle (and never leaves dest), except BlitWrap.
extern int (*MakeColor)(int r, int g, int b);
extern void (*GetColor)(int c, int& r, int& g, int& b);
extern void (*Clear)(int c, image* dest);  // all pitch x height pixels, ignoring the clip
extern int (*ReadPixel)(int x, int y, image* src);  // 0 outside the image
extern void (*PutPixel)(int x, int y, int c, image* dest);
extern void (*HLine)(int x, int y, int x2, int c, image* dest);
extern void (*VLine)(int x, int y, int y2, int c, image* dest);
extern void (*Line)(int x, int y, int x2, int y2, int c, image* dest);
extern void (*Box)(int x, int y, int x2, int y2, int c, image* dest);
extern void (*Rect)(int x, int y, int x2, int y2, int c, image* dest);
extern void (*Sphere)(int x, int y, int xradius, int yradius, int c, image* dest);
extern void (*Circle)(int x, int y, int xradius, int yradius, int c, image* dest);
extern void (*Triangle)(int x1, int y1, int x2, int y2, int x3, int y3, int c, image* dest);
extern void (*ColorFilter)(int filter, image* dest);
extern void (*Mosaic)(int xgran, int ygran, image* dest);
extern void (*Blit)(int x, int y, image* src, image* dest);
extern void (*TBlit)(int x, int y, image* src, image* dest);
// tile: 16 x 16 pixels of the current format, rows of 16 pixels without gaps.
extern void (*BlitTile)(int x, int y, const void* tile, image* dest);
extern void (*TBlitTile)(int x, int y, const void* tile, image* dest);
extern void (*ScaleBlit)(int x, int y, int width, int height, image* src, image* dest);
extern void (*TScaleBlit)(int x, int y, int width, int height, image* src, image* dest);
// x, y: scroll offset into src; fills dest's clip rectangle with copies of src.
extern void (*WrapBlit)(int x, int y, image* src, image* dest);
extern void (*TWrapBlit)(int x, int y, image* src, image* dest);
// src drawn at (x, y) wrapping around dest's edges; ignores the clip rectangle.
extern void (*BlitWrap)(int x, int y, image* src, image* dest);
// (x, y): centre; angle in radians; scale 2.0 halves the size.
extern void (*RotScale)(int x, int y, float angle, float scale, image* src, image* dest);
extern void (*FlipBlit)(int x, int y, bool flipx, bool flipy, image* src, image* dest);
extern void (*Silhouette)(int x, int y, int c, image* src, image* dest);
extern void (*AdditiveBlit)(int x, int y, image* src, image* dest);
extern void (*TAdditiveBlit)(int x, int y, image* src, image* dest);
extern void (*SubtractiveBlit)(int x, int y, image* src, image* dest);
extern void (*TSubtractiveBlit)(int x, int y, image* src, image* dest);
// alphaimg must have src's size: its green (16 bpp) or blue (15, 32 bpp) channel is the alpha.
extern void (*AlphaBlit)(int x, int y, image* src, image* alphaimg, image* dest);
// Reserved for a 256 x 256 source effect that this system does not provide: does nothing.
extern void (*Timeless)(int a, int b, int c, image* src, image* dest);

// Fills the table for vid_bpp (15, 16 or 32, else fatal), sets tmask and transColor.
// Leaves the lucency value as it was (blits are opaque until a different value is set).
void dd_RegisterBlitters();

// Some members have hand-written loops for x86-64 processors with AVX2 or AVX-512, used
// when the processor has the instructions. Tests and benchmarks may hold them to the
// portable loops (0) or to AVX2 at most (1); 2, the default, allows all. Pixels are the same.
extern int dd_kernel_limit;

// Lucency: the percentage, 0-100, of the destination that shows through what is drawn.
extern int alpha;
extern int ialpha;  // 100 - alpha
// Clamps to 0-100, swaps the blending members in, returns the previous lucency.
int SetLucent(int percent);

// The custom colour filter (CF_CUSTOM): first colour and second minus first.
extern int cf_r1, cf_g1, cf_b1, cf_rr, cf_gr, cf_br;
enum { CF_NONE, CF_GREY, CF_GREYINV, CF_INV, CF_RED, CF_GREEN, CF_BLUE, CF_CUSTOM };

// The depth-independent primitives behind Line, Box, Rect, Circle, Sphere and Triangle;
// they draw through PutPixel, HLine, VLine, so they clip and blend likewise. dd_ColorFilter
// is the colour filter pixel by pixel through the table; the ColorFilter member gives the
// same pixels with a loop per depth and filter.
void dd_Line(int x1, int y1, int x2, int y2, int c, image* dest);
void dd_Box(int x1, int y1, int x2, int y2, int c, image* dest);
void dd_Rect(int x1, int y1, int x2, int y2, int c, image* dest);
void dd_Oval(int x1, int y1, int x2, int y2, int c, bool filled, image* dest);
void dd_Circle(int x, int y, int xradius, int yradius, int c, image* dest);
void dd_Sphere(int x, int y, int xradius, int yradius, int c, image* dest);
void dd_Triangle(int x1, int y1, int x2, int y2, int x3, int y3, int c, image* dest);
void dd_ColorFilter(int filter, image* dest);
// Copies the inclusive region (sx1, sy1)-(sx2, sy2) of src to (dx, dy) through Blit,
// cut by dest's edges only (its clip rectangle is restored afterwards); TGrabRegion
// through TBlit. A target region wholly off dest's top-left or bottom-right draws nothing.
void GrabRegion(int sx1, int sy1, int sx2, int sy2, int dx, int dy, image* src, image* dest);
void TGrabRegion(int sx1, int sy1, int sx2, int sy2, int dx, int dy, image* src, image* dest);

}  // namespace h3
