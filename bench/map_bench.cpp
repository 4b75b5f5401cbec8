// Map benchmarks at 16 and 32 bpp, each against a reference in the same run: a full
// 320x240 map render against the same scene drawn tile by tile with SDL_BlitSurface, and
// loading a large map against zlib alone inflating its blocks. Ratios printed last.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/globals.h"
#include "engine/map.h"
#include "engine/vsp.h"
#include "graphics/draw.h"
#include "ratio_report.h"

using namespace h3;

namespace {

constexpr int W = 320, H = 240;
constexpr int kSceneCells = 64, kSceneTiles = 100;
constexpr int kBigCells = 256, kBigLayers = 4, kBigTiles = 1000;

void UseDepth(int bpp) {
  vid_bpp = bpp;
  vid_bytesperpixel = bpp == 32 ? 4 : 2;
  dd_RegisterBlitters();
  SetLucent(0);
}

// A folder of its own for the files the benchmarks write, entered once.
void EnterScratch() {
  static bool done = false;
  if (done) return;
  done = true;
  static char dir[] = "/tmp/h3mapbench.XXXXXX";
  if (!mkdtemp(dir) || chdir(dir) != 0) abort();
  atexit([] { std::system((std::string("rm -rf ") + dir).c_str()); });
}

// Tiles with some texture; every tile with an odd number has a transparent quarter.
VSPData Tileset(int count) {
  VSPData v;
  v.tilecount = count;
  v.tiles.resize((size_t)count * kTileBytes);
  for (int t = 0; t < count; t++)
    for (int y = 0; y < 16; y++)
      for (int x = 0; x < 16; x++) {
        unsigned char* p = &v.tiles[(size_t)t * kTileBytes + (y * 16 + x) * 3];
        bool hole = (t & 1) && x < 8 && y < 8;
        p[0] = hole ? 255 : (unsigned char)(t * 37 + x * 5);
        p[1] = hole ? 0 : (unsigned char)(t * 11 + y * 9);
        p[2] = hole ? 255 : (unsigned char)(x * y + t);
      }
  v.obstilecount = 2;
  v.obstiles.assign(2 * kObsTileBytes, 1);
  return v;
}

// Tile numbers spread over the tileset; `holes` in 8 cells are tile 0.
MAPLayerData Layer(int cells, int tiles, int seed, int holes) {
  MAPLayerData l;
  l.w = l.h = cells;
  l.tiles.resize((size_t)cells * cells);
  uint32_t r = (uint32_t)seed * 2654435761u + 1;
  for (auto& t : l.tiles) {
    r = r * 1103515245u + 12345u;
    int v = (int)((r >> 8) % (uint32_t)tiles);
    t = (uint16_t)(((r >> 4) & 7) < (uint32_t)holes ? 0 : (v ? v : 1));
  }
  return l;
}

MAPData MapOf(int cells, int layers, int tiles) {
  MAPData m;
  m.tilesetfile = "bench.vsp";
  for (int i = 0; i < layers; i++) m.layers.push_back(Layer(cells, tiles, i + 1, i == 0 ? 0 : 3));
  m.obstructions.assign((size_t)cells * cells, 1);
  m.zonemap.assign((size_t)cells * cells, 0);
  m.zones.resize(1);
  m.code.assign(4, 0);
  return m;
}

// The render scene: three 64x64 layers, the second at parallax 0.5, the third 50 % lucent.
MAPData Scene() {
  MAPData m = MapOf(kSceneCells, 3, kSceneTiles);
  m.layers[1].parallaxx = m.layers[1].parallaxy = 0.5;
  m.layers[2].lucent = 50;
  m.rstring = "1,2,3,R";
  return m;
}

std::unique_ptr<MAP> LoadScene() {
  EnterScratch();
  WriteVSP(Tileset(kSceneTiles), "bench.vsp");
  WriteMAP(Scene(), "scene.map");
  return std::make_unique<MAP>("scene.map");
}

// One pixel per frame along both axes, within the map.
void Camera(int frame, int& x, int& y) {
  x = frame % (kSceneCells * 16 - W);
  y = frame % (kSceneCells * 16 - H);
}

void BM_RenderMap(benchmark::State& state) {
  UseDepth(int(state.range(0)));
  auto map = LoadScene();
  image dest(W, H);
  int frame = 0;
  for (auto _ : state) {
    int x, y;
    Camera(frame++, x, y);
    map->render(x, y, &dest);
    benchmark::ClobberMemory();
  }
}

SDL_Surface* Surface(int w, int h) {
  bool wide = vid_bpp == 32;
  return SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, vid_bpp, wide ? 0xFF0000 : 0xF800, wide ? 0xFF00 : 0x07E0,
                              wide ? 0xFF : 0x1F, 0);
}

