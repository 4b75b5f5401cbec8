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
#include "engine/coords.h"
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

// The size sums a 256-byte name, two 8-byte parallax factors, two 16-bit dimensions and the lucent
// byte: 256 + 16 + 4 + 1 = 277.
constexpr int kLayerRecordSize = 277;  // without its compressed block (8 bytes at least)
// Two 32-bit sizes, unpacked then packed, stand ahead of each zlib stream.
constexpr int kBlockHeader = 8;

// A double truncated toward zero, saturated to the int range.
int TruncToInt(double v) {
  // The negated test is also true for NaN, which becomes 0. Both range tests must come before the
  // cast, because converting an out-of-range double to int is undefined.
  if (!(v > -2147483648.0)) return v != v ? 0 : INT32_MIN;
  if (v >= 2147483647.0) return INT32_MAX;
  return (int)v;
}

// The camera coordinate as the layer's position sees it: single precision, then double.
int ParallaxOffset(int camera, double parallax) { return TruncToInt((double)(float)camera * parallax); }

// The parallax factors are stored with the more significant word first.
double ReadSwappedDouble(VFILE* f) {
  // Declarators are evaluated left to right, so hi takes the first four bytes of the file.
  // Splitting or reordering these reads would swap the halves.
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
  // The check comes first so that a false size in the file is refused before raw is allocated for
  // it.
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
    // Past the int range the value is pinned at 2147483648, so further digits cannot overflow 64
    // bits. One more than INT32_MAX is kept because its negation is exactly INT32_MIN.
    if (v > INT32_MAX) v = (int64_t)INT32_MAX + 1;
  }
  return Saturate(negative ? -v : v);
}

// ---------------------------------------------------------------------------------------
// The records, read the same way by the loader and by ReadMAP

// Signature, version, code offset and the five header strings (256 bytes each).
void ReadMapHeader(VFILE* f, const char* filename, char* name, char* tileset, char* music, char* rstring,
                   char* startfunction) {
  // Six bytes are read into seven zeroed ones, so strcmp always finds a terminator, whatever the
  // file holds.
  char signature[7] = {};
  vread(signature, 6, f);
  if (strcmp(signature, kMapSignature) != 0) err("MAP::MAP() - %s is not a valid mapfile!", filename);
  if (ReadInt32(f) != kMapVersion) err("MAP::MAP() - %s is not the correct MAP format version!", filename);
  ReadInt32(f);  // code offset: only the compiler uses it
  // The order of this list is the order of the fields in the file; WriteMAP must keep the same
  // one.
  for (char* field : {name, tileset, music, rstring, startfunction}) ReadString(f, field, 256);
}

int ReadLayerCount(VFILE* f, const char* filename) {
  int count = ReadInt32(f);
  // At least one layer is required because the map takes its width and height from layer 0.
  if (count <= 0) err("MAP::MAP() - %s has no layers", filename);
  // Each layer needs at least 277 + 8 = 285 bytes. With 1000 bytes left, 3 layers (855) pass and 4
  // (1140) are refused, before the caller reserves room for them.
  if ((int64_t)count * (kLayerRecordSize + kBlockHeader) > BytesLeft(f))
    err("MAP::MAP() - %s: %d layers run past the end of the file", filename, count);
  return count;
}

void ReadLayerRecord(VFILE* f, MAPLayerData& l) {
  ReadString(f, l.name, sizeof l.name);
  l.parallaxx = ReadSwappedDouble(f);
  l.parallaxy = ReadSwappedDouble(f);
  l.w = ReadUInt16(f);
  l.h = ReadUInt16(f);
  l.lucent = ReadByte(f);
  // Both sizes can reach 65535, and their product does not fit an int, so the multiplication is
  // done in 64 bits.
  ReadWords(f, l.tiles, (int64_t)l.w * l.h);
}

// Reads two blocks of w * h cells in file order: one byte per cell for the obstruction tile, then
// 16 bits per cell for the zone. Each block is checked before its vector grows.
void ReadCells(VFILE* f, int w, int h, std::vector<unsigned char>& obstructions, std::vector<uint16_t>& zonemap) {
  CheckBlock(f, (int64_t)w * h);
  obstructions.resize((size_t)w * h);
  cvread(obstructions.data(), (int)obstructions.size(), f);
  ReadWords(f, zonemap, (int64_t)w * h);
}

