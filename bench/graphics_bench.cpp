// Drawing benchmarks over a full 320x240 frame at 16 and 32 bpp, each measured against a
// reference in the same run (memcpy of the bytes, SDL 1.2's own blits and stretch, SDL_gfx's
// rotozoom), ratios printed last.
#include <SDL.h>
#include <benchmark/benchmark.h>
#ifdef H3_HAVE_SDL_GFX
#include <SDL_rotozoom.h>
#endif

#include <cstring>
#include <memory>

#include "graphics/draw.h"
#include "ratio_report.h"

using namespace h3;

namespace {

// 300 tiles of 16x16 pixels cover the frame exactly: 320 / 16 = 20 columns times 240 / 16 = 15
// rows.
constexpr int W = 320, H = 240, kTiles = 300;

// Sets the global depth that everything below depends on. The two depth variables come before
// dd_RegisterBlitters, so that the blitter pointers are filled for the new depth, and lucency
// starts at 0 whatever ran before.
void UseDepth(int bpp) {
  vid_bpp = bpp;
  vid_bytesperpixel = bpp == 32 ? 4 : 2;
  dd_RegisterBlitters();
  SetLucent(0);
}

// About half of the pixels transparent, in runs of varying length as sprites have them.
bool Transparent(int x, int y) { return ((x * 7 + y * 13) / 11 + (x / 5) * (y % 3)) % 2 == 0; }

// Writes colours in the pixel format of the current depth, so UseDepth must have run first. Pixels
// chosen by Transparent get transColor, the same value the SDL side uses as its colour key.
std::unique_ptr<image> SourceImage(int w, int h) {
  auto img = std::make_unique<image>(w, h);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      PutPixel(x, y, Transparent(x, y) ? transColor : MakeColor(x * 3 % 256, y * 5 % 256, (x ^ y) % 256), img.get());
  return img;
}

// Every pixel gets a colour from its position: red follows y and green follows x, wrapping at 256,
// so column 300 has green 44.
std::unique_ptr<image> DestImage() {
  auto img = std::make_unique<image>(W, H);
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++) PutPixel(x, y, MakeColor(y % 256, x % 256, 128), img.get());
  return img;
}

// An SDL surface holding a copy of img's pixels.
SDL_Surface* SurfaceOf(const image* img) {
  // The masks describe 8-8-8 pixels at 32 bpp and 5-6-5 at 16, with no alpha mask. The pixels are
  // copied raw, so the masks have to agree with the layout the image was drawn in.
  bool wide = vid_bpp == 32;
  SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, img->width, img->height, vid_bpp, wide ? 0xFF0000 : 0xF800,
                                        wide ? 0xFF00 : 0x07E0, wide ? 0xFF : 0x1F, 0);
  // Copied row by row because the two pitches differ in unit and may differ in length: SDL's
  // counts bytes, the image's counts pixels and is multiplied by the pixel size.
  for (int y = 0; y < img->height; y++)
    memcpy(static_cast<char*>(s->pixels) + y * s->pitch,
           static_cast<const char*>(img->data) + size_t(y) * img->pitch * vid_bytesperpixel,
           size_t(img->width) * vid_bytesperpixel);
  return s;
}

// The source and destination of one benchmark run, freed when it ends. The source is a full frame
// unless the benchmark asks for a smaller one, as the scaling and tile runs do.
struct Frame {
  std::unique_ptr<image> src, dest;
  explicit Frame(int bpp, int sw = W, int sh = H) {
    // Must come first: both images are created and filled at the depth set here.
    UseDepth(bpp);
    src = SourceImage(sw, sh);
    dest = DestImage();
  }
};

// slot: the table pointer, read after the depth and lucency have filled it.
void Ours(benchmark::State& state, void (**slot)(int, int, image*, image*), int lucency) {
  Frame f(int(state.range(0)));
  // Has to follow the Frame, whose UseDepth puts lucency back to 0, and precede the read of the
  // slot.
  SetLucent(lucency);
  auto blit = *slot;
  for (auto _ : state) {
    // The destination is not restored between passes, so a translucent or additive blit works on
    // the result of the pass before.
    blit(0, 0, f.src.get(), f.dest.get());
    // Makes the compiler assume that memory is read here, so the drawing cannot be optimised away.
    benchmark::ClobberMemory();
  }
  SetLucent(0);
}

