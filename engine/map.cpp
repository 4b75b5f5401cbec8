// Maps: the loader in file order with its side effects (music, tileset, entities, code
// block, start-up function), the cell accessors, layer drawing and the render string.
#include "engine/map.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/log.h"
#include "core/scripthost.h"
#include "core/text.h"
#include "engine/entity.h"
#include "engine/formats.h"
#include "engine/frameloop.h"
#include "engine/globals.h"
#include "engine/sound.h"
#include "engine/vsp.h"
#include "files/cblock.h"
#include "files/vfile.h"
#include "graphics/draw.h"
#include "graphics/image.h"

namespace h3 {

namespace {

constexpr int kLayerRecordSize = 277;  // without its compressed block (8 bytes at least)
constexpr int kBlockHeader = 8;

// A double truncated toward zero, saturated to the int range.
int TruncToInt(double v) {
  if (!(v > -2147483648.0)) return v != v ? 0 : INT32_MIN;
  if (v >= 2147483647.0) return INT32_MAX;
  return (int)v;
}

int Saturate(int64_t v) { return v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : (int)v; }

// The camera coordinate as the layer's position sees it: single precision, then double.
int ParallaxOffset(int camera, double parallax) { return TruncToInt((double)(float)camera * parallax); }

// The parallax factors are stored with the more significant word first.
double ReadSwappedDouble(VFILE* f) {
  uint32_t hi = (uint32_t)ReadInt32(f), lo = (uint32_t)ReadInt32(f);
  uint64_t bits = (uint64_t)hi << 32 | lo;
  double d;
  memcpy(&d, &bits, sizeof d);
  return d;
}

void PutSwappedDouble(std::vector<unsigned char>& out, double d) {
  uint64_t bits;
  memcpy(&bits, &d, sizeof bits);
  PutInt32(out, (int)(uint32_t)(bits >> 32));
  PutInt32(out, (int)(uint32_t)bits);
}

// A block of n 16-bit little-endian values.
void ReadWords(VFILE* f, std::vector<uint16_t>& dest, int64_t n) {
  CheckBlock(f, n * 2);
  std::vector<unsigned char> raw((size_t)n * 2);
  cvread(raw.data(), (int)raw.size(), f);
  dest.resize((size_t)n);
  for (size_t i = 0; i < dest.size(); i++) dest[i] = (uint16_t)(raw[2 * i] | raw[2 * i + 1] << 8);
}

void PutWords(std::vector<unsigned char>& out, const std::vector<uint16_t>& words) {
  std::vector<unsigned char> raw;
  raw.reserve(words.size() * 2);
  for (uint16_t w : words) PutUInt16(raw, w);
  PutBlock(out, raw.data(), raw.size());
}

// atoi's reading of a render-string token, saturated instead of overflowing.
int TokenNumber(const char* s, const char* end) {
  while (s < end && (*s == ' ' || (*s >= '\t' && *s <= '\r'))) s++;
  bool negative = false;
  if (s < end && (*s == '+' || *s == '-')) negative = *s++ == '-';
  int64_t v = 0;
  while (s < end && *s >= '0' && *s <= '9') {
    v = v * 10 + (*s++ - '0');
    if (v > INT32_MAX) v = (int64_t)INT32_MAX + 1;
  }
  return Saturate(negative ? -v : v);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Layers

Layer::Layer(VFILE* f) {
  char name[256];
  ReadString(f, name, sizeof name);
  parallaxx = ReadSwappedDouble(f);
  parallaxy = ReadSwappedDouble(f);
  w = ReadUInt16(f);
  h = ReadUInt16(f);
  lucent = ReadByte(f);
  ReadWords(f, tiles, (int64_t)w * h);
}

void Layer::SetTile(int x, int y, int tile) {
  if (x < 0 || y < 0 || x >= w || y >= h) return;
  tiles[(size_t)y * w + x] = (uint16_t)tile;
}

void Layer::SetParallaxX(double p) {
  xshift = Saturate((int64_t)xshift + ParallaxOffset(xwin, parallaxx) - ParallaxOffset(xwin, p));
  parallaxx = p;
}

void Layer::SetParallaxY(double p) {
  yshift = Saturate((int64_t)yshift + ParallaxOffset(ywin, parallaxy) - ParallaxOffset(ywin, p));
  parallaxy = p;
}

// ---------------------------------------------------------------------------------------
// Loading

MAP::MAP(const char* filename) {
  VFILE* f = vopen(filename);
  if (!f) err("MAP::MAP() - could not load map %s", filename);
  try {
    Load(f, filename);
  } catch (...) {
    // A fatal error that returns (tests, fuzzing) leaves no half-loaded map behind.
    if (f) vclose(f);
    Release();
    throw;
  }
}

MAP::~MAP() { Release(); }

void MAP::Release() {
  if (current_map == this) current_map = nullptr;
  delete tileset;
  tileset = nullptr;
  for (Layer* l : layers) delete l;
  layers.clear();
  layercount = 0;
  FreeEntities();
}

void MAP::Load(VFILE*& f, const char* filename) {
  if (strlen(filename) >= sizeof path) err("MAP::MAP() - map name too long: %s", filename);
  snprintf(path, sizeof path, "%s", filename);
  vstrlwr(path);

  char signature[7] = {};
  vread(signature, 6, f);
  if (strcmp(signature, kMapSignature) != 0) err("MAP::MAP() - %s is not a valid mapfile!", filename);
  if (ReadInt32(f) != kMapVersion) err("MAP::MAP() - %s is not the correct MAP format version!", filename);
  ReadInt32(f);  // code offset: only the compiler uses it
  ReadString(f, name, sizeof name);
  ReadString(f, tilesetfile, sizeof tilesetfile);
  ReadString(f, music, sizeof music);
  ReadString(f, rstring, sizeof rstring);
  ReadString(f, startfunction, sizeof startfunction);
  PlayMusic(music);
  startx = ReadUInt16(f);
  starty = ReadUInt16(f);
  tileset = new VSP(tilesetfile);

  int count = ReadInt32(f);
  if (count <= 0) err("MAP::MAP() - %s has no layers", filename);
  if ((int64_t)count * (kLayerRecordSize + kBlockHeader) > BytesLeft(f))
    err("MAP::MAP() - %s: %d layers run past the end of the file", filename, count);
  layers.reserve((size_t)count);
  for (int i = 0; i < count; i++) {
    layers.push_back(new Layer(f));
    layercount = i + 1;
  }
  w = layers[0]->w;
  h = layers[0]->h;
  CheckBlock(f, (int64_t)w * h);
  obstructions.resize((size_t)w * h);
  cvread(obstructions.data(), (int)obstructions.size(), f);
  ReadWords(f, zonemap, (int64_t)w * h);

  int zonerecords = ReadInt32(f);
  if (zonerecords < 0 || (int64_t)zonerecords * kZoneRecordSize > BytesLeft(f))
    err("MAP::MAP() - %s: %d zones run past the end of the file", filename, zonerecords);
  zones.resize((size_t)zonerecords);
  for (Zone& z : zones) {
    ReadString(f, z.name, sizeof z.name);
    ReadString(f, z.event, sizeof z.event);
    z.chance = ReadByte(f);
    z.spare = ReadByte(f);
    z.adjacent = ReadByte(f);
  }
  zonecount = zonerecords;
  // The system never stores a zone without a record; a file that does reads as zone 0.
  for (uint16_t& z : zonemap)
    if (z >= zonecount) z = 0;

  int records = ReadInt32(f);
  if (records < 0 || (int64_t)records * kEntityRecordSize > BytesLeft(f))
    err("MAP::MAP() - %s: %d entities run past the end of the file", filename, records);
  mapentitycount = records;
  for (int i = 0; i < records; i++) LoadEntity(f);

  current_map = this;
  if (script_host.loadMapCode) script_host.loadMapCode(f);
  vclose(f);
  f = nullptr;
  RunScript(startfunction);
}

void MAP::LoadEntity(VFILE* f) {
  unsigned char r[kEntityRecordSize];
  memset(r, 0, sizeof r);
  vread(r, kEntityRecordSize, f);
  auto word = [&r](int at) { return r[at] | r[at + 1] << 8; };
  auto text = [&r](int at, char (&dest)[256]) {
    memcpy(dest, r + at, 255);
    dest[255] = 0;
  };
  char movescript[256], chrfile[256], activation[256];
  text(26, movescript);
  text(282, chrfile);
  text(794, activation);

  int e = AllocateEntity(word(0) * 16, word(2) * 16, chrfile);
  Entity* ent = entity[e];
  ent->script = activation;
  ent->setface(r[4] ? r[4] : 2);
  ent->obstructable = r[5] != 0;
  ent->obstruct = r[6] != 0;
  ent->facesplayer = r[7] != 0;
  ent->setspeed(word(8));
  switch (r[11]) {
    case 0: ent->SetMotionless(); break;
    case 1: ent->SetWanderZone(); break;
    case 2: ent->SetWanderBox(word(12), word(14), word(16), word(18)); break;
    case 3: ent->SetMoveScript(movescript); break;
    default: break;  // motionless, as constructed
  }
  ent->SetWanderDelay(word(20));
}

// ---------------------------------------------------------------------------------------
// Cells

int MAP::zone(int x, int y) const {
  if (x < 0 || y < 0 || x >= w || y >= h) return 0;
  return zonemap[(size_t)y * w + x];
}

void MAP::SetZone(int x, int y, int z) {
  if (x < 0 || y < 0 || x >= w || y >= h || z < 0 || z >= zonecount) return;
  zonemap[(size_t)y * w + x] = (uint16_t)z;
}

int MAP::obstruct(int x, int y) const {
  if (x < 0 || y < 0 || x >= w || y >= h) return 1;
  return obstructions[(size_t)y * w + x];
}

void MAP::SetObs(int x, int y, int obstile) {
  if (x < 0 || y < 0 || x >= w || y >= h || obstile < 0 || obstile >= tileset->obstilecount) return;
  obstructions[(size_t)y * w + x] = (unsigned char)obstile;
}

int MAP::obstructpixel(int x, int y) const {
  if (x < 0 || y < 0) return 1;
  int cx = x / 16, cy = y / 16;
  if (cx >= w || cy >= h) return 1;
  return tileset->GetObs(obstructions[(size_t)cy * w + cx], x % 16, y % 16);
}

// ---------------------------------------------------------------------------------------
// Drawing

void MAP::DrawLayer(int layer, int cols, int rows, int x, int y, image* dest, bool transparent) {
  if (layer < 0 || layer >= layercount) return;
  const Layer& l = *layers[layer];
  int lx = Saturate((int64_t)l.xshift + ParallaxOffset(x, l.parallaxx));
  int ly = Saturate((int64_t)l.yshift + ParallaxOffset(y, l.parallaxy));
  int cx = lx >> 4, cy = ly >> 4, fx = lx & 15, fy = ly & 15;
  // Cells are pixels / 16, so cx + cols and cy + rows stay far inside the int range.
  for (int i = 0; i < rows; i++) {
    for (int j = 0; j < cols; j++) {
      int tile = l.GetTile(cx + j, cy + i);
      if (transparent) {
        if (tile) tileset->TBlit(16 * j - fx, 16 * i - fy, tile, dest);
      } else {
        tileset->Blit(16 * j - fx, 16 * i - fy, tile, dest);
      }
    }
  }
}

void MAP::BlitLayer(int layer, int cols, int rows, int x, int y, image* dest) {
  DrawLayer(layer, cols, rows, x, y, dest, false);
}

void MAP::TBlitLayer(int layer, int cols, int rows, int x, int y, image* dest) {
  if (layer < 0 || layer >= layercount) return;
  if (layers[layer]->lucent) SetLucent(layers[layer]->lucent);
  DrawLayer(layer, cols, rows, x, y, dest, true);
  SetLucent(0);
}

void MAP::render(int x, int y, image* dest) {
  int cols = dest->width / 16 + 2, rows = dest->height / 16 + 2;
  bool drawn = false;
  for (const char* s = rstring; *s;) {
    const char* end = s;
    while (*end && *end != ',') end++;
    if (*s == 'E') {
      RenderEntities();
    } else if (*s == 'R') {
      HookRetrace();
    } else {
      // A token that names no layer (0, a number beyond the layers, a word) draws nothing.
      int l = TokenNumber(s, end) - 1;
      if (l >= 0 && l < layercount) {
        if (drawn)
          TBlitLayer(l, cols, rows, x, y, dest);
        else
          BlitLayer(l, cols, rows, x, y, dest);
        drawn = true;
      }
    }
    s = *end ? end + 1 : end;
  }
}

// ---------------------------------------------------------------------------------------
// Writing

std::vector<unsigned char> WriteMAP(const MAPData& map) {
  std::vector<unsigned char> out(kMapSignature, kMapSignature + sizeof kMapSignature);
  PutInt32(out, map.version);
  PutInt32(out, 0);  // code offset, patched below
  for (const std::string* s : {&map.name, &map.tilesetfile, &map.music, &map.rstring, &map.startfunction})
    PutString(out, *s, 256);
  PutUInt16(out, map.startx);
  PutUInt16(out, map.starty);
  PutInt32(out, (int)map.layers.size());
  for (const MAPLayerData& l : map.layers) {
    PutString(out, l.name, 256);
    PutSwappedDouble(out, l.parallaxx);
    PutSwappedDouble(out, l.parallaxy);
    PutUInt16(out, l.w);
    PutUInt16(out, l.h);
    PutByte(out, l.lucent);
    PutWords(out, l.tiles);
  }
  PutBlock(out, map.obstructions.data(), map.obstructions.size());
  PutWords(out, map.zonemap);
  PutInt32(out, (int)map.zones.size());
  for (const Zone& z : map.zones) {
    PutString(out, z.name, 256);
    PutString(out, z.event, 256);
    PutByte(out, z.chance);
    PutByte(out, z.spare);
    PutByte(out, z.adjacent);
  }
  PutInt32(out, (int)map.entities.size());
  for (const MAPEntityData& e : map.entities) {
    PutUInt16(out, e.x);
    PutUInt16(out, e.y);
    PutByte(out, e.face);
    PutByte(out, e.obstructable);
    PutByte(out, e.obstruct);
    PutByte(out, e.facesplayer);
    PutUInt16(out, e.speed);
    PutByte(out, 0);
    PutByte(out, e.movecode);
    for (int v : {e.x1, e.y1, e.x2, e.y2, e.wanderdelay}) PutUInt16(out, v);
    PutInt32(out, 0);
    for (const std::string* s : {&e.movescript, &e.chrfile, &e.description, &e.script}) PutString(out, *s, 256);
  }
  int codeofs = (int)out.size();
  for (int i = 0; i < 4; i++) out[10 + i] = (unsigned char)((uint32_t)codeofs >> (8 * i));
  out.insert(out.end(), map.code.begin(), map.code.end());
  return out;
}

bool WriteMAP(const MAPData& map, const char* filename) { return WriteBytes(WriteMAP(map), filename); }

}  // namespace h3
