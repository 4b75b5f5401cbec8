// The drawing function table: filled for the depth by dd_RegisterBlitters, and switched
// between plain, 50 % and general blending members by SetLucent (one update per change).
#include "core/log.h"
#include "graphics/dd_members.h"

namespace h3 {

// Holds the drawing calls as function pointers, so that callers need not know the pixel depth or
// the blending mode. dd_RegisterBlitters has to run first, since nearly every slot starts null; it
// builds a plain member set for vid_bpp and copies it into the table. SetLucent later builds
// another set for the same depth and replaces just the slots that blend. Both go through
// membersFor and installBlending, and both keep alpha and ialpha in step with the installed
// members.
int (*MakeColor)(int, int, int) = nullptr;
void (*GetColor)(int, int&, int&, int&) = nullptr;
void (*Clear)(int, image*) = nullptr;
int (*ReadPixel)(int, int, image*) = nullptr;
void (*PutPixel)(int, int, int, image*) = nullptr;
void (*HLine)(int, int, int, int, image*) = nullptr;
void (*VLine)(int, int, int, int, image*) = nullptr;
void (*Line)(int, int, int, int, int, image*) = nullptr;
void (*Box)(int, int, int, int, int, image*) = nullptr;
void (*Rect)(int, int, int, int, int, image*) = nullptr;
void (*Sphere)(int, int, int, int, int, image*) = nullptr;
void (*Circle)(int, int, int, int, int, image*) = nullptr;
void (*Triangle)(int, int, int, int, int, int, int, image*) = nullptr;
void (*ColorFilter)(int, image*) = nullptr;
void (*Mosaic)(int, int, image*) = nullptr;
void (*Blit)(int, int, image*, image*) = nullptr;
void (*TBlit)(int, int, image*, image*) = nullptr;
void (*BlitTile)(int, int, const void*, image*) = nullptr;
void (*TBlitTile)(int, int, const void*, image*) = nullptr;
void (*ScaleBlit)(int, int, int, int, image*, image*) = nullptr;
void (*TScaleBlit)(int, int, int, int, image*, image*) = nullptr;
void (*WrapBlit)(int, int, image*, image*) = nullptr;
void (*TWrapBlit)(int, int, image*, image*) = nullptr;
void (*BlitWrap)(int, int, image*, image*) = nullptr;
void (*RotScale)(int, int, float, float, image*, image*) = nullptr;
void (*FlipBlit)(int, int, bool, bool, image*, image*) = nullptr;
void (*Silhouette)(int, int, int, image*, image*) = nullptr;
void (*AdditiveBlit)(int, int, image*, image*) = nullptr;
void (*TAdditiveBlit)(int, int, image*, image*) = nullptr;
void (*SubtractiveBlit)(int, int, image*, image*) = nullptr;
void (*TSubtractiveBlit)(int, int, image*, image*) = nullptr;
void (*AlphaBlit)(int, int, image*, image*, image*) = nullptr;
image* (*ImageFrom8bpp)(const unsigned char*, int, int, const unsigned char*) = nullptr;
image* (*ImageFrom24bpp)(const unsigned char*, int, int) = nullptr;
image* (*ImageFrom32bpp)(const unsigned char*, int, int) = nullptr;

// An empty function instead of null, so Timeless can be called even before the table is filled;
// neither function below reassigns it.
static void noTimeless(int, int, int, image*, image*) {}
void (*Timeless)(int, int, int, image*, image*) = noTimeless;

// Change this through SetLucent: a direct write leaves the old members installed, and a later
// SetLucent of the same value would return early without correcting them.
int alpha = 0;
int ialpha = 100;
int dd_kernel_limit = 2;

int cf_r1 = 0, cf_g1 = 0, cf_b1 = 0, cf_rr = 0, cf_gr = 0, cf_br = 0;

namespace {

bool standardDepth(int depth) { return depth == 16 || depth == 32 || depth == 15; }

// Builds a complete set in a local and leaves the live table alone, so the callers choose which
// slots to copy.
dd::Members membersFor(int depth, dd::Blend b) {
  dd::Members m{};
  dd::fillPixelMembers(m, depth, b);
  dd::fillBlitMembers(m, depth, b);
  dd::fillScaleMembers(m, depth, b);
  dd::fillFilterMembers(m, depth, b);
  dd::fillRotateMembers(m, depth, b);
  return m;
}

// The slots whose member depends on the lucency.
void installBlending(const dd::Members& m) {
  // A slot missing from this list, such as Clear, FlipBlit or AlphaBlit, keeps its registered
  // member whatever the lucency.
  PutPixel = m.PutPixel;
  HLine = m.HLine;
  VLine = m.VLine;
  Blit = m.Blit;
  TBlit = m.TBlit;
  ScaleBlit = m.ScaleBlit;
  TScaleBlit = m.TScaleBlit;
  WrapBlit = m.WrapBlit;
  TWrapBlit = m.TWrapBlit;
  RotScale = m.RotScale;
  Silhouette = m.Silhouette;
  AdditiveBlit = m.AdditiveBlit;
  TAdditiveBlit = m.TAdditiveBlit;
  SubtractiveBlit = m.SubtractiveBlit;
  TSubtractiveBlit = m.TSubtractiveBlit;
  BlitWrap = m.BlitWrap;
  ColorFilter = m.ColorFilter;
}

}  // namespace

void dd_RegisterBlitters() {
  if (!standardDepth(vid_bpp)) err("vid_bpp (%d) not a standard value", vid_bpp);
  dd::Members m = membersFor(vid_bpp, dd::Blend::plain);
  MakeColor = m.MakeColor;
  GetColor = m.GetColor;
  Clear = m.Clear;
  ReadPixel = m.ReadPixel;
  Mosaic = m.Mosaic;
  BlitTile = m.BlitTile;
  TBlitTile = m.TBlitTile;
  FlipBlit = m.FlipBlit;
  AlphaBlit = m.AlphaBlit;
  ImageFrom8bpp = m.ImageFrom8bpp;
  ImageFrom24bpp = m.ImageFrom24bpp;
  ImageFrom32bpp = m.ImageFrom32bpp;
  installBlending(m);
  // These six are the same at every depth and lucency: they draw through PutPixel, HLine and
  // VLine, so they follow a switch of those three.
  Line = dd_Line;
  Box = dd_Box;
  Rect = dd_Rect;
  Sphere = dd_Sphere;
  Circle = dd_Circle;
  Triangle = dd_Triangle;
  tmask = vid_bpp == 16 ? int(dd::Fmt16::tmask) : vid_bpp == 15 ? int(dd::Fmt15::tmask) : int(dd::Fmt32::tmask);
  // The table is plain now, so the lucency says so too: a later SetLucent of the old
  // value then installs the blending members again instead of being ignored.
  alpha = 0;
  ialpha = 100;
  // Has to come after MakeColor is installed, because the value of magenta depends on the depth;
  // at 16 bpp it is 0xF81F.
  transColor = MakeColor(255, 0, 255);
}

// Returns the previous value so that a caller can restore it, as Font::load does around its glyph
// copying. SetLucent(130) stores alpha 100 and ialpha 0.
int SetLucent(int percent) {
  if (percent < 0) percent = 0;
  if (percent > 100) percent = 100;
  int old = alpha;
  alpha = percent;
  ialpha = 100 - percent;
  // An unchanged value skips the rebuild, which relies on the table already matching alpha. Before
  // registration alpha is 0, so SetLucent(0) installs nothing then.
  if (percent == old) return old;
  if (!standardDepth(vid_bpp)) err("vid_bpp (%d) not a standard value", vid_bpp);
  if (vid_bpp == 15) log("WARNING: 15bpp blitters initialized");
  // Just the exact value 50 selects the half members; 49, 51 and 100 all take the general ones.
  dd::Blend b = percent == 0 ? dd::Blend::plain : percent == 50 ? dd::Blend::half : dd::Blend::general;
  dd::Members m = membersFor(vid_bpp, b);
  installBlending(m);
  if (b == dd::Blend::plain) {
    // Going back to 0 must also undo the general TBlitTile that an earlier call may have
    // installed, as installBlending does not touch the tile slots.
    BlitTile = m.BlitTile;
    TBlitTile = m.TBlitTile;
  } else if (vid_bpp != 15) {
    // The tile blit with transparency blends through the general member even at 50 %.
    TBlitTile = membersFor(vid_bpp, dd::Blend::general).TBlitTile;
  }
  return old;
}

}  // namespace h3
