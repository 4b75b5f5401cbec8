// Compressed blocks: the uncompressed size and the compressed size (little-endian int32)
// followed by one zlib stream, as the engine's map, tileset and sprite files store them.
#pragma once

#include <cstdio>

#include "files/vfile.h"

namespace h3 {

// Reads one block of exactly n bytes into dest; any other size, a damaged stream or a
// block cut short is fatal.
void _cvread(void* dest, int n, VFILE* f);
template <class T>
void cvread(T* dest, int n, VFILE* f) {
  _cvread(dest, n, f);
}
void cfread(void* dest, int size, int count, FILE* f);
void cfwrite(const void* src, int size, int count, FILE* f);

}  // namespace h3
