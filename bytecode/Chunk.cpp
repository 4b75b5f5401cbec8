// The code buffer: growth in 10000-byte steps, emits, grabs and the count-prefixed file blocks.
// Loading reads in bounded pieces so that a damaged count cannot reserve memory on its own.
#include "bytecode/Chunk.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "files/vfile.h"

namespace h3 {

namespace {

// Bytes taken from a source in one piece while a block is loaded.
constexpr int READ_PIECE = 1 << 20;
// The largest len a Chunk may reach: its capacity must still fit in an int.
constexpr int MAX_LEN = INT_MAX - 2 * Chunk::STEP;

}  // namespace

int FileSource::read(void* dst, int n) { return n > 0 ? (int)fread(dst, 1, n, f_) : 0; }

int VFileSource::read(void* dst, int n) { return n > 0 ? _vread(dst, n, f_) : 0; }

bool FileSink::write(const void* src, int n) {
  return n <= 0 || fwrite(src, 1, n, f_) == (size_t)n;
}

bool WriteD(ByteSink& out, int32_t d) {
  uint32_t u = (uint32_t)d;
  unsigned char b[4] = {(unsigned char)u, (unsigned char)(u >> 8), (unsigned char)(u >> 16),
                        (unsigned char)(u >> 24)};
  return out.write(b, 4);
}

bool ReadD(ByteSource& in, int32_t& d) {
  unsigned char b[4];
  if (in.read(b, 4) != 4) return false;
  d = (int32_t)((uint32_t)b[0] | (uint32_t)b[1] << 8 | (uint32_t)b[2] << 16 |
                (uint32_t)b[3] << 24);
  return true;
}

Chunk::Chunk() { clear(); }

void Chunk::clear() {
  std::vector<unsigned char>(STEP, 0).swap(buf_);
  len_ = 0;
  cur_ = 0;
}

void Chunk::become(const Chunk& other) {
  buf_ = other.buf_;
  len_ = other.len_;
  cur_ = len_;
}

int Chunk::setpos(int n) {
  cur_ = std::max(0, std::min(n, len_));
  return cur_;
}

void Chunk::Expand() { buf_.resize(buf_.size() + STEP, 0); }

void Chunk::EmitW(uint16_t w) {
  if (len_ + 3 >= capacity()) Expand();
  EmitC((unsigned char)w);
  EmitC((unsigned char)(w >> 8));
}

void Chunk::EmitD(int32_t d) {
  if (len_ + 5 >= capacity()) Expand();
  uint32_t u = (uint32_t)d;
  EmitC((unsigned char)u);
  EmitC((unsigned char)(u >> 8));
  EmitC((unsigned char)(u >> 16));
  EmitC((unsigned char)(u >> 24));
}

void Chunk::EmitString(const char* text) {
  for (const char* p = text; *p; p++) EmitC((unsigned char)*p);
  EmitC(0);
}

void Chunk::EmitBytes(const void* src, int n) {
  const unsigned char* p = (const unsigned char*)src;
  for (int i = 0; i < n; i++) EmitC(p[i]);
}

void Chunk::SetD(int ofs, int32_t d) {
  uint32_t u = (uint32_t)d;
  for (int i = 0; i < 4; i++, u >>= 8) {
    long pos = (long)ofs + i;
    if (pos >= 0 && pos < capacity()) buf_[pos] = (unsigned char)u;
  }
}

string Chunk::GrabString() {
  int start = cur_;
  if (start >= len_) return string();
  const unsigned char* p = buf_.data();
  const void* nul = memchr(p + start, 0, len_ - start);
  int end = nul ? (int)((const unsigned char*)nul - p) : len_;
  cur_ = nul ? end + 1 : len_;
  return string(std::string((const char*)p + start, end - start));
}

int Chunk::GrabBytes(void* dst, int n) {
  n = std::max(0, std::min(n, len_ - cur_));
  if (n) memcpy(dst, &buf_[cur_], n);
  cur_ += n;
  return n;
}

bool Chunk::SaveChunk(ByteSink& out) const {
  return WriteD(out, len_) && out.write(buf_.data(), len_);
}

bool Chunk::SaveChunk(FILE* f) const {
  FileSink out(f);
  return SaveChunk(out);
}

int Chunk::RoundUp(int n) { return (int)(((long long)n + STEP - 1) / STEP * STEP); }

int Chunk::ReadBehind(ByteSource& in, int n) {
  int got = 0;
  while (got < n) {
    int want = std::min(n - got, READ_PIECE);
    if ((long long)len_ + got + want > MAX_LEN) break;
    int need = RoundUp(len_ + got + want);
    if (need > capacity()) buf_.resize(need, 0);
    int r = in.read(&buf_[len_ + got], want);
    got += std::max(0, r);
    if (r < want) break;
  }
  // The capacity the block rules give, whatever pieces the reading went through.
  buf_.resize(RoundUp(len_ + got));
  std::fill(buf_.begin() + len_ + got, buf_.end(), 0);
  len_ += got;
  return got;
}

bool Chunk::LoadChunk(ByteSource& in) {
  std::vector<unsigned char>().swap(buf_);
  len_ = 0;
  cur_ = 0;
  int32_t n;
  if (!ReadD(in, n) || n < 0) return false;
  return ReadBehind(in, n) == n;
}

bool Chunk::LoadChunk(FILE* f) {
  FileSource in(f);
  return LoadChunk(in);
}

bool Chunk::LoadChunk(VFILE* f) {
  VFileSource in(f);
  return LoadChunk(in);
}

bool Chunk::Append(ByteSource& in, bool keep) {
  int kept = cur_;
  int32_t n;
  if (!ReadD(in, n) || n < 0) return false;
  bool whole = ReadBehind(in, n) == n;
  cur_ = keep ? kept : 0;
  return whole;
}

bool Chunk::Append(FILE* f, bool keep) {
  FileSource in(f);
  return Append(in, keep);
}

bool Chunk::Append(VFILE* f, bool keep) {
  VFileSource in(f);
  return Append(in, keep);
}

}  // namespace h3
