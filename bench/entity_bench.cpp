// Map-engine benchmarks: entity ticks per entity as the table grows (wanderers among
// obstructions and obstructing entities), and a whole map frame against SDL 1.2's blits of
// the same scene, measured in the same run and printed as ratios with their targets.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "core/timer.h"
#include "engine/chr.h"
#include "engine/entity.h"
#include "engine/frameloop.h"
#include "engine/globals.h"
#include "engine/map.h"
#include "engine/vsp.h"
#include "graphics/draw.h"
#include "graphics/image.h"
#include "ratio_report.h"

using namespace h3;

namespace {

constexpr int W = 320, H = 240;

void UseDepth(int bpp) {
  vid_bpp = bpp;
  vid_bytesperpixel = bpp == 32 ? 4 : 2;
  dd_RegisterBlitters();
  SetLucent(0);
  transColor = MakeColor(255, 0, 255);
}

// The game files are written once into a scratch folder the benchmarks run in.
void EnterScratchFolder() {
  static bool done = false;
  if (done) return;
  done = true;
  char tmpl[] = "/tmp/h3bench.XXXXXX";
  if (!mkdtemp(tmpl) || chdir(tmpl) != 0) abort();
}

// 64 tiles: 1-31 opaque, 32-63 with about half of their pixels transparent; obstruction
// tile 1 blocks its whole cell.
void WriteTiles() {
  VSPData v;
  v.tilecount = 64;
  v.tiles.resize(64 * kTileBytes);
  for (int t = 0; t < 64; t++)
    for (int p = 0; p < 256; p++) {
      int x = p % 16, y = p / 16;
      bool hole = t >= 32 && ((x * 7 + y * 13 + t) / 5) % 2 == 0;
      unsigned char* px = &v.tiles[t * kTileBytes + p * 3];
      px[0] = hole ? 255 : (unsigned char)(t * 4 + x);
      px[1] = hole ? 0 : (unsigned char)(y * 16);
      px[2] = hole ? 255 : (unsigned char)(t * 3);
    }
  v.obstilecount = 2;
  v.obstiles.assign(2 * kObsTileBytes, 0);
  std::fill(v.obstiles.begin() + kObsTileBytes, v.obstiles.end(), 1);
  if (!WriteVSP(v, "bench.vsp")) abort();
}

// A w x h sprite, one frame, hot box the whole frame, about half of it transparent.
void WriteSprite(const char* name, int w, int h) {
  CHRData c;
  c.framew = c.hotw = w;
  c.frameh = c.hoth = h;
  c.framecount = 1;
  for (int d = 0; d < 4; d++) c.strands[d] = "F0W10";
  c.pixels.resize((size_t)w * h * 3);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      bool hole = (x < 3 || x > w - 4) || ((x + y) / 3) % 3 == 0;
      unsigned char* px = &c.pixels[((size_t)y * w + x) * 3];
      px[0] = hole ? 255 : (unsigned char)(x * 12);
      px[1] = hole ? 0 : (unsigned char)(y * 6);
      px[2] = hole ? 255 : 90;
    }
  if (!WriteCHR(c, name)) abort();
}

MAPLayerData RandomLayer(int w, int h, std::mt19937& rng, int lo, int hi, int empty_percent) {
  MAPLayerData l;
  l.w = w;
  l.h = h;
  l.tiles.resize((size_t)w * h);
  for (auto& t : l.tiles) t = (uint16_t)((int)(rng() % 100) < empty_percent ? 0 : lo + (int)(rng() % (hi - lo + 1)));
  return l;
}

MAPData BaseMap(int w, int h) {
  MAPData m;
  m.tilesetfile = "bench.vsp";
  m.obstructions.assign((size_t)w * h, 0);
  m.zonemap.assign((size_t)w * h, 0);
  m.zones.resize(1);
  m.code.assign(4, 0);
  return m;
}

// ---------------------------------------------------------------------------------------
// (a) Entity ticks: a 128x128 map with 10 % of its cells obstructed; N wanderers that are
// obstructable, walking without pause over the whole map, plus N / 10 obstructing entities
// standing still. One iteration is one tick of every entity.

constexpr int kWorld = 128;
// Its rate inverted, this counter is the time of one entity tick; the ratio table takes it for
// the run's time.
constexpr const char* kPerEntityTick = "ns_per_entity_tick";