void BM_Memcpy(benchmark::State& state) {
  Frame f(int(state.range(0)));
  // 320 * 240 * 2 = 153600 bytes at 16 bpp and twice that at 32, copied in one piece without
  // regard to rows.
  size_t bytes = size_t(W) * H * vid_bytesperpixel;
  for (auto _ : state) {
    memcpy(f.dest->data, f.src->data, bytes);
    benchmark::ClobberMemory();
  }
}
void BM_Blit(benchmark::State& s) { Ours(s, &Blit, 0); }
void BM_TBlit(benchmark::State& s) { Ours(s, &TBlit, 0); }
void BM_Blit50(benchmark::State& s) { Ours(s, &Blit, 50); }
void BM_Blit25(benchmark::State& s) { Ours(s, &Blit, 25); }
void BM_TBlit25(benchmark::State& s) { Ours(s, &TBlit, 25); }
void BM_TAdditiveBlit(benchmark::State& s) { Ours(s, &TAdditiveBlit, 0); }
void BM_TSubtractiveBlit(benchmark::State& s) { Ours(s, &TSubtractiveBlit, 0); }
void BM_TAdditiveBlit25(benchmark::State& s) { Ours(s, &TAdditiveBlit, 25); }

// A 160x120 image enlarged to the whole frame.
void Scale(benchmark::State& state, void (**slot)(int, int, int, int, image*, image*)) {
  Frame f(int(state.range(0)), W / 2, H / 2);
  // Read only after the Frame has set the depth, as in Ours.
  auto scale = *slot;
  for (auto _ : state) {
    scale(0, 0, W, H, f.src.get(), f.dest.get());
    benchmark::ClobberMemory();
  }
}
void BM_ScaleBlit(benchmark::State& s) { Scale(s, &ScaleBlit); }
void BM_TScaleBlit(benchmark::State& s) { Scale(s, &TScaleBlit); }

// A whole frame turned by 37 degrees at scale 1: its diagonal square is 400 pixels wide, and
// the destination holds all of it, as rotozoom's surface (400 x 384) holds its result.
constexpr int kTurned = 400;
// In degrees, as rotozoomSurface takes it; BM_RotScale converts it to radians, about 0.646.
constexpr float kAngle = 37.0f;
void BM_RotScale(benchmark::State& state) {
  Frame f(int(state.range(0)));
  // Created after the Frame so that it has the same depth. The Frame's own destination is only 240
  // high and would not hold the turned picture.
  image out(kTurned, kTurned);
  Clear(0, &out);
  for (auto _ : state) {
    RotScale(kTurned / 2, kTurned / 2, kAngle * float(M_PI) / 180.0f, 1.0f, f.src.get(), &out);
    benchmark::ClobberMemory();
  }
}

void Tiles(benchmark::State& state, void (**slot)(int, int, const void*, image*)) {
  // The source is a column of eight 16x16 tiles, one below the other, so tile n begins n * 256
  // pixels into the data.
  Frame f(int(state.range(0)), 16, 16 * 8);
  auto tile = *slot;
  for (auto _ : state) {
    // Tile 45, for example, goes to column 5, row 2, at (80, 32), and shows source tile 45 % 8 =
    // 5, which starts 1280 pixels in, or 2560 bytes at 16 bpp.
    for (int t = 0; t < kTiles; t++)
      tile((t % 20) * 16, (t / 20) * 16, static_cast<char*>(f.src->data) + (t % 8) * 256 * vid_bytesperpixel,
           f.dest.get());
    benchmark::ClobberMemory();
  }
}
void BM_BlitTile(benchmark::State& s) { Tiles(s, &BlitTile); }
void BM_TBlitTile(benchmark::State& s) { Tiles(s, &TBlitTile); }

void BM_Rect(benchmark::State& state) {
  Frame f(int(state.range(0)));
  for (auto _ : state) {
    Rect(0, 0, W - 1, H - 1, 0x1234, f.dest.get());
    benchmark::ClobberMemory();
  }
}

// The filter recolours a fresh copy of the frame each time, as a game filters what it drew.
void Filter(benchmark::State& state, int filter) {
  Frame f(int(state.range(0)));
  cf_r1 = 40, cf_g1 = 20, cf_b1 = 0, cf_rr = 215, cf_gr = 210, cf_br = 180;
  for (auto _ : state) {
    // This blit is part of the measured time, so the ratio to memcpy covers the copy and the
    // filter together.
    Blit(0, 0, f.src.get(), f.dest.get());
    ColorFilter(filter, f.dest.get());
    benchmark::ClobberMemory();
  }
}
void BM_ColorFilter(benchmark::State& s) { Filter(s, CF_GREY); }
void BM_ColorFilterCustom(benchmark::State& s) { Filter(s, CF_CUSTOM); }

