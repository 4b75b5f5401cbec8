// Sound files as bytes: whole files through vopen, the PCM WAV layout, and the stream that
// serves a WAV from part-way through its frames without copying them.
#include "engine/soundfile.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "files/vfile.h"

namespace h3 {

// Turns sound files into bytes, finds the samples of a PCM WAV in them, and serves that WAV from a
// chosen millisecond on. wav_Parse fills the WavLayout that wav_OpenFrom needs, so parsing comes
// first. wav_OpenFrom builds a Slice, a new 44-byte header plus a pointer into the caller's bytes,
// and hangs it on an SDL_RWops, whose callbacks then read, seek and finally free it.
bool snd_ReadFile(const char* file, std::vector<uint8_t>* bytes) {
  std::string path = file;
  std::replace(path.begin(), path.end(), '\\', '/');
  VFILE* f = vopen(path.c_str());
  if (!f) return false;
  int size = filesize(f);
  bytes->resize(size > 0 ? (size_t)size : 0);
  // The buffer shrinks to the count vread returned, and a negative count leaves it empty.
  bytes->resize((size_t)std::max(0, vread(bytes->data(), (int)bytes->size(), f)));
  vclose(f);
  return true;
}

namespace {

uint32_t Le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24; }
uint16_t Le16(const uint8_t* p) { return (uint16_t)(p[0] | p[1] << 8); }
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; i++) p[i] = (uint8_t)(v >> (8 * i));
}
void Put16(uint8_t* p, uint16_t v) {
  p[0] = (uint8_t)v;
  p[1] = (uint8_t)(v >> 8);
}

constexpr size_t kHeaderSize = 44;

// The stream behind wav_OpenFrom: a canonical header followed by a span of the original.
struct Slice {
  uint8_t header[kHeaderSize];
  const uint8_t* data;
  size_t size;
  size_t pos = 0;  // in the whole stream, header included
  size_t length() const { return kHeaderSize + size; }
};

Slice* SliceOf(SDL_RWops* rw) { return static_cast<Slice*>(rw->hidden.unknown.data1); }

int SDLCALL SliceSeek(SDL_RWops* rw, int offset, int whence) {
  Slice* s = SliceOf(rw);
  long long base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? (long long)s->pos : (long long)s->length();
  // The target is held between 0 and the stream length, so length() - pos in SliceRead can't wrap
  // below zero.
  long long to = std::clamp(base + offset, 0LL, (long long)s->length());
  s->pos = (size_t)to;
  return (int)to;
}

int SDLCALL SliceRead(SDL_RWops* rw, void* ptr, int size, int maxnum) {
  Slice* s = SliceOf(rw);
  if (size <= 0 || maxnum <= 0) return 0;
  // Only whole items are delivered: with size 4, maxnum 3 and 10 bytes left, min(12, 10) / 4 * 4
  // gives 8, so two items are returned and 2 bytes stay unread.
  size_t want = std::min((size_t)size * (size_t)maxnum, s->length() - s->pos) / (size_t)size * (size_t)size;
  uint8_t* out = static_cast<uint8_t*>(ptr);
  for (size_t done = 0; done < want;) {
    size_t n;
    // A read may cross from the header into the samples: 8 bytes from position 40 take 4 from
    // each, in two passes.
    if (s->pos < kHeaderSize) {
      n = std::min(want - done, kHeaderSize - s->pos);
      memcpy(out + done, s->header + s->pos, n);
    } else {
      n = want - done;
      memcpy(out + done, s->data + (s->pos - kHeaderSize), n);
    }
    done += n;
    s->pos += n;
  }
  return (int)(want / (size_t)size);
}

int SDLCALL SliceWrite(SDL_RWops*, const void*, int, int) { return -1; }

int SDLCALL SliceClose(SDL_RWops* rw) {
  delete SliceOf(rw);
  SDL_FreeRW(rw);
  return 0;
}

}  // namespace

bool wav_Parse(const uint8_t* bytes, size_t size, WavLayout* layout) {
  if (size < 12 || memcmp(bytes, "RIFF", 4) != 0 || memcmp(bytes + 8, "WAVE", 4) != 0) return false;
  bool have_format = false;
  // This bound keeps the chunk header readable and body within size, so size - body further down
  // can't wrap.
  for (size_t at = 12; at + 8 <= size;) {
    const uint8_t* chunk = bytes + at;
    size_t length = Le32(chunk + 4);
    size_t body = at + 8;
    if (memcmp(chunk, "fmt ", 4) == 0) {
      if (length < 16 || body + 16 > size) return false;
      const uint8_t* f = bytes + body;
      if (Le16(f) != 1) return false;  // compressed formats cannot be cut at a frame
      layout->channels = Le16(f + 2);
      layout->rate = (int)std::min<uint32_t>(Le32(f + 4), 1u << 20);
      layout->block_align = Le16(f + 12);
      layout->bits = Le16(f + 14);
      if (layout->channels < 1 || layout->rate < 1 || (layout->bits != 8 && layout->bits != 16) ||
          layout->block_align != layout->channels * layout->bits / 8)
        return false;
      have_format = true;
    } else if (memcmp(chunk, "data", 4) == 0) {
      if (!have_format) return false;
      layout->data_offset = body;
      // This comes before the length check below, so a data chunk cut short is accepted: with 1003
      // bytes present and 4 per frame, 1000 are kept.
      size_t present = std::min(length, size - body);
      layout->data_size = present - present % (size_t)layout->block_align;
      return true;
    }
    if (length > size - body) return false;
    at = body + length + (length & 1);  // chunks are padded to an even length
  }
  return false;
}

SDL_RWops* wav_OpenFrom(const uint8_t* bytes, const WavLayout& layout, int ms) {
  // Time is rounded down to a whole frame before it becomes bytes, so the cut never splits a
  // frame: 1500 ms at 22050 Hz is frame 33075, or byte 132300 at 4 bytes per frame.
  unsigned long long frame = (unsigned long long)std::max(ms, 0) * (unsigned)layout.rate / 1000;
  size_t skip = (size_t)std::min<unsigned long long>(frame * (unsigned)layout.block_align, layout.data_size);
  Slice* s = new Slice;
  s->data = bytes + layout.data_offset + skip;
  s->size = layout.data_size - skip;
  uint8_t* h = s->header;
  memcpy(h, "RIFF", 4);
  Put32(h + 4, (uint32_t)(kHeaderSize - 8 + s->size));
  memcpy(h + 8, "WAVEfmt ", 8);
  Put32(h + 16, 16);
  Put16(h + 20, 1);
  Put16(h + 22, (uint16_t)layout.channels);
  Put32(h + 24, (uint32_t)layout.rate);
  Put32(h + 28, (uint32_t)(layout.rate * layout.block_align));
  Put16(h + 32, (uint16_t)layout.block_align);
  Put16(h + 34, (uint16_t)layout.bits);
  memcpy(h + 36, "data", 4);
  Put32(h + 40, (uint32_t)s->size);
  SDL_RWops* rw = SDL_AllocRW();
  if (!rw) {
    delete s;
    return nullptr;
  }
  rw->seek = SliceSeek;
  rw->read = SliceRead;
  rw->write = SliceWrite;
  rw->close = SliceClose;
  // The stream owns the Slice from here on; SliceClose deletes it but leaves the sample bytes
  // alone.
  rw->hidden.unknown.data1 = s;
  return rw;
}

}  // namespace h3
