// The page flip under SDL's headless driver: the back buffer onto a display surface of the
// same size (a row copy), two and three times the size and a desktop-sized one with a
// border (whole-factor scaling), and another depth.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "files/handles.h"
#include "graphics/draw.h"
#include "graphics/video.h"

namespace {

using namespace h3;

void set_up(int bpp, int surface_w, int surface_h, int surface_bpp) {
  vid_Reset();
  Handle::init();
  Handle::forceAlloc(Handle::kImage, 2);
  sdl_video_init();
  vid_SetMode(320, 240, surface_bpp, 1, 1);
  if (bpp != surface_bpp) vid_SetMode(320, 240, bpp, 1, 1);
  // A new surface is made at the current depth, so only a size change asks for one.
  if (surface_w != 320 || surface_h != 240) gameWindow->setSize(surface_w, surface_h);
  for (int y = 0; y < 240; y++)
    for (int x = 0; x < 320; x++) PutPixel(x, y, MakeColor(x, y, x ^ y), screen);
}

void BM_FlipSameSize(benchmark::State& state) {
  int bpp = (int)state.range(0);
  set_up(bpp, 320, 240, bpp);
  for (auto _ : state) Flip();
  state.SetBytesProcessed(state.iterations() * 320 * 240 * vid_bytesperpixel);
}

// Arguments: depth, surface width and height.
void BM_FlipScaled(benchmark::State& state) {
  int bpp = (int)state.range(0);
  set_up(bpp, (int)state.range(1), (int)state.range(2), bpp);
  for (auto _ : state) Flip();
}

void BM_FlipOtherDepth(benchmark::State& state) {
  set_up(32, 320, 240, 16);
  for (auto _ : state) Flip();
}

// The reference: memcpy of one frame's bytes.
void BM_MemcpyFrame(benchmark::State& state) {
  size_t bytes = 320 * 240 * (size_t)state.range(0) / 8;
  std::vector<unsigned char> a(bytes, 1), b(bytes);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), bytes);
    benchmark::ClobberMemory();
  }
}

BENCHMARK(BM_FlipSameSize)->Arg(16)->Arg(32);
BENCHMARK(BM_FlipScaled)->Args({16, 640, 480})->Args({32, 640, 480})->Args({32, 960, 720})->Args({32, 1280, 800});
BENCHMARK(BM_FlipOtherDepth);
BENCHMARK(BM_MemcpyFrame)->Arg(16)->Arg(32);

}  // namespace

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  if (SDL_Init(SDL_INIT_VIDEO) < 0) return 1;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  h3::vid_Reset();
  SDL_Quit();
  return 0;
}