void BM_EntityTicks(benchmark::State& state) {
  int n = int(state.range(0));
  EnterScratchFolder();
  UseDepth(16);
  WriteTiles();
  WriteSprite("walker.chr", 16, 16);
  std::mt19937 rng(11);
  MAPData m = BaseMap(kWorld, kWorld);
  m.layers.push_back(RandomLayer(kWorld, kWorld, rng, 1, 31, 0));
  for (auto& o : m.obstructions) o = rng() % 10 == 0;
  if (!WriteMAP(m, "world.map")) abort();
  image scr(W, H);
  screen = &scr;
  new MAP("world.map");

  std::vector<char> used(m.obstructions.begin(), m.obstructions.end());
  auto free_cell = [&](int& cx, int& cy) {
    do {
      cx = int(rng() % kWorld);
      cy = int(rng() % kWorld);
    } while (used[cy * kWorld + cx]);
    used[cy * kWorld + cx] = 1;
  };
  for (int i = 0; i < n + n / 10; i++) {
    int cx, cy;
    free_cell(cx, cy);
    Entity* e = entity[AllocateEntity(cx * 16, cy * 16, "walker.chr")];
    if (i < n) {
      e->obstructable = true;
      e->SetWanderDelay(0);
      e->SetWanderBox(0, 0, kWorld - 1, kWorld - 1);
    } else {
      e->obstruct = true;
    }
  }
  for (int t = 0; t < 64; t++) {  // past the first decisions
    ProcessEntities();
    systemtime++;
  }
  for (auto _ : state) {
    ProcessEntities();
    systemtime++;
  }
  state.SetItemsProcessed(state.iterations() * n);
  state.counters[kPerEntityTick] =
      benchmark::Counter(double(state.iterations()) * n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  delete current_map;
  FreeAllCHRs();
  screen = nullptr;
}

// ---------------------------------------------------------------------------------------
// (b) A whole frame: three 64x64 layers (the second at parallax 0.5 with transparent tiles,
// the third 50 % translucent), 100 entities with 16x32 transparent frames, render string
// "1,2,E,3,R", the camera inside the map.

constexpr int kLayerCells = 64, kFrameEntities = 100, kCameraX = 300, kCameraY = 200;

struct Scene {
  std::unique_ptr<image> scr;
  std::vector<std::pair<int, int>> people;  // entity positions in map pixels

  explicit Scene(int bpp) {
    EnterScratchFolder();
    UseDepth(bpp);
    WriteTiles();
    WriteSprite("person.chr", 16, 32);
    std::mt19937 rng(5);
    MAPData m = BaseMap(kLayerCells, kLayerCells);
    m.rstring = "1,2,E,3,R";
    m.layers.push_back(RandomLayer(kLayerCells, kLayerCells, rng, 1, 31, 0));
    m.layers.push_back(RandomLayer(kLayerCells, kLayerCells, rng, 32, 63, 25));
    m.layers.back().parallaxx = m.layers.back().parallaxy = 0.5;
    m.layers.push_back(RandomLayer(kLayerCells, kLayerCells, rng, 32, 63, 50));
    m.layers.back().lucent = 50;
    if (!WriteMAP(m, "frame.map")) abort();
    scr = std::make_unique<image>(W, H);
    screen = scr.get();
    new MAP("frame.map");
    for (int i = 0; i < kFrameEntities; i++) {
      int x = kCameraX - 8 + int(rng() % (W + 8)), y = kCameraY - 24 + int(rng() % (H + 24));
      people.push_back({x, y});
      AllocateEntity(x, y, "person.chr");
    }
    cameratracking = 0;
    xwin = kCameraX;
    ywin = kCameraY;
  }
  ~Scene() {
    delete current_map;
    FreeAllCHRs();
    screen = nullptr;
    cameratracking = 1;
    xwin = ywin = 0;
  }
};

void BM_MapFrame(benchmark::State& state) {
  Scene s(int(state.range(0)));
  for (auto _ : state) {
    Render();
    benchmark::ClobberMemory();
  }
}

// An SDL surface holding a copy of the pixels of img.
SDL_Surface* SurfaceOf(const image* img) {
  bool wide = vid_bpp == 32;
  SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, img->width, img->height, vid_bpp, wide ? 0xFF0000 : 0xF800,
                                        wide ? 0xFF00 : 0x07E0, wide ? 0xFF : 0x1F, 0);
  for (int y = 0; y < img->height; y++)
    memcpy(static_cast<char*>(s->pixels) + y * s->pitch,
           static_cast<const char*>(img->data) + size_t(y) * img->pitch * vid_bytesperpixel,
           size_t(img->width) * vid_bytesperpixel);
  return s;
}

