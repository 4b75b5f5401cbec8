// The code buffer: growth in 10000-byte steps, emits, grabs and the count-prefixed file blocks.
// Loading reads in bounded pieces so that a damaged count cannot reserve memory on its own.
#include "bytecode/Chunk.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

#include "files/vfile.h"

// On Linux the bytes live in an anonymous mapping that mremap enlarges or moves without
// copying: a buffer of several megabytes (the compiler's preprocessed source and its output)
// never exists twice while it grows, and pages beyond what was written cost nothing. Under
// AddressSanitizer the C allocator keeps the bytes, so that overruns are still caught.
#if defined(__SANITIZE_ADDRESS__)
#define H3_CHUNK_MALLOC 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define H3_CHUNK_MALLOC 1
#endif
#endif
#if !defined(__linux__)
#define H3_CHUNK_MALLOC 1
#endif
#ifndef H3_CHUNK_MALLOC
#include <sys/mman.h>
#endif
#if defined(H3_CHUNK_MALLOC) && defined(__linux__)
#include <sanitizer/asan_interface.h>
#endif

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

Chunk::~Chunk() { Release(); }

void Chunk::Release() {
#ifdef H3_CHUNK_MALLOC
  Unpoison();
  free(buf_);
#else
  if (buf_) munmap(buf_, room_);
#endif
  buf_ = nullptr;
  cap_ = 0;
  room_ = 0;
  discarded_ = 0;
  populated_ = 0;
}

void Chunk::SetCapacity(int n) {
  if ((size_t)n > room_) {
    // The room grows by half again at least, so that a buffer growing in steps is moved
    // (or, off Linux, copied) only a logarithmic number of times.
    size_t want = std::max((size_t)n, room_ + room_ / 2);
#ifdef H3_CHUNK_MALLOC
    Unpoison();
    void* p = realloc(buf_, want);
    if (!p) throw std::bad_alloc();
    memset((unsigned char*)p + room_, 0, want - room_);
#else
    const size_t page = 4096;
    want = (want + page - 1) / page * page;
    void* p = buf_ ? mremap(buf_, room_, want, MREMAP_MAYMOVE)
                   : mmap(nullptr, want, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
#endif
    buf_ = (unsigned char*)p;
    room_ = want;
  } else if (n < cap_) {
#ifdef H3_CHUNK_MALLOC
    Unpoison();
#endif
    memset(buf_ + n, 0, (size_t)(cap_ - n));
  }
  cap_ = n;
#if !defined(H3_CHUNK_MALLOC) && defined(MADV_POPULATE_WRITE)
  // A buffer that grows is written to its end: its pages are asked for a stretch ahead in
  // one call rather than taken a fault at a time. Kernels without the call ignore it.
  if ((size_t)n > populated_) {
    const size_t ahead = 256 << 10;
    size_t to = std::min(room_, ((size_t)n + ahead) / 4096 * 4096);
    if (to > populated_) madvise(buf_ + populated_, to - populated_, MADV_POPULATE_WRITE);
    populated_ = to;
  }
#endif
}

// Discarded pages are unmapped, so that they cost nothing and read as zeros; under the C
// allocator they stay, and under AddressSanitizer any read of them is reported.
void Chunk::Discard(int ofs) {
  const size_t piece = 64 << 10;  // a system call for every 64 KB passed at most
  size_t upto = ofs <= 0 ? 0 : std::min((size_t)ofs, (size_t)cap_) / piece * piece;
  if (upto <= discarded_) return;
#ifdef H3_CHUNK_MALLOC
#ifdef ASAN_POISON_MEMORY_REGION
  ASAN_POISON_MEMORY_REGION(buf_ + discarded_, upto - discarded_);
#endif
#else
  madvise(buf_ + discarded_, upto - discarded_, MADV_DONTNEED);
#endif
  discarded_ = upto;
}

void Chunk::Unpoison() {
#if defined(H3_CHUNK_MALLOC) && defined(ASAN_UNPOISON_MEMORY_REGION)
  if (discarded_) ASAN_UNPOISON_MEMORY_REGION(buf_, discarded_);
#endif
  discarded_ = 0;
}

void Chunk::clear() {
  Release();
  SetCapacity(STEP);
  len_ = 0;
  cur_ = 0;
}

void Chunk::become(const Chunk& other) {
  if (&other == this) {
    cur_ = len_;
    return;
  }
  Release();
  SetCapacity(other.cap_);
  if (other.cap_) memcpy(buf_, other.buf_, (size_t)other.cap_);
  len_ = other.len_;
  cur_ = len_;
}

int Chunk::setpos(int n) {
  cur_ = std::max(0, std::min(n, len_));
  return cur_;
}

void Chunk::Expand() { SetCapacity(cap_ + STEP); }

void Chunk::Grow(int n) {
  while (len_ + n + 1 >= cap_) Expand();
}

void Chunk::Fit() {
  SetCapacity(RoundUp(len_));
  cur_ = 0;
}

void Chunk::EmitW(uint16_t w) {
  if (len_ + 3 >= capacity()) Expand();
  EmitC((unsigned char)w);
  EmitC((unsigned char)(w >> 8));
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
  const unsigned char* p = buf_;
  const void* nul = memchr(p + start, 0, len_ - start);
  int end = nul ? (int)((const unsigned char*)nul - p) : len_;
  cur_ = nul ? end + 1 : len_;
  return string(std::string((const char*)p + start, end - start));
}

int Chunk::GrabBytes(void* dst, int n) {
  n = std::max(0, std::min(n, len_ - cur_));
  if (n) memcpy(dst, buf_ + cur_, n);
  cur_ += n;
  return n;
}

bool Chunk::SaveChunk(ByteSink& out) const {
  return WriteD(out, len_) && out.write(buf_, len_);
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
    if (need > capacity()) SetCapacity(need);
    int r = in.read(buf_ + len_ + got, want);
    got += std::max(0, r);
    if (r < want) break;
  }
  // The capacity the block rules give, whatever pieces the reading went through.
  int end = len_ + got;
  SetCapacity(RoundUp(end));
  if (end < cap_) memset(buf_ + end, 0, (size_t)(cap_ - end));
  len_ = end;
  return got;
}

bool Chunk::LoadChunk(ByteSource& in) {
  Release();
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