// A record count checked against the bytes left, so no count allocates beyond the file.
int ReadRecordCount(VFILE* f, const char* filename, int record_size, const char* what) {
  int n = ReadInt32(f);
  // The product is taken in 64 bits, so a huge count cannot wrap round and pass the test.
  if (n < 0 || (int64_t)n * record_size > BytesLeft(f))
    err("MAP::MAP() - %s: %d %s run past the end of the file", filename, n, what);
  return n;
}

void ReadZone(VFILE* f, Zone& z) {
  ReadString(f, z.name, sizeof z.name);
  ReadString(f, z.event, sizeof z.event);
  z.chance = ReadByte(f);
  z.spare = ReadByte(f);
  z.adjacent = ReadByte(f);
}

// The fields as stored: a facing of 0 stays 0 here (the loader reads it as 2).
MAPEntityData ReadEntityRecord(VFILE* f) {
  // The whole record is fetched at once and picked apart by offset. Bytes 10 and 22 to 25 are not
  // used; WriteMAP stores them as 0. The four texts follow from 26 on, 256 bytes apart.
  unsigned char r[kEntityRecordSize];
  memset(r, 0, sizeof r);
  vread(r, kEntityRecordSize, f);
  auto word = [&r](int at) { return r[at] | r[at + 1] << 8; };
  // The length stops at 255, so a field without a terminator cannot run into the next one.
  auto text = [&r](int at) { return std::string((const char*)r + at, strnlen((const char*)r + at, 255)); };
  MAPEntityData e;
  e.x = word(0);
  e.y = word(2);
  e.face = r[4];
  e.obstructable = r[5];
  e.obstruct = r[6];
  e.facesplayer = r[7];
  e.speed = word(8);
  e.movecode = r[11];
  e.x1 = word(12);
  e.y1 = word(14);
  e.x2 = word(16);
  e.y2 = word(18);
  e.wanderdelay = word(20);
  e.movescript = text(26);
  e.chrfile = text(282);
  e.description = text(538);
  e.script = text(794);
  return e;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Layers

Layer::Layer(VFILE* f) {
  // The record goes through the same reader as ReadMAP uses, then its tiles are moved rather than
  // copied. The layer's name is read but not kept.
  MAPLayerData d;
  ReadLayerRecord(f, d);
  parallaxx = d.parallaxx;
  parallaxy = d.parallaxy;
  w = d.w;
  h = d.h;
  lucent = d.lucent;
  tiles = std::move(d.tiles);
}

void Layer::SetTile(int x, int y, int tile) {
  if (x < 0 || y < 0 || x >= w || y >= h) return;
  // Only the low 16 bits of the tile number are stored.
  tiles[(size_t)y * w + x] = (uint16_t)tile;
}

// Changes the factor without making the layer jump: the shift absorbs the difference at the
// present camera. With xwin 100, shift 0 and a factor going from 1.0 to 0.5, the shift becomes 0 +
// 100 - 50 = 50, and DrawLayer still arrives at 50 + 50 = 100. The old factor must be used before
// it is overwritten.
void Layer::SetParallaxX(double p) {
  xshift = Saturate((int64_t)xshift + ParallaxOffset(xwin, parallaxx) - ParallaxOffset(xwin, p));
  parallaxx = p;
}

// The vertical counterpart of SetParallaxX, compensated at ywin.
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
    // A constructor that throws never gets its destructor run, so the parts already loaded have to
    // be released here.
    Release();
    throw;
  }
}

MAP::~MAP() { Release(); }

// Shared by the destructor and the failed constructor, so it must cope with a map loaded only in
// part. It empties the global entity table, including entities that scripts created, and clears
// current_map only if that is this map.
void MAP::Release() {
  if (current_map == this) current_map = nullptr;
  delete tileset;
  tileset = nullptr;
  for (Layer* l : layers) delete l;
  layers.clear();
  layercount = 0;
  FreeEntities();
}

