// The set of drawing members one depth offers for one blend, which the table file picks
// from; each member file fills its own slots. Internal to graphics/.
#pragma once

#include "graphics/dd_pixel.h"

namespace h3 {
namespace dd {

enum class Blend { plain, half, general };

// One slot per table pointer, same signatures (see graphics/draw.h).
struct Members {
  int (*MakeColor)(int, int, int);
  void (*GetColor)(int, int&, int&, int&);
  void (*Clear)(int, image*);
  int (*ReadPixel)(int, int, image*);
  void (*PutPixel)(int, int, int, image*);
  void (*HLine)(int, int, int, int, image*);
  void (*VLine)(int, int, int, int, image*);
  void (*ColorFilter)(int, image*);
  void (*Mosaic)(int, int, image*);
  void (*Blit)(int, int, image*, image*);
  void (*TBlit)(int, int, image*, image*);
  void (*BlitTile)(int, int, const void*, image*);
  void (*TBlitTile)(int, int, const void*, image*);
  void (*ScaleBlit)(int, int, int, int, image*, image*);
  void (*TScaleBlit)(int, int, int, int, image*, image*);
  void (*WrapBlit)(int, int, image*, image*);
  void (*TWrapBlit)(int, int, image*, image*);
  void (*BlitWrap)(int, int, image*, image*);
  void (*RotScale)(int, int, float, float, image*, image*);
  void (*FlipBlit)(int, int, bool, bool, image*, image*);
  void (*Silhouette)(int, int, int, image*, image*);
  void (*AdditiveBlit)(int, int, image*, image*);
  void (*TAdditiveBlit)(int, int, image*, image*);
  void (*SubtractiveBlit)(int, int, image*, image*);
  void (*TSubtractiveBlit)(int, int, image*, image*);
  void (*AlphaBlit)(int, int, image*, image*, image*);
  image* (*ImageFrom8bpp)(const unsigned char*, int, int, const unsigned char*);
  image* (*ImageFrom24bpp)(const unsigned char*, int, int);
  image* (*ImageFrom32bpp)(const unsigned char*, int, int);
};

// Calls fn(format, op, additive op, subtractive op) with default-made tag values of the
// types for that depth and blend, so a member file names each template once.
template <class F, class Fn>
void forBlend(Blend b, Fn fn) {
  switch (b) {
    case Blend::plain: fn(F{}, OpCopy{}, OpAdd<F, AmountAll>{}, OpSub<F, AmountAll>{}); break;
    case Blend::half: fn(F{}, OpHalf<F>{}, OpAdd<F, AmountHalf>{}, OpSub<F, AmountHalf>{}); break;
    case Blend::general: fn(F{}, OpLucent<F>{}, OpAdd<F, AmountLucent>{}, OpSub<F, AmountLucent>{}); break;
  }
}
template <class Fn>
void forDepth(int depth, Blend b, Fn fn) {
  switch (depth) {
    case 16: forBlend<Fmt16>(b, fn); break;
    case 15: forBlend<Fmt15>(b, fn); break;
    case 32: forBlend<Fmt32>(b, fn); break;
  }
}

// Each fills the slots of its own members for depth (15, 16, 32) and blend.
void fillPixelMembers(Members& m, int depth, Blend b);  // dd_pixel.cpp
void fillBlitMembers(Members& m, int depth, Blend b);   // dd_blit.cpp
void fillScaleMembers(Members& m, int depth, Blend b);  // dd_scale.cpp
void fillFilterMembers(Members& m, int depth, Blend b);  // dd_filter.cpp
void fillRotateMembers(Members& m, int depth, Blend b);  // dd_rotate.cpp

}  // namespace dd
}  // namespace h3