// The same scene, tile by tile and entity by entity, with SDL_BlitSurface: the tiles from
// one column surface (opaque, colour-keyed, colour-keyed with alpha 128), the frames
// colour-keyed.
void BM_SdlMapFrame(benchmark::State& state) {
  Scene s(int(state.range(0)));
  VSP* vsp = current_map->tileset;
  SDL_Surface* opaque = SurfaceOf(vsp->tileimage);
  SDL_Surface* keyed = SurfaceOf(vsp->tileimage);
  SDL_Surface* lucent = SurfaceOf(vsp->tileimage);
  SDL_SetColorKey(keyed, SDL_SRCCOLORKEY, Uint32(transColor));
  SDL_SetColorKey(lucent, SDL_SRCCOLORKEY, Uint32(transColor));
  SDL_SetAlpha(lucent, SDL_SRCALPHA, 128);
  CHR* person = entity[0]->chr;
  SDL_Surface* frame = SurfaceOf(person->frames);
  SDL_SetColorKey(frame, SDL_SRCCOLORKEY, Uint32(transColor));
  SDL_Surface* dst = SurfaceOf(s.scr.get());
  std::vector<std::pair<int, int>> order = s.people;
  std::stable_sort(order.begin(), order.end(), [](auto& a, auto& b) { return a.second < b.second; });
  const int cols = W / 16 + 2, rows = H / 16 + 2;
  auto layer = [&](int l, SDL_Surface* tiles, bool skip_zero) {
    const Layer* ly = current_map->layers[l];
    int lx = int(double(float(kCameraX)) * ly->parallaxx), lyy = int(double(float(kCameraY)) * ly->parallaxy);
    for (int i = 0; i < rows; i++)
      for (int j = 0; j < cols; j++) {
        int t = ly->GetTile((lx >> 4) + j, (lyy >> 4) + i);
        if (skip_zero && t == 0) continue;
        SDL_Rect from = {0, Sint16(t * 16), 16, 16};
        SDL_Rect to = {Sint16(16 * j - (lx & 15)), Sint16(16 * i - (lyy & 15)), 0, 0};
        SDL_BlitSurface(tiles, &from, dst, &to);
      }
  };
  for (auto _ : state) {
    layer(0, opaque, false);
    layer(1, keyed, true);
    for (auto& p : order) {
      SDL_Rect to = {Sint16(p.first - kCameraX), Sint16(p.second - kCameraY), 0, 0};
      SDL_BlitSurface(frame, nullptr, dst, &to);
    }
    layer(2, lucent, true);
    benchmark::ClobberMemory();
  }
  for (SDL_Surface* surface : {opaque, keyed, lucent, frame, dst}) SDL_FreeSurface(surface);
}

// One entity tick at N=10000 against N=100 (in ns), then a whole frame against SDL's at each
// depth (in us).
const h3bench::Ratio kRatios[] = {
    {"BM_EntityTicks/10000", "BM_EntityTicks/100", 2.0, "entity tick at N=10000", "entity tick at N=100", "ns"},
    {"BM_MapFrame/16", "BM_SdlMapFrame/16", 0.35, "BM_MapFrame/16 (Render)", "BM_SdlMapFrame/16 (SDL)", "us"},
    {"BM_MapFrame/32", "BM_SdlMapFrame/32", 0.35, "BM_MapFrame/32 (Render)", "BM_SdlMapFrame/32 (SDL)", "us"},
};
constexpr h3bench::Columns kColumns = {30, 30, false, 10, 1, "ours", "ref"};

}  // namespace

BENCHMARK(BM_EntityTicks)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MapFrame)->Arg(16)->Arg(32)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SdlMapFrame)->Arg(16)->Arg(32)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  return h3bench::RunWithRatios(argc, argv, kRatios, kColumns, kPerEntityTick);
}
