// Little-endian fields and compressed blocks of the map engine's files, read and written.
// Reads are checked against the file's length so that no count allocates beyond it.
#include "engine/formats.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>

#include "core/log.h"
#include "files/cblock.h"
#include "files/vfile.h"

namespace h3 {

// Deflate never packs more than 1032 bytes into one; a block that claims more cannot hold
// what it says (the slack covers the stream's header and an empty block).
constexpr int64_t kMaxInflate = 1032;

int ReadInt32(VFILE* f) {
  unsigned char b[4] = {};
  vread(b, 4, f);
  return (int)((uint32_t)b[0] | (uint32_t)b[1] << 8 | (uint32_t)b[2] << 16 | (uint32_t)b[3] << 24);
}

int ReadUInt16(VFILE* f) {
  unsigned char b[2] = {};
  vread(b, 2, f);
  return b[0] | b[1] << 8;
}

int ReadByte(VFILE* f) {
  unsigned char b = 0;
  vread(&b, 1, f);
  return b;
}

void ReadString(VFILE* f, char* dest, int size) {
  memset(dest, 0, (size_t)size);
  vread(dest, size, f);
  dest[size - 1] = 0;
}

int64_t BytesLeft(VFILE* f) {
  int64_t left = (int64_t)filesize(f) - vtell(f);
  return left > 0 ? left : 0;
}

void CheckBlock(VFILE* f, int64_t n) {
  int pos = vtell(f);
  unsigned char scratch[1];
  if (BytesLeft(f) < 8) _cvread(scratch, 0, f);  // cut short: cvread says so
  int declared = ReadInt32(f);
  int packed = ReadInt32(f);
  vseek(f, pos, SEEK_SET);
  // Each call below fails in cvread's checks before it writes anything.
  if (declared != n) _cvread(scratch, declared == 0 ? 1 : 0, f);
  if (packed < 0 || packed > BytesLeft(f) - 8) _cvread(scratch, declared, f);
  if (n > (int64_t)packed * kMaxInflate + 64)
    err("cvread(): %s: compressed block of %d bytes cannot hold %lld bytes", f->name.c_str(), packed, (long long)n);
}

void PutInt32(std::vector<unsigned char>& out, int v) {
  for (int i = 0; i < 4; i++) out.push_back((unsigned char)((uint32_t)v >> (8 * i)));
}

void PutUInt16(std::vector<unsigned char>& out, int v) {
  out.push_back((unsigned char)v);
  out.push_back((unsigned char)(v >> 8));
}

void PutByte(std::vector<unsigned char>& out, int v) { out.push_back((unsigned char)v); }

void PutString(std::vector<unsigned char>& out, const std::string& s, int size) {
  size_t n = s.size() < (size_t)size ? s.size() : (size_t)size - 1;
  out.insert(out.end(), s.begin(), s.begin() + n);
  out.insert(out.end(), (size_t)size - n, 0);
}

void PutBlock(std::vector<unsigned char>& out, const void* data, size_t n) {
  uLongf len = compressBound((uLong)n);
  std::vector<unsigned char> packed(len);
  if (compress(packed.data(), &len, static_cast<const Bytef*>(data), (uLong)n) != Z_OK) err("PutBlock: zlib failed");
  PutInt32(out, (int)n);
  PutInt32(out, (int)len);
  out.insert(out.end(), packed.begin(), packed.begin() + len);
}

bool WriteBytes(const std::vector<unsigned char>& bytes, const char* filename) {
  FILE* f = fopen(filename, "wb");
  if (!f) return false;
  bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return fclose(f) == 0 && ok;
}

}  // namespace h3
