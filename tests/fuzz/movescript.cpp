// seeds: tests/fuzz/seeds/movescript
// Runs arbitrary text as an entity's movement script for a bounded number of ticks, with
// options from the first two bytes (obstruction, a follower chain, an obstructing entity in
// the way, the player, the speed), drawing now and then; unknown commands end in errors,
// and positions, step budgets and chains must stay sound.
#include <cstdlib>
#include <string>
#include <vector>

#include "core/timer.h"
#include "engine/chr.h"
#include "engine/entity.h"
#include "engine/frameloop.h"
#include "engine/globals.h"
#include "engine/map.h"
#include "engine/vsp.h"
#include "fuzz/fuzz_support.h"
#include "graphics/draw.h"
#include "graphics/image.h"

using namespace h3;

namespace {

// A 12x10 map with a few obstructed cells, a tileset of 4 tiles and a 16x16 sprite of two
// frames, written once into the scratch folder; the map stays loaded.
void LoadWorld() {
  h3fuzz::UseDepth(16);
  std::string dir = h3fuzz::ScratchDir();
  VSPData vsp;
  vsp.tilecount = 4;
  vsp.tiles.assign(4 * kTileBytes, 0x55);
  vsp.obstilecount = 2;
  vsp.obstiles.assign(2 * kObsTileBytes, 1);
  CHRData chr;
  chr.framecount = 2;
  for (int d = 0; d < 4; d++) chr.strands[d] = "F0W3F1W3";
  chr.pixels.assign(2 * 16 * 16 * 3, 0x30);
  MAPData m;
  m.tilesetfile = dir + "/tiles.vsp";
  m.rstring = "1,E";
  MAPLayerData l;
  l.w = 12;
  l.h = 10;
  l.tiles.assign(120, 1);
  m.layers.push_back(l);
  m.obstructions.assign(120, 0);
  for (int i = 0; i < 120; i += 7) m.obstructions[i] = 1;
  m.zonemap.assign(120, 0);
  m.zones.resize(1);
  m.code.assign(4, 0);
  if (!WriteVSP(vsp, m.tilesetfile.c_str()) || !WriteCHR(chr, (dir + "/walker.chr").c_str()) ||
      !WriteMAP(m, (dir + "/world.map").c_str()))
    abort();
  screen = new image(160, 120);
  new MAP((dir + "/world.map").c_str());
}

void CheckSound() {
  for (int n = 0; n < entities; n++) {
    const Entity* e = entity[n];
    if (e->x % 65536 || e->y % 65536) abort();
    if (e->getx() < -32767 || e->getx() > 32767 || e->gety() < -32767 || e->gety() > 32767) abort();
    if (e->waypointx < -32767 || e->waypointx > 32767 || e->waypointy < -32767 || e->waypointy > 32767) abort();
    if (e->stepbudget < 0 || e->stepbudget > 99) abort();
    if (e->leader && e->leader->follower != e) abort();
    if (e->follower && e->follower->leader != e) abort();
    if (e->movepos < 0 || e->movepos > 255) abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool once = false;
  h3fuzz::Init();
  if (!once) {
    once = true;
    LoadWorld();
  }
  if (size < 2) return 0;
  int options = data[0], speed = (int8_t)data[1] * 10;
  std::string script(reinterpret_cast<const char*>(data + 2), size - 2);
  std::string chr = std::string(h3fuzz::ScratchDir()) + "/walker.chr";
  try {
    Entity* e = entity[AllocateEntity(80, 64, chr.c_str())];
    e->obstructable = options & 1;
    e->setspeed(speed);
    if (options & 2) entity[AllocateEntity(0, 0, chr.c_str())]->stalk(e);
    if (options & 4) entity[AllocateEntity(112, 64, chr.c_str())]->obstruct = true;
    if (options & 8) {
      myself = e;
      player = e->index;
    }
    e->SetMoveScript(script.c_str());
    for (int tick = 0; tick < 300; tick++) {
      systemtime++;
      ProcessEntities();
      CheckSound();
      if (tick % 50 == 0) RenderEntities();
      if (options & 16 && tick == 100) e->SetMoveScript(script.c_str() + script.size() / 2);
    }
  } catch (const FatalError&) {
  }
  CheckSound();
  FreeEntities();
  return 0;
}
