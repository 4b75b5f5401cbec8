// Writing and reading the variable and function records in the compiled-code file layout.
// Each record is assembled in memory and handed to the sink in one write.
#include "bytecode/records.h"

#include <cstring>
#include <vector>

namespace h3 {

namespace {

void PutD(std::vector<unsigned char>& b, int32_t d) {
  uint32_t u = (uint32_t)d;
  for (int i = 0; i < 4; i++, u >>= 8) b.push_back((unsigned char)u);
}

void PutBytes(std::vector<unsigned char>& b, const void* src, int n) {
  const unsigned char* p = (const unsigned char*)src;
  b.insert(b.end(), p, p + n);
}

bool ReadAll(ByteSource& in, void* dst, int n) { return in.read(dst, n) == n; }

// The bytes after a name's first NUL may hold anything; a field without one is cut at 79.
void EndName(char (&name)[NAME_LEN]) { name[MAX_NAME] = 0; }

}  // namespace

void SetName(char (&dst)[NAME_LEN], const char* src) {
  size_t n = strnlen(src, MAX_NAME);
  memcpy(dst, src, n);
  dst[n] = 0;
}

bool var_t::write(ByteSink& out) const {
  // A count outside the record's room would make the file unreadable; the compiler never
  // builds one, so clamping only guards the layout.
  int n = dimcount < 0 ? 0 : dimcount > MAX_DIMS ? MAX_DIMS : dimcount;
  std::vector<unsigned char> b;
  PutBytes(b, name, NAME_LEN);
  PutD(b, offset);
  PutD(b, size);
  PutD(b, n);
  for (int i = 0; i < n; i++) PutD(b, dims[i]);
  return out.write(b.data(), (int)b.size());
}

bool var_t::read(ByteSource& in) {
  *this = var_t();
  int32_t v[3];
  if (!ReadAll(in, name, NAME_LEN)) return false;
  EndName(name);
  for (int32_t& x : v)
    if (!ReadD(in, x)) return false;
  offset = v[0];
  size = v[1];
  if (v[2] < 0 || v[2] > MAX_DIMS) return false;
  dimcount = v[2];
  for (int i = 0; i < dimcount; i++)
    if (!ReadD(in, dims[i])) return false;
  return true;
}

bool function_t::write(ByteSink& out) const {
  int n = numlocals < 0 ? 0 : numlocals > MAX_LOCALS ? MAX_LOCALS : numlocals;
  std::vector<unsigned char> b;
  PutD(b, numargs);
  PutD(b, n);
  PutD(b, returntype);
  PutD(b, codeofs);
  PutD(b, codeend);
  b.push_back(core);
  PutBytes(b, name, NAME_LEN);
  PutBytes(b, localtypes, n);
  PutBytes(b, localnames, n * NAME_LEN);
  return out.write(b.data(), (int)b.size());
}

bool function_t::read(ByteSource& in) {
  *this = function_t();
  int32_t v[5];
  for (int32_t& x : v)
    if (!ReadD(in, x)) return false;
  if (!ReadAll(in, &core, 1) || !ReadAll(in, name, NAME_LEN)) return false;
  EndName(name);
  numargs = v[0];
  returntype = v[2];
  codeofs = v[3];
  codeend = v[4];
  if (v[1] < 0 || v[1] > MAX_LOCALS) return false;
  numlocals = v[1];
  if (!ReadAll(in, localtypes, numlocals) || !ReadAll(in, localnames, numlocals * NAME_LEN))
    return false;
  for (int i = 0; i < numlocals; i++) EndName(localnames[i]);
  return true;
}

// The FILE* and Chunk forms of every record.
#define H3_RECORD_IO(type)                                 \
  bool type::write(FILE* f) const {                        \
    FileSink out(f);                                       \
    return write(out);                                     \
  }                                                        \
  bool type::write(Chunk& c) const {                       \
    ChunkSink out(c);                                      \
    return write(out);                                     \
  }                                                        \
  bool type::read(FILE* f) {                               \
    FileSource in(f);                                      \
    return read(in);                                       \
  }                                                        \
  bool type::read(VFILE* f) {                              \
    VFileSource in(f);                                     \
    return read(in);                                       \
  }                                                        \
  bool type::read(Chunk& c) {                              \
    ChunkSource in(c);                                     \
    return read(in);                                       \
  }
H3_RECORD_IO(var_t)
H3_RECORD_IO(function_t)
#undef H3_RECORD_IO

}  // namespace h3
