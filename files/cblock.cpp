// Compressed block reading and writing through zlib's compress and uncompress.
// The readers check the sizes against the bytes really there before allocating anything.
#include "files/cblock.h"

#include <zlib.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "core/log.h"

namespace h3 {

using ReadFn = std::function<int(void* dest, int count)>;

// Stores a block as two little-endian 32-bit sizes, unpacked then packed, followed by the zlib
// stream. _cvread and cfread differ in how they fetch bytes and measure what is left; both hand a
// read function to readBlock, which checks and unpacks. cfwrite produces the same layout.
// zlibFatal reports three zlib codes by name and lets others through, so readBlock still tests for
// Z_OK.
static void zlibFatal(int result) {
  if (result == Z_MEM_ERROR) err("Z_MEM_ERROR");
  if (result == Z_BUF_ERROR) err("Z_BUF_ERROR");
  if (result == Z_STREAM_ERROR) err("Z_STREAM_ERROR");
}

static int32_t readInt(const ReadFn& read, const char* fn, const char* name) {
  unsigned char b[4];
  if (read(b, 4) != 4) err("%s: %s: compressed block cut short", fn, name);
  return (int32_t)((uint32_t)b[0] | (uint32_t)b[1] << 8 | (uint32_t)b[2] << 16 | (uint32_t)b[3] << 24);
}

// fn is the caller's name for messages; remaining is how many bytes the file still holds.
static void readBlock(void* dest, int n, const ReadFn& read, long remaining, const char* fn, const char* name) {
  if (readInt(read, fn, name) != n) err("%s: block sizes do not match", fn);
  if (n < 0) err("%s: %s: negative block size %d", fn, name, n);
  int32_t packed = readInt(read, fn, name);
  // The two sizes already took 8 of the remaining bytes: with 100 at the start, packed may be at
  // most 92.
  if (packed < 0 || packed > remaining - 8)
    err("%s: %s: compressed block of %d bytes runs past the end of the file", fn, name, packed);
  std::vector<unsigned char> buf(packed > 0 ? (size_t)packed : 1);
  if (read(buf.data(), packed) != packed) err("%s: %s: compressed block cut short", fn, name);
  // uncompress takes the room in dest through len and sets it to the bytes written, so a short
  // result is caught below.
  uLongf len = (uLongf)n;
  int result = uncompress((Bytef*)dest, &len, buf.data(), (uLong)packed);
  zlibFatal(result);
  if (result != Z_OK) err("%s: %s: corrupt compressed block (zlib error %d)", fn, name, result);
  if (len != (uLongf)n) err("%s: %s: compressed block holds %lu bytes, not %d", fn, name, (unsigned long)len, n);
}

void _cvread(void* dest, int n, VFILE* f) {
  long remaining = (long)filesize(f) - vtell(f);
  readBlock(dest, n, [f](void* d, int c) { return _vread(d, c, f); }, remaining, "cvread()", f->name.c_str());
}

void cfread(void* dest, int size, int count, FILE* f) {
  long here = ftell(f), end = here;
  // When the position is unknown, end stays equal to here, so remaining is 0 and readBlock refuses
  // the block.
  if (here >= 0 && fseek(f, 0, SEEK_END) == 0) end = ftell(f);
  fseek(f, here, SEEK_SET);
  auto read = [f](void* d, int c) { return c <= 0 ? 0 : (int)fread(d, 1, (size_t)c, f); };
  readBlock(dest, size * count, read, end - here, "cfread()", "file");
}

void cfwrite(const void* src, int size, int count, FILE* f) {
  int n = size * count;
  // Leaves room for data that grows when packed: 1000 bytes get 1200, and small inputs get 200.
  // compress then sets len to the size used.
  uLongf len = (uLongf)(n + n / 5 < 200 ? 200 : n + n / 5);
  std::vector<unsigned char> buf(len);
  zlibFatal(compress(buf.data(), &len, (const Bytef*)src, (uLong)n));
  unsigned char sizes[8];
  for (int i = 0; i < 4; i++) {
    sizes[i] = (unsigned char)((uint32_t)n >> (8 * i));
    sizes[4 + i] = (unsigned char)((uint32_t)len >> (8 * i));
  }
  fwrite(sizes, 1, 8, f);
  fwrite(buf.data(), 1, len, f);
}

}  // namespace h3
