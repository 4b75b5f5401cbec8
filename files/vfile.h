// Virtual files: a read-only handle on either a plain file or a member of a mounted
// packfile ("H3PAK"), so that every loader reads game data without knowing where it lives.
#pragma once

#include <cstdio>
#include <string>
#include <type_traits>
#include <vector>

namespace h3 {

// Packfile layout: magic (6 bytes, "H3PAK" and a zero), version (1 byte), member count
// (int32), then one scrambled directory entry per member, then the members' bytes.
constexpr char kPackMagic[6] = {'H', '3', 'P', 'A', 'K', 0};
constexpr int kPackVersion = 1;
constexpr int kPackHeaderSize = 11;
constexpr int kPackNameSize = 256;   // zero-terminated, so names hold at most 255 characters
constexpr int kPackEntrySize = 266;  // name, size, start, flag byte, override flag
constexpr unsigned char kPackDirectoryKey = 0x5A;  // every directory byte is xor'ed with it
constexpr int kMaxPacks = 10;

struct PackEntry {
  std::string name;  // slashes only
  int size = 0;
  int start = 0;   // absolute position in the packfile
  int curPos = 0;  // read position inside the member, shared by every handle open on it
  unsigned char flag = 0;  // kept, unused
  unsigned char override_flag = 0;  // non-zero: a plain file of the same name wins
};

struct MountedPack {
  std::string name;
  FILE* file = nullptr;
  std::vector<PackEntry> entries;
  int count = 0;
  int filePos = 0;  // where this module last left `file`; -1 when unknown
};

extern MountedPack pack[kMaxPacks];
extern int filesmounted;

struct VFILE {
  FILE* file = nullptr;  // a plain file's own file, or the pack's shared one
  int entryIndex = 0;
  bool inPack = false;
  int packIndex = 0;
  std::string name;  // the path it was opened by, for error messages
};

void MountVFile(const char* path);
VFILE* vopen(const char* path);
void vclose(VFILE* f);
bool Exist(const char* path);
bool VExist(const char* path);

int _vread(void* dest, int count, VFILE* f);
// Counts are in bytes. A count smaller than one element zeroes the element first, so the
// bytes not read stay zero.
template <class T>
int vread(T* dest, int count, VFILE* f) {
  static_assert(std::is_arithmetic<T>::value, "vread reads numbers and bytes");
  if (count > 0 && count < (int)sizeof(T)) *dest = 0;
  return _vread(dest, count, f);
}
inline int vread(void* dest, int count, VFILE* f) { return _vread(dest, count, f); }

int filesize(VFILE* f);
void vseek(VFILE* f, int offset, int origin);
int vtell(VFILE* f);
bool veof(VFILE* f);
int vgetc(VFILE* f);  // -1 at the end
int vgetw(VFILE* f);  // missing bytes read as 0
void vgets(char* buf, int size, VFILE* f);
// One formatted conversion, as fscanf; returns what fscanf would.
int _vscanf(VFILE* f, const char* format, char* dest);
int _vscanf(VFILE* f, const char* format, int* dest);

// Reads and checks a packfile's header and directory (fatal errors name `path`), leaving
// every entry's start absolute. Shared by MountVFile and the packfile tool.
std::vector<PackEntry> pack_ReadDirectory(FILE* file, const char* path);

// Closes every mounted pack; for tests and fuzz targets that mount many packs.
void vfile_UnmountAll();

}  // namespace h3