void BM_Mosaic(benchmark::State& state) {
  Frame f(int(state.range(0)));
  for (auto _ : state) {
    // Without a fresh copy, every pass after the first would work on a frame that is already a
    // mosaic. The copy counts in the time here too.
    Blit(0, 0, f.src.get(), f.dest.get());
    Mosaic(4, 4, f.dest.get());
    benchmark::ClobberMemory();
  }
}

// SDL 1.2's blits of the same pixels: opaque, colour-keyed without RLE, per-surface alpha.
enum class SdlMode { opaque, colorkey, alpha128, alpha64 };
void Sdl(benchmark::State& state, SdlMode mode) {
  Frame f(int(state.range(0)));
  SDL_Surface* src = SurfaceOf(f.src.get());
  SDL_Surface* dst = SurfaceOf(f.dest.get());
  // At most one of these applies, and opaque leaves the surface as created. The key can be
  // transColor itself because SurfaceOf copied the pixels unchanged.
  if (mode == SdlMode::colorkey) SDL_SetColorKey(src, SDL_SRCCOLORKEY, Uint32(transColor));
  // Alpha runs to 255, so 128 is about half and 64 about a quarter: the counterparts of lucency 50
  // and 25 in kRatios.
  if (mode == SdlMode::alpha128) SDL_SetAlpha(src, SDL_SRCALPHA, 128);
  if (mode == SdlMode::alpha64) SDL_SetAlpha(src, SDL_SRCALPHA, 64);
  for (auto _ : state) {
    SDL_BlitSurface(src, nullptr, dst, nullptr);
    benchmark::ClobberMemory();
  }
  SDL_FreeSurface(src);
  SDL_FreeSurface(dst);
}
void BM_SdlOpaque(benchmark::State& s) { Sdl(s, SdlMode::opaque); }
void BM_SdlColorKey(benchmark::State& s) { Sdl(s, SdlMode::colorkey); }
void BM_SdlAlpha128(benchmark::State& s) { Sdl(s, SdlMode::alpha128); }
void BM_SdlAlpha64(benchmark::State& s) { Sdl(s, SdlMode::alpha64); }

void BM_SdlTiles(benchmark::State& state) {
  Frame f(int(state.range(0)), 16, 16 * 8);
  SDL_Surface* src = SurfaceOf(f.src.get());
  SDL_Surface* dst = SurfaceOf(f.dest.get());
  for (auto _ : state) {
    for (int t = 0; t < kTiles; t++) {
      // Same tile order and positions as in Tiles, with the source tile picked by its y offset
      // instead of a data pointer.
      SDL_Rect from = {0, Sint16((t % 8) * 16), 16, 16};
      // Built anew for each tile because SDL_BlitSurface writes the clipped rectangle back into
      // it; the width and height given here are ignored.
      SDL_Rect to = {Sint16((t % 20) * 16), Sint16((t / 20) * 16), 0, 0};
      SDL_BlitSurface(src, &from, dst, &to);
    }
    benchmark::ClobberMemory();
  }
  SDL_FreeSurface(src);
  SDL_FreeSurface(dst);
}

// SDL 1.2's own nearest-pixel stretch of the same 160x120 pixels to the whole frame.
void BM_SdlSoftStretch(benchmark::State& state) {
  Frame f(int(state.range(0)), W / 2, H / 2);
  SDL_Surface* src = SurfaceOf(f.src.get());
  SDL_Surface* dst = SurfaceOf(f.dest.get());
  for (auto _ : state) {
    // Null rectangles mean the whole of both surfaces, so the scale of 2 comes from their sizes
    // alone.
    SDL_SoftStretch(src, nullptr, dst, nullptr);
    benchmark::ClobberMemory();
  }
  SDL_FreeSurface(src);
  SDL_FreeSurface(dst);
}