// The tileset's tile column as an SDL surface.
SDL_Surface* TileSurface(const VSP& vsp) {
  SDL_Surface* s = Surface(16, 16 * vsp.tilecount);
  for (int y = 0; y < 16 * vsp.tilecount; y++)
    memcpy(static_cast<char*>(s->pixels) + y * s->pitch,
           static_cast<const char*>(vsp.tileimage->data) + (size_t)y * vsp.tileimage->pitch * vid_bytesperpixel,
           16 * (size_t)vid_bytesperpixel);
  return s;
}

// The same scene, each visible tile one SDL_BlitSurface: opaque, colour-keyed, alpha 128.
void BM_SdlRenderMap(benchmark::State& state) {
  UseDepth(int(state.range(0)));
  auto map = LoadScene();
  SDL_Surface* opaque = TileSurface(*map->tileset);
  SDL_Surface* keyed = TileSurface(*map->tileset);
  SDL_Surface* lucent = TileSurface(*map->tileset);
  SDL_SetColorKey(keyed, SDL_SRCCOLORKEY, Uint32(transColor));
  SDL_SetAlpha(lucent, SDL_SRCALPHA, 128);
  SDL_Surface* dest = Surface(W, H);
  SDL_Surface* surfaces[3] = {opaque, keyed, lucent};
  int cols = W / 16 + 2, rows = H / 16 + 2, frame = 0;
  for (auto _ : state) {
    int x, y;
    Camera(frame++, x, y);
    for (int l = 0; l < 3; l++) {
      const h3::Layer& layer = *map->layers[l];
      int lx = (int)(x * layer.parallaxx), ly = (int)(y * layer.parallaxy);
      for (int i = 0; i < rows; i++)
        for (int j = 0; j < cols; j++) {
          int tile = layer.GetTile((lx >> 4) + j, (ly >> 4) + i);
          if (l > 0 && tile == 0) continue;
          SDL_Rect from = {0, Sint16(tile * 16), 16, 16};
          SDL_Rect to = {Sint16(16 * j - (lx & 15)), Sint16(16 * i - (ly & 15)), 0, 0};
          SDL_BlitSurface(surfaces[l], &from, dest, &to);
        }
    }
    benchmark::ClobberMemory();
  }
  for (SDL_Surface* s : {opaque, keyed, lucent, dest}) SDL_FreeSurface(s);
}

void WriteBigMap() {
  EnterScratch();
  WriteVSP(Tileset(kBigTiles), "big.vsp");
  MAPData m = MapOf(kBigCells, kBigLayers, kBigTiles);
  m.tilesetfile = "big.vsp";
  WriteMAP(m, "big.map");
}

void BM_LoadMap(benchmark::State& state) {
  UseDepth(int(state.range(0)));
  WriteBigMap();
  for (auto _ : state) {
    MAP* map = new MAP("big.map");
    benchmark::DoNotOptimize(map->layers[3]->tiles.data());
    delete map;
  }
}

// Every compressed block of the big map and its tileset, each inflated from memory.
void BM_ZlibInflate(benchmark::State& state) {
  UseDepth(int(state.range(0)));
  VSPData vsp = Tileset(kBigTiles);
  MAPData m = MapOf(kBigCells, kBigLayers, kBigTiles);
  std::vector<std::vector<unsigned char>> raw = {vsp.tiles, vsp.obstiles, m.obstructions};
  for (const MAPLayerData& l : m.layers) {
    std::vector<unsigned char> b(l.tiles.size() * 2);
    memcpy(b.data(), l.tiles.data(), b.size());
    raw.push_back(b);
  }
  raw.push_back(std::vector<unsigned char>(m.zonemap.size() * 2, 0));
  std::vector<std::vector<unsigned char>> packed;
  for (const auto& r : raw) {
    uLongf len = compressBound((uLong)r.size());
    std::vector<unsigned char> p(len);
    compress(p.data(), &len, r.data(), (uLong)r.size());
    p.resize(len);
    packed.push_back(p);
  }
  for (auto _ : state) {
    for (size_t i = 0; i < packed.size(); i++) {
      std::vector<unsigned char> out(raw[i].size());
      uLongf len = (uLongf)out.size();
      uncompress(out.data(), &len, packed[i].data(), (uLong)packed[i].size());
      benchmark::DoNotOptimize(out.data());
    }
  }
}

const h3bench::Ratio kRatios[] = {
    {"BM_RenderMap", "BM_SdlRenderMap", 0.35},
    {"BM_LoadMap", "BM_ZlibInflate", 2.0},
};

// The times a column wider than the drawing table's: a load takes milliseconds.
constexpr h3bench::Columns kColumns = {16, 16, true, 9, 2, "ours us", "ref us"};

}  // namespace

#define H3_BENCH(fn) BENCHMARK(fn)->Arg(16)->Arg(32)->Unit(benchmark::kMicrosecond)
H3_BENCH(BM_SdlRenderMap);
H3_BENCH(BM_RenderMap);
H3_BENCH(BM_ZlibInflate);
H3_BENCH(BM_LoadMap);

int main(int argc, char** argv) { return h3bench::RunWithRatios(argc, argv, kRatios, kColumns); }
