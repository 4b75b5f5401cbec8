// Chunk: the growable byte buffer with one cursor, little-endian emit and grab operations and
// whole-buffer file blocks. It holds preprocessed source, compiler output and every core's code.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "core/string.h"

namespace h3 {

struct VFILE;

// Where the block and record readers take their bytes from: a stdio file, a virtual file, a
// Chunk. read returns how many of the n bytes it delivered (fewer only at the end).
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual int read(void* dst, int n) = 0;
};

// Where the block and record writers put their bytes; write is false when the bytes did not
// all go out (a full disk).
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual bool write(const void* src, int n) = 0;
};

class FileSource : public ByteSource {
 public:
  explicit FileSource(FILE* f) : f_(f) {}
  int read(void* dst, int n) override;

 private:
  FILE* f_;
};

class FileSink : public ByteSink {
 public:
  explicit FileSink(FILE* f) : f_(f) {}
  bool write(const void* src, int n) override;

 private:
  FILE* f_;
};

// A virtual file: a plain file or a packfile member.
class VFileSource : public ByteSource {
 public:
  explicit VFileSource(VFILE* f) : f_(f) {}
  int read(void* dst, int n) override;

 private:
  VFILE* f_;
};

class Chunk {
 public:
  // Capacity grows in steps of this many bytes, zero-filled.
  static constexpr int STEP = 10000;

  Chunk();
  ~Chunk();
  Chunk(const Chunk&) = delete;
  Chunk& operator=(const Chunk&) = delete;

  // Frees the bytes and starts again as a new Chunk: 10000 zero bytes, len 0, cursor 0.
  void clear();
  // A copy of other: same capacity, bytes and len; the cursor at len.
  void become(const Chunk& other);

  int curpos() const { return cur_; }
  // Moves the cursor to n clamped into 0..len; returns where it went.
  int setpos(int n);
  int length() const { return len_; }
  int capacity() const { return cap_; }
  // The bytes in use. Valid until the next emit or load.
  const unsigned char* data() const { return buf_; }

  // The byte at ofs, or 0 when ofs is not below len.
  unsigned char operator[](int ofs) const {
    return (ofs >= 0 && ofs < len_) ? buf_[ofs] : 0;
  }

  // Writing at the cursor overwrites in place after a setpos back; len only grows.
  // Each emit grows first when len is within 2 (C), 3 (W) or 5 (D) bytes of the capacity.
  void EmitC(unsigned char c) {
    if (len_ + 2 >= cap_) Expand();
    buf_[cur_++] = c;
    if (cur_ > len_) len_ = cur_;
  }
  void EmitW(uint16_t w);
  // After its one growth check the four bytes fit, so they go out as four EmitC would.
  void EmitD(int32_t d) {
    if (len_ + 5 >= cap_) Expand();
    uint32_t u = (uint32_t)d;
    unsigned char* p = buf_ + cur_;
    p[0] = (unsigned char)u;
    p[1] = (unsigned char)(u >> 8);
    p[2] = (unsigned char)(u >> 16);
    p[3] = (unsigned char)(u >> 24);
    cur_ += 4;
    if (cur_ > len_) len_ = cur_;
  }
  // The text's bytes and a NUL.
  void EmitString(const char* text);
  void EmitBytes(const void* src, int n);
  // Patches four bytes at ofs, least significant first; cursor and len stay. Bytes that would
  // fall outside the capacity are dropped.
  void SetD(int ofs, int32_t d);
  // Capacity + 10000 zero bytes; contents and cursor kept.
  void Expand();
  // n bytes more at the end for a writer that fills them itself (the preprocessor): len and
  // the cursor go to the new end, the capacity grows in steps as emits grow it.
  unsigned char* Extend(int n) {
    if (len_ + n + 1 >= cap_) Grow(n);  // as n EmitC calls would
    unsigned char* at = buf_ + len_;
    len_ += n;
    cur_ = len_;
    return at;
  }
  // The capacity a loaded block of len bytes gets (the smallest multiple of 10000 holding
  // it), and the cursor at 0: a buffer built by Extend then looks as if it had been loaded.
  void Fit();
  // The bytes below ofs will not be read again (the compiler has passed that part of its
  // stream): their memory may go back to the system, and they may read as 0 from now on.
  void Discard(int ofs);