// Takes f by reference so that the constructor can tell whether the file is still open when
// something throws.
void MAP::Load(VFILE*& f, const char* filename) {
  // Refused rather than cut, since snprintf below would silently shorten the name.
  if (strlen(filename) >= sizeof path) err("MAP::MAP() - map name too long: %s", filename);
  snprintf(path, sizeof path, "%s", filename);
  vstrlwr(path);

  ReadMapHeader(f, filename, name, tilesetfile, music, rstring, startfunction);
  PlayMusic(music);
  startx = ReadUInt16(f);
  starty = ReadUInt16(f);
  tileset = new VSP(tilesetfile);

  int count = ReadLayerCount(f, filename);
  // With the room reserved, push_back does not allocate, so a Layer just created cannot leak
  // through a failed growth.
  layers.reserve((size_t)count);
  for (int i = 0; i < count; i++) {
    layers.push_back(new Layer(f));
    layercount = i + 1;
  }
  // The first layer sets the map's size; the obstruction and zone cells and their accessors all
  // use it. Other layers may have sizes of their own.
  w = layers[0]->w;
  h = layers[0]->h;
  ReadCells(f, w, h, obstructions, zonemap);

  int zonerecords = ReadRecordCount(f, filename, kZoneRecordSize, "zones");
  zones.resize((size_t)zonerecords);
  for (Zone& z : zones) ReadZone(f, z);
  // The clean-up below compares against this count. With no zone records at all, every cell ends
  // up as zone 0.
  zonecount = zonerecords;
  // The system never stores a zone without a record; a file that does reads as zone 0.
  for (uint16_t& z : zonemap)
    if (z >= zonecount) z = 0;

  int records = ReadRecordCount(f, filename, kEntityRecordSize, "entities");
  mapentitycount = records;
  for (int i = 0; i < records; i++) LoadEntity(f);

  // Set before the code block and the start-up function, so both find this map as the current one.
  // The entities above were placed before this; the entity grid compares sizes at its next query
  // and rebuilds itself if they differ.
  current_map = this;
  // The file position is now just past the entity records, where the code block begins, so nothing
  // may be read in between.
  if (script_host.loadMapCode) script_host.loadMapCode(f);
  vclose(f);
  // Cleared because the start-up function can still throw, and the constructor would then close
  // the file a second time.
  f = nullptr;
  RunScript(startfunction);
}

void MAP::LoadEntity(VFILE* f) {
  MAPEntityData d = ReadEntityRecord(f);
  // Positions are stored in cells and the table wants pixels: cell 5 becomes pixel 80.
  int e = AllocateEntity(d.x * 16, d.y * 16, d.chrfile.c_str());
  Entity* ent = entity[e];
  ent->script = d.script.c_str();
  ent->setface(d.face ? d.face : 2);
  ent->obstructable = d.obstructable != 0;
  // This assignment also reaches the entity grid, through ObstructFlag.
  ent->obstruct = d.obstruct != 0;
  ent->facesplayer = d.facesplayer != 0;
  ent->setspeed(d.speed);
  switch (d.movecode) {
    case 0: ent->SetMotionless(); break;
    case 1: ent->SetWanderZone(); break;
    case 2: ent->SetWanderBox(d.x1, d.y1, d.x2, d.y2); break;
    case 3: ent->SetMoveScript(d.movescript.c_str()); break;
    default: break;  // motionless, as constructed
  }
  ent->SetWanderDelay(d.wanderdelay);
}

void ReadMAP(const char* filename, MAPData& map) {
  VFILE* f = vopen(filename);
  if (!f) err("MAP::MAP() - could not load map %s", filename);
  try {
    // Starts from an empty map, so nothing of the caller's old contents survives. After a failure
    // it holds whatever was read up to then.
    map = MAPData();
    char fields[5][256];
    ReadMapHeader(f, filename, fields[0], fields[1], fields[2], fields[3], fields[4]);
    map.name = fields[0];
    map.tilesetfile = fields[1];
    map.music = fields[2];
    map.rstring = fields[3];
    map.startfunction = fields[4];
    map.startx = ReadUInt16(f);
    map.starty = ReadUInt16(f);
    map.layers.resize((size_t)ReadLayerCount(f, filename));
    for (MAPLayerData& l : map.layers) ReadLayerRecord(f, l);
    // Unlike the loader, this keeps zone numbers as stored, even those without a record.
    ReadCells(f, map.layers[0].w, map.layers[0].h, map.obstructions, map.zonemap);
    map.zones.resize((size_t)ReadRecordCount(f, filename, kZoneRecordSize, "zones"));
    for (Zone& z : map.zones) ReadZone(f, z);
    map.entities.resize((size_t)ReadRecordCount(f, filename, kEntityRecordSize, "entities"));
    for (MAPEntityData& e : map.entities) e = ReadEntityRecord(f);
    // Everything after the entity records is taken as the code block, unparsed.
    map.code.resize((size_t)BytesLeft(f));
    vread(map.code.data(), (int)map.code.size(), f);
  } catch (...) {
    vclose(f);
    throw;
  }
  vclose(f);
}

// ---------------------------------------------------------------------------------------
// Cells

int MAP::zone(int x, int y) const {
  if (x < 0 || y < 0 || x >= w || y >= h) return 0;
  return zonemap[(size_t)y * w + x];
}