#ifdef H3_HAVE_SDL_GFX
// SDL_gfx's rotation without smoothing, which makes a new surface for every result.
void BM_Rotozoom(benchmark::State& state) {
  Frame f(int(state.range(0)));
  SDL_Surface* src = SurfaceOf(f.src.get());
  for (auto _ : state) {
    SDL_Surface* out = rotozoomSurface(src, kAngle, 1.0, SMOOTHING_OFF);
    benchmark::DoNotOptimize(out);
    // Freed inside the loop, or each pass would leak a surface. Allocation and release are
    // therefore part of the measured time.
    SDL_FreeSurface(out);
  }
  SDL_FreeSurface(src);
}
#endif

void BM_SdlFillRect(benchmark::State& state) {
  Frame f(int(state.range(0)));
  SDL_Surface* dst = SurfaceOf(f.dest.get());
  for (auto _ : state) {
    // The same raw pixel value as in BM_Rect; the null rectangle fills the whole surface.
    SDL_FillRect(dst, nullptr, 0x1234);
    benchmark::ClobberMemory();
  }
  SDL_FreeSurface(dst);
}

// Each row names a benchmark, its reference and a target for the ratio. The names must match the
// functions registered with H3_BENCH, so renaming one means changing its rows here.
const h3bench::Ratio kRatios[] = {
    {"BM_Blit", "BM_Memcpy", 1.5},
    {"BM_TBlit", "BM_SdlColorKey", 0.35},
    {"BM_Blit50", "BM_SdlAlpha128", 0.35},
    {"BM_Blit25", "BM_SdlAlpha64", 0.35},
    {"BM_TBlit25", "BM_SdlAlpha64", 0.35},
    {"BM_TAdditiveBlit", "BM_SdlAlpha64", 0.35},
    {"BM_TSubtractiveBlit", "BM_SdlAlpha64", 0.35},
    {"BM_TAdditiveBlit25", "BM_SdlAlpha64", 0.35},
    {"BM_BlitTile", "BM_SdlTiles", 0.3},
    {"BM_TBlitTile", "BM_SdlTiles", 0.3},
    {"BM_Rect", "BM_SdlFillRect", 0},
    {"BM_ScaleBlit", "BM_SdlSoftStretch", 0.5},
    {"BM_TScaleBlit", "BM_SdlSoftStretch", 0},
    {"BM_RotScale", "BM_Rotozoom", 0.5},
    {"BM_ColorFilter", "BM_Memcpy", 0},
    {"BM_ColorFilterCustom", "BM_Memcpy", 0},
    {"BM_Mosaic", "BM_Memcpy", 0},
    {"BM_SdlOpaque", "BM_Memcpy", 0},
};

// Each ratio at both depths, the times in microseconds.
constexpr h3bench::Columns kColumns = {22, 16, true, 8, 2, "ours us", "ref us"};

}  // namespace

// Each Arg reaches the benchmark as state.range(0), the depth it hands to Frame, and is added to
// the reported name, as in BM_Blit/16.
#define H3_BENCH(fn) BENCHMARK(fn)->Arg(16)->Arg(32)->Unit(benchmark::kMicrosecond)
H3_BENCH(BM_Memcpy);
H3_BENCH(BM_SdlOpaque);
H3_BENCH(BM_SdlColorKey);
H3_BENCH(BM_SdlAlpha128);
H3_BENCH(BM_SdlAlpha64);
H3_BENCH(BM_SdlTiles);
H3_BENCH(BM_SdlFillRect);
H3_BENCH(BM_SdlSoftStretch);
#ifdef H3_HAVE_SDL_GFX
// Guarded by the same macro as the function, which does not exist without SDL_gfx.
H3_BENCH(BM_Rotozoom);
#endif
H3_BENCH(BM_Blit);
H3_BENCH(BM_TBlit);
H3_BENCH(BM_Blit50);
H3_BENCH(BM_Blit25);
H3_BENCH(BM_TBlit25);
H3_BENCH(BM_TAdditiveBlit);
H3_BENCH(BM_TSubtractiveBlit);
H3_BENCH(BM_TAdditiveBlit25);
H3_BENCH(BM_BlitTile);
H3_BENCH(BM_TBlitTile);
H3_BENCH(BM_ScaleBlit);
H3_BENCH(BM_TScaleBlit);
H3_BENCH(BM_RotScale);
H3_BENCH(BM_Rect);
H3_BENCH(BM_ColorFilter);
H3_BENCH(BM_ColorFilterCustom);
H3_BENCH(BM_Mosaic);

// The H3_BENCH lines register their benchmarks during static initialisation, so all of them are
// known before main starts.
int main(int argc, char** argv) { return h3bench::RunWithRatios(argc, argv, kRatios, kColumns); }
