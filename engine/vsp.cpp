// Tilesets: loading with every check, lazy animation replayed at draw time, tile drawing
// through the tile members, obstruction look-ups, and the file writer.
#include "engine/vsp.h"

#include <cstring>

#include "core/log.h"
#include "core/text.h"
#include "core/timer.h"
#include "engine/formats.h"
#include "files/cblock.h"
#include "files/vfile.h"
#include "graphics/draw.h"
#include "graphics/image.h"

namespace h3 {

// Loads a tileset into one 16-pixel-wide column image plus obstruction bytes, and brings its
// animations up to systemtime when a tile is drawn. Blit and TBlit first call CatchUp, which runs
// AnimateTiles once for each tick missed; TilePixels then looks the tile up in shown, the table
// AnimateTile changes. Animation thus changes the index drawn and leaves the pixels alone. The
// checks count on err not returning to its caller. WriteVSP puts out the fields in the order
// LoadVSP reads them.
constexpr int kAnimationRecordSize = 256 + 4 * 4;

VSP::VSP(const char* filename) {
  VFILE* f = vopen(filename);
  if (!f) err("VSP::VSP() - couldn't find VSP file %s", filename);
  // ~VSP does not run for an object whose constructor throws, so the handler has to release the
  // image and the file itself.
  try {
    LoadVSP(f);
  } catch (...) {
    // A fatal error that returns (tests, fuzzing) must leave nothing behind.
    delete tileimage;
    vclose(f);
    throw;
  }
  vclose(f);
}

VSP::VSP(VFILE* f) {
  try {
    LoadVSP(f);
  } catch (...) {
    delete tileimage;
    throw;
  }
}

VSP::~VSP() { delete tileimage; }

void VSP::LoadVSP(VFILE* f) {
  if (ReadInt32(f) != kVSPSignature) err("VSP::LoadVSP() - Invalid VSP signature!");
  int version = ReadInt32(f);
  if (version != kVSPVersion) err("VSP::LoadVSP() - Invalid version (%d)", version);
  int tilesize = ReadInt32(f);
  if (tilesize != 16) err("VSP::LoadVSP() - bzzzzzzzzttt. Try a 16x16 vsp! %d", tilesize);
  ReadInt32(f);  // pixel format
  int count = ReadInt32(f);
  if (ReadInt32(f) != 1) err("huhhruhoeijfaoijrf..fdpok no compression? tell the maintainers!!!");
  if (count < 0) err("VSP::LoadVSP() - %s: invalid tile count %d", f->name.c_str(), count);

  // The size is worked out in 64 bits, as 3,000,000 tiles of 768 bytes would already pass the int
  // limit, and goes through CheckBlock before the buffer is allocated.
  CheckBlock(f, (int64_t)count * kTileBytes);
  {
    std::vector<unsigned char> rgb((size_t)count * kTileBytes);
    cvread(rgb.data(), (int)rgb.size(), f);
    tilecount = count;
    tileimage = ImageFrom24bpp(rgb.data(), 16, count * 16);
  }

  int anims = ReadInt32(f);
  if (anims < 0 || (int64_t)anims * kAnimationRecordSize > BytesLeft(f))
    err("VSP::LoadVSP() - %s: %d animations run past the end of the file", f->name.c_str(), anims);
  animationcount = anims;
  animations.resize((size_t)anims);
  for (VSPAnimation& a : animations) {
    ReadString(f, a.label, sizeof a.label);
    a.first = ReadInt32(f);
    a.last = ReadInt32(f);
    a.pause = ReadInt32(f);
    a.kind = ReadInt32(f);
  }
  ValidateAnimations();

  int obscount = ReadInt32(f);
  if (obscount < 0) err("VSP::LoadVSP() - %s: invalid obstruction tile count %d", f->name.c_str(), obscount);
  CheckBlock(f, (int64_t)obscount * kObsTileBytes);
  obstilecount = obscount;
  obstiles.resize((size_t)obscount * kObsTileBytes);
  cvread(obstiles.data(), (int)obstiles.size(), f);

  shown.resize((size_t)tilecount);
  for (int t = 0; t < tilecount; t++) shown[t] = t;
  backward.assign((size_t)tilecount, false);
  animationclock.assign((size_t)animationcount, 0);
  // Counting starts at load time, so the first draw does not replay ticks from before the tileset
  // existed.
  lastanimated = (unsigned)systemtime.load();
}

// Needs tilecount and animations to be set already. The bounds keep AnimateTiles inside shown and
// backward. A range with first above last passes, and the loop there then steps no tile.
void VSP::ValidateAnimations() {
  for (int i = 0; i < animationcount; i++) {
    const VSPAnimation& a = animations[i];
    if (a.first < 0 || a.first >= tilecount || a.last < 0 || a.last >= tilecount)
      err("VSP::ValidateAnimations() - animation %d references out of index tiles", i);
  }
}

void VSP::CatchUp() {
  unsigned now = (unsigned)systemtime.load();
  if (animationcount == 0) {
    lastanimated = now;  // nothing would change: no ticks to replay
    return;
  }
  while (lastanimated < now) {
    AnimateTiles();
    lastanimated++;
  }
}

void VSP::AnimateTiles() {
  for (int i = 0; i < animationcount; i++) {
    const VSPAnimation& a = animations[i];
    // The clock is tested before it is raised, and stands at 1 after a step. With pause 2 it reads
    // 0, 1, 2, 3 and steps on the fourth tick, then on every third one.
    if (a.pause != 0 && a.pause < animationclock[i]) {
      animationclock[i] = 0;
      for (int t = a.first; t <= a.last; t++) AnimateTile(i, t);
    }
    animationclock[i]++;
  }
}

void VSP::AnimateTile(int animation, int tile) {
  const VSPAnimation& a = animations[animation];
  int s = shown[tile];
  switch (a.kind) {
    case 0: s = s < a.last ? s + 1 : a.first; break;
    case 1: s = a.first < s ? s - 1 : a.last; break;
    case 2: s = rnd(a.first, a.last); break;
    case 3:
      // For a range 4 to 6, a tile showing 4 goes on to 5, 6, 5, 4, 5: the ends are not repeated,
      // and backward flips on the step that leaves an end.
      if (backward[tile]) {
        if (s != a.first) {
          s--;
        } else {
          s++;
          backward[tile] = false;
        }
      } else if (s != a.last) {
        s++;
      } else {
        s--;
        backward[tile] = true;
      }
      // A single-tile range, or a tile another animation moved outside this range, would
      // step away for ever: it is kept inside the range instead (clamped to its ends).
      if (s < a.first) s = a.first;
      if (s > a.last) s = a.last;
      break;
    default: return;
  }
  shown[tile] = s;
}

const void* VSP::TilePixels(int tile) {
  if (tile < 0 || tile >= tilecount) err("VSP::BlitTile(), tile %d exceeds %d", tile, tilecount);
  tile = shown[tile];
  if (tile < 0 || tile >= tilecount) err("VSP::BlitTile(), tile %d exceeds %d", tile, tilecount);
  size_t bytes = tileimage->bpp == 32 ? 4 : 2;
  // Tiles lie one below another, 16 rows each, and pitch counts pixels: tile 3 at pitch 16 and 4
  // bytes per pixel starts 3072 bytes in.
  return static_cast<const char*>(tileimage->data) + (size_t)tile * 16 * tileimage->pitch * bytes;
}

void VSP::Blit(int x, int y, int tile, image* dest) {
  CatchUp();
  BlitTile(x, y, TilePixels(tile), dest);
}

void VSP::TBlit(int x, int y, int tile, image* dest) {
  CatchUp();
  TBlitTile(x, y, TilePixels(tile), dest);
}

int VSP::GetObs(int obstile, int x, int y) const {
  if (obstile == 0) return 0;
  // Anything outside the known tiles or the 16x16 square reads as 1, obstructed. Inside, obstile 2
  // at x 3, y 1 reads byte 2 * 256 + 16 + 3 = 531.
  if (obstile < 0 || obstile >= obstilecount || x < 0 || x > 15 || y < 0 || y > 15) return 1;
  return obstiles[(size_t)obstile * kObsTileBytes + y * 16 + x];
}

std::vector<unsigned char> WriteVSP(const VSPData& vsp) {
  std::vector<unsigned char> out;
  PutInt32(out, kVSPSignature);
  PutInt32(out, vsp.version);
  PutInt32(out, vsp.tilesize);
  PutInt32(out, vsp.format);
  // LoadVSP derives the size of the pixel block from this count, so it must equal tiles.size() /
  // 768.
  PutInt32(out, vsp.tilecount);
  PutInt32(out, vsp.compression);
  PutBlock(out, vsp.tiles.data(), vsp.tiles.size());
  PutInt32(out, (int)vsp.animations.size());
  for (const VSPAnimation& a : vsp.animations) {
    PutString(out, a.label, sizeof a.label);
    PutInt32(out, a.first);
    PutInt32(out, a.last);
    PutInt32(out, a.pause);
    PutInt32(out, a.kind);
  }
  PutInt32(out, vsp.obstilecount);
  PutBlock(out, vsp.obstiles.data(), vsp.obstiles.size());
  return out;
}

bool WriteVSP(const VSPData& vsp, const char* filename) { return WriteBytes(WriteVSP(vsp), filename); }

}  // namespace h3
