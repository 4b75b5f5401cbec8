// Byte-level helpers shared by the tileset, sprite and map files: little-endian fields read
// from a virtual file with the block sizes checked first, and the same fields written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace h3 {

struct VFILE;

// Reading. Bytes the file does not have read as 0.
int ReadInt32(VFILE* f);
int ReadUInt16(VFILE* f);
int ReadByte(VFILE* f);
// A fixed-size field holding a zero-terminated string; the copy is always terminated.
void ReadString(VFILE* f, char* dest, int size);
// Bytes from the current position to the end of the file.
int64_t BytesLeft(VFILE* f);
// Checks the compressed block at the current position against the n bytes the caller is
// about to allocate for it: a block that cannot unpack to exactly n bytes (other size, cut
// short, or too small to inflate that far) is refused, with cvread's message where cvread
// has one, before anything is allocated. The position is left at the block.
void CheckBlock(VFILE* f, int64_t n);
// a * b for sizes from a file; a factor beyond the int range gives a size beyond any block
// (and never overflows).
inline int64_t SizeProduct(int64_t a, int64_t b) { return a > INT32_MAX || b > INT32_MAX ? INT64_MAX : a * b; }

// Writing.
void PutInt32(std::vector<unsigned char>& out, int v);
void PutUInt16(std::vector<unsigned char>& out, int v);
void PutByte(std::vector<unsigned char>& out, int v);
// A zero-padded field of `size` bytes; the text is cut to size - 1 bytes.
void PutString(std::vector<unsigned char>& out, const std::string& s, int size);
// A compressed block: the two sizes and one zlib stream.
void PutBlock(std::vector<unsigned char>& out, const void* data, size_t n);
bool WriteBytes(const std::vector<unsigned char>& bytes, const char* filename);

}  // namespace h3