void MAP::SetZone(int x, int y, int z) {
  // Refusing numbers without a record keeps what the loader established: a nonzero cell always
  // names an existing zone.
  if (x < 0 || y < 0 || x >= w || y >= h || z < 0 || z >= zonecount) return;
  zonemap[(size_t)y * w + x] = (uint16_t)z;
}

int MAP::obstruct(int x, int y) const {
  // Outside the map counts as blocked. Inside, the result is the cell's obstruction tile number,
  // not a yes or no for a pixel.
  if (x < 0 || y < 0 || x >= w || y >= h) return 1;
  return obstructions[(size_t)y * w + x];
}

void MAP::SetObs(int x, int y, int obstile) {
  if (x < 0 || y < 0 || x >= w || y >= h || obstile < 0 || obstile >= tileset->obstilecount) return;
  obstructions[(size_t)y * w + x] = (unsigned char)obstile;
}

int MAP::obstructpixel(int x, int y) const {
  // Negative values must be caught before the division, which truncates toward zero: -5 / 16 is 0
  // and would pass as the first column.
  if (x < 0 || y < 0) return 1;
  int cx = x / 16, cy = y / 16;
  if (cx >= w || cy >= h) return 1;
  // Pixel x = 37 falls in cell 2, at column 5 of its obstruction tile.
  return tileset->GetObs(obstructions[(size_t)cy * w + cx], x % 16, y % 16);
}

// ---------------------------------------------------------------------------------------
// Drawing

void MAP::DrawLayer(int layer, int cols, int rows, int x, int y, image* dest, bool transparent) {
  if (layer < 0 || layer >= layercount) return;
  const Layer& l = *layers[layer];
  int lx = Saturate((int64_t)l.xshift + ParallaxOffset(x, l.parallaxx));
  int ly = Saturate((int64_t)l.yshift + ParallaxOffset(y, l.parallaxy));
  // Shift and mask round down, also below zero. For lx = 37, cx is 2 and fx is 5, so the first
  // column is drawn at -5. For lx = -3, cx is -1 and fx is 13, which leaves no seam at the map's
  // edge.
  int cx = lx >> 4, cy = ly >> 4, fx = lx & 15, fy = ly & 15;
  // Cells are pixels / 16, so cx + cols and cy + rows stay far inside the int range.
  for (int i = 0; i < rows; i++) {
    for (int j = 0; j < cols; j++) {
      int tile = l.GetTile(cx + j, cy + i);
      if (transparent) {
        // Tile 0 is left out in transparent drawing, so what lies beneath stays; the opaque branch
        // draws it like any other tile.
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
  // Tested here as well as in DrawLayer, because the layer's lucent value is read first.
  if (layer < 0 || layer >= layercount) return;
  if (layers[layer]->lucent) SetLucent(layers[layer]->lucent);
  DrawLayer(layer, cols, rows, x, y, dest, true);
  // The setting outlives the call, so it is reset to keep later drawing from inheriting this
  // layer's value.
  SetLucent(0);
}

void MAP::render(int x, int y, image* dest) {
  // Two extra cells cover the partial ones at both edges. A width of 330 with an offset of 15
  // needs 345 pixels, or 22 columns, which is 330 / 16 + 2.
  int cols = dest->width / 16 + 2, rows = dest->height / 16 + 2;
  bool drawn = false;
  for (const char* s = rstring; *s;) {
    const char* end = s;
    while (*end && *end != ',') end++;
    // Only the token's first character is tested, so a space before E or R turns it into a token
    // that draws nothing.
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
        // Only layers count: after an E or R alone, the next layer is still drawn opaque, as the
        // bottom one.
        drawn = true;
      }
    }
    // Steps over the comma, but stays on the terminator so that the loop ends.
    s = *end ? end + 1 : end;
  }
}

// ---------------------------------------------------------------------------------------
// Writing

std::vector<unsigned char> WriteMAP(const MAPData& map) {
  // Sizes are not checked here. Each layer needs w * h tiles, and the obstructions and zone map
  // need as many cells as layer 0, or the readers will refuse the result.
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
  // The offset field follows 6 signature bytes and 4 version bytes, hence position 10. Its value
  // is known only once all the records are written.
  for (int i = 0; i < 4; i++) out[10 + i] = (unsigned char)((uint32_t)codeofs >> (8 * i));
  out.insert(out.end(), map.code.begin(), map.code.end());
  return out;
}

bool WriteMAP(const MAPData& map, const char* filename) { return WriteBytes(WriteMAP(map), filename); }

}  // namespace h3
