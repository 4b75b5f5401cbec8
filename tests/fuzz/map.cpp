// seeds: tests/fuzz/seeds/map
// Loads arbitrary bytes as a map file: header, layers, obstruction and zone blocks, zones,
// entity records (with a tileset and sprite from a mounted pack), then its code block into
// an interpreter whose start-up function runs bounded in statements; then the map is drawn
// and its cells read. Damaged files and faulty code must end in errors, never crash.
#include <SDL.h>

#include <vector>

#include "core/timer.h"
#include "engine/chr.h"
#include "engine/entity.h"
#include "engine/globals.h"
#include "engine/map.h"
#include "engine/page.h"
#include "engine/vsp.h"
#include "files/handles.h"
#include "files/packwriter.h"
#include "files/vfile.h"
#include "fuzz/fuzz_support.h"
#include "game/startup.h"
#include "graphics/image.h"
#include "graphics/video.h"
#include "runtime/HCCore.h"
#include "runtime/dict.h"
#include "runtime/scriptmem.h"

using namespace h3;

namespace {

std::string Bytes(const std::vector<unsigned char>& b) { return std::string(b.begin(), b.end()); }

// The files the seed maps name, in a pack so that no working folder is needed: tiles.vsp
// (8 tiles, one animation, 4 obstruction tiles) and hero.chr (16x16, 2 frames).
void MountGameFiles() {
  VSPData vsp;
  vsp.tilecount = 8;
  vsp.tiles.resize(8 * kTileBytes);
  for (size_t i = 0; i < vsp.tiles.size(); i++) vsp.tiles[i] = (unsigned char)(i * 7 + i / 768 * 40);
  VSPAnimation a;
  a.first = 2;
  a.last = 5;
  a.pause = 1;
  a.kind = 3;
  vsp.animations = {a};
  vsp.obstilecount = 4;
  vsp.obstiles.resize(4 * kObsTileBytes);
  for (size_t i = 0; i < vsp.obstiles.size(); i++) vsp.obstiles[i] = (unsigned char)(i % 3 == 0);
  CHRData chr;
  chr.framecount = 2;
  for (int d = 0; d < 4; d++) chr.strands[d] = "F0W4F1W4";
  chr.pixels.resize(2 * 16 * 16 * 3, 0x40);
  std::string pack = std::string(h3fuzz::ScratchDir()) + "/game.pak";
  pack_Write(pack.c_str(), {{"tiles.vsp", Bytes(WriteVSP(vsp))}, {"hero.chr", Bytes(WriteCHR(chr))}});
  MountVFile(pack.c_str());
}

// The screen and mode exist whenever maps run: set them once, headless, as start-up does.
void InitScreen() {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  if (SDL_Init(SDL_INIT_VIDEO) < 0) abort();
  sdl_video_init();
  DesktopBPP = getCurrentBpp();
  Handle::init();
  InitVideo();
  vid_Close = nullptr;  // every input ends in err, which would close the video layer
}

void FreeScriptObjects() {
  for (int h = 1; h < Handle::getHandleCount(Handle::kDict); h++) {
    delete static_cast<dict*>(Handle::getPointer(Handle::kDict, h));
    FreeDictHandle(h);
  }
  for (int h = 2; h < Handle::getHandleCount(Handle::kImage); h++) {
    image* img = static_cast<image*>(Handle::getPointer(Handle::kImage, h));
    if (!img || img == screen) continue;
    delete img;
    FreeImageHandle(h);
  }
}

void UseMap(MAP& map) {
  image dest(100, 70);
  for (int cam : {-37, 0, 200}) {
    systemtime += 3;
    map.render(cam, cam / 2, &dest);
  }
  for (int y = -1; y <= map.h && y < 40; y += 3)
    for (int x = -1; x <= map.w && x < 40; x += 3) {
      map.zone(x, y);
      map.obstruct(x, y);
      map.obstructpixel(x * 16 + y, y * 16 + 7);
      map.SetZone(x, y, x);
      map.SetObs(x, y, y);
      for (Layer* l : map.layers) l->SetTile(x, y, l->GetTile(y, x) + 1);
    }
  for (Layer* l : map.layers) {
    l->SetParallaxX(l->parallaxy);
    l->SetParallaxY(-l->parallaxx);
  }
  map.render(5, 5, &dest);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool once = false;
  h3fuzz::Init();
  if (!once) {
    once = true;
    InitScreen();
    MountGameFiles();
  }
  frames_shown = 0;
  max_frames = 20;
  timer_fixed_ticks = 1;
  std::string path = h3fuzz::WriteInput("input.map", data, size);
  {
    HCCore core(HCCore::Empty{});
    hc = &core;
    core.SetStepLimit(20000);
    try {
      MAP map(path.c_str());
      if (!die) UseMap(map);
    } catch (const FatalError&) {
    }
    hc = nullptr;
  }
  FreeEntities();
  FreeAllCHRs();
  current_map = nullptr;
  die = done = false;
  inhc = 0;
  mapname[0] = renderfunc[0] = timerfunc[0] = 0;
  script_memory.Reset();
  FreeScriptObjects();
  return 0;
}