  // Each fixed-width grab yields 0 and leaves the cursor when too few bytes remain before len.
  unsigned char GrabC() { return cur_ < len_ ? buf_[cur_++] : 0; }
  int GrabW() {
    if (len_ - cur_ < 2) return 0;
    int w = buf_[cur_] | (buf_[cur_ + 1] << 8);
    cur_ += 2;
    return w;
  }
  int32_t GrabD() {
    if (len_ - cur_ < 4) return 0;
    const unsigned char* p = buf_ + cur_;
    cur_ += 4;
    return (int32_t)((uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 |
                     (uint32_t)p[3] << 24);
  }
  // The text from the cursor to the next NUL; the cursor moves past the NUL. Text that runs
  // into len without a NUL ends there and leaves the cursor at len.
  string GrabString();
  // Up to n bytes from the cursor (fewer when len comes first); returns how many.
  int GrabBytes(void* dst, int n);

  // File blocks: a 4-byte little-endian count n, then n bytes.
  // SaveChunk writes len and the first len bytes; false when the write failed.
  bool SaveChunk(FILE* f) const;
  bool SaveChunk(ByteSink& out) const;
  // LoadChunk replaces the contents: capacity the smallest multiple of 10000 holding n (0 for
  // 0), len n, cursor 0. Append adds the n bytes behind len; the cursor goes to 0, or stays
  // where it was when keep is set.
  //
  // A damaged block fails cleanly with false: when the count cannot be read or is negative,
  // nothing is loaded (LoadChunk leaves an empty Chunk of capacity 0, Append leaves the
  // contents as they were); when the bytes end before n, the buffer keeps the bytes that were
  // there and len counts only those. Memory grows with the bytes actually read, never with
  // the count alone, so a huge count in a short file cannot exhaust memory.
  bool LoadChunk(FILE* f);
  bool LoadChunk(VFILE* f);
  bool LoadChunk(ByteSource& in);
  bool Append(FILE* f, bool keep);
  bool Append(VFILE* f, bool keep);
  bool Append(ByteSource& in, bool keep);

 private:
  // Reads up to n bytes behind len, growing as they arrive; returns how many came.
  int ReadBehind(ByteSource& in, int n);
  static int RoundUp(int n);
  // Makes the capacity n bytes: the contents below it kept, the bytes from it on zero.
  void SetCapacity(int n);
  void Grow(int n);  // Expand until n more bytes fit
  void Release();
  void Unpoison();  // makes discarded bytes readable again before the C allocator moves them

  // The bytes come from pages of their own that the system adds to or moves, never copies
  // (see Chunk.cpp); room_ is what is mapped, every byte of it from cap_ on is zero.
  unsigned char* buf_ = nullptr;
  int cap_ = 0;
  size_t room_ = 0;
  size_t discarded_ = 0;  // the bytes below have been given back
  size_t populated_ = 0;  // the pages below have been asked for
  int len_ = 0;
  int cur_ = 0;
};

// Reads from a Chunk's cursor, as the record readers need.
class ChunkSource : public ByteSource {
 public:
  explicit ChunkSource(Chunk& c) : c_(c) {}
  int read(void* dst, int n) override { return c_.GrabBytes(dst, n); }

 private:
  Chunk& c_;
};

// Writes at a Chunk's cursor.
class ChunkSink : public ByteSink {
 public:
  explicit ChunkSink(Chunk& c) : c_(c) {}
  bool write(const void* src, int n) override {
    c_.EmitBytes(src, n);
    return true;
  }

 private:
  Chunk& c_;
};

// Little-endian 32-bit values through a source or sink; ReadD is false at the end.
bool WriteD(ByteSink& out, int32_t d);
bool ReadD(ByteSource& in, int32_t& d);

}  // namespace h3
