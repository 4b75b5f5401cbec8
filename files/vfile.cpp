// Packfile mounting and the VFILE readers. Members of one pack share one open file, so
// every member operation positions that file first, skipping the seek when it is already there.
#include "files/vfile.h"

#include <sys/stat.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/log.h"
#include "core/text.h"
#include "files/sandbox.h"

namespace h3 {

MountedPack pack[kMaxPacks];
int filesmounted = 0;

static std::string slashed(const char* path) {
  std::string s = path ? path : "";
  for (char& c : s)
    if (c == '\\') c = '/';
  return s;
}

static int32_t le32(const unsigned char* p) {
  return (int32_t)((uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24);
}

static long fileLength(FILE* f) {
  long here = ftell(f);
  if (fseek(f, 0, SEEK_END) != 0) return -1;
  long len = ftell(f);
  fseek(f, here, SEEK_SET);
  return len;
}

std::vector<PackEntry> pack_ReadDirectory(FILE* file, const char* path) {
  long length = fileLength(file);
  unsigned char header[kPackHeaderSize];
  size_t got = fread(header, 1, kPackHeaderSize, file);
  if (got < 6 || memcmp(header, kPackMagic, 6) != 0 || got < 7)
    err("*error* %s is not a valid packfile. \n", path);
  if (header[6] != kPackVersion)
    err("*error* %s is an incompatible packfile version. (ver reported: %d) \n", path, header[6]);
  if (got < (size_t)kPackHeaderSize) err("*error* %s is a damaged packfile; its header is cut short. \n", path);
  int count = le32(header + 7);
  // The directory must fit in the file, which also bounds what we allocate for it.
  if (count < 0 || (int64_t)kPackHeaderSize + (int64_t)kPackEntrySize * count > length)
    err("*error* %s is a damaged packfile; its directory of %d entries runs past the end of the file. \n", path,
        count);

  std::vector<unsigned char> dir((size_t)kPackEntrySize * count);
  if (fread(dir.data(), 1, dir.size(), file) != dir.size())
    err("*error* %s is a damaged packfile; its directory could not be read. \n", path);
  const unsigned char scrambledBackslash = '\\' ^ kPackDirectoryKey, scrambledSlash = '/' ^ kPackDirectoryKey;
  for (int i = 0; i < count; i++)
    for (int k = 0; k < kPackNameSize; k++) {
      unsigned char& b = dir[(size_t)i * kPackEntrySize + k];
      if (b == scrambledBackslash) b = scrambledSlash;
    }
  for (unsigned char& b : dir) b ^= kPackDirectoryKey;  // DecryptHeader

  const int64_t dataStart = kPackHeaderSize + (int64_t)kPackEntrySize * count;
  std::vector<PackEntry> entries(count);
  for (int i = 0; i < count; i++) {
    const unsigned char* e = &dir[(size_t)i * kPackEntrySize];
    const void* end = memchr(e, 0, kPackNameSize);
    if (!end) err("*error* %s is a damaged packfile; the name of entry %d has no terminator. \n", path, i);
    PackEntry& pe = entries[i];
    pe.name.assign((const char*)e, (const unsigned char*)end - e);
    pe.size = le32(e + 256);
    int64_t start = dataStart + le32(e + 260);
    if (pe.size < 0 || start < dataStart || start + pe.size > length || start > INT_MAX)
      err("*error* %s is a damaged packfile; member %s lies outside the file. \n", path, pe.name.c_str());
    pe.start = (int)start;
    pe.flag = e[264];
    pe.override_flag = e[265];
  }
  return entries;
}

void MountVFile(const char* path) {
  std::string name = slashed(path);
  if (filesmounted >= kMaxPacks)
    err("Too many packfiles mounted! You know, there's no limit to the number of files you can stick in one...");
  FILE* f = fopen(name.c_str(), "rb");
  if (!f) err("*error* Unable to mount %s; file not found. \n", name.c_str());
  std::vector<PackEntry> entries;
  try {
    entries = pack_ReadDirectory(f, name.c_str());
  } catch (...) {  // a test's fatal handler throws; don't leak the file
    fclose(f);
    throw;
  }
  MountedPack& p = pack[filesmounted];
  p.name = name;
  p.file = f;
  p.entries = std::move(entries);
  p.count = (int)p.entries.size();
  p.filePos = (int)ftell(f);
  filesmounted++;
}

void vfile_UnmountAll() {
  for (int i = 0; i < filesmounted; i++) {
    fclose(pack[i].file);
    pack[i] = MountedPack();
  }
  filesmounted = 0;
}

// The file at path opened for reading when it is one that can be read (not a folder); null
// otherwise.
static FILE* OpenReadable(const char* path) {
  FILE* f = fopen(path, "rb");
  if (!f) return nullptr;
  struct stat st;
  if (fstat(fileno(f), &st) == 0 && !S_ISDIR(st.st_mode)) return f;
  fclose(f);
  return nullptr;
}

bool Exist(const char* path) {
  FILE* f = OpenReadable(path);
  if (f) fclose(f);
  return f != nullptr;
}

// A pack member is found whatever its name; a plain file only inside the game folder. A
// refused plain file is as missing, after one log line, unless a member stands in for it.
VFILE* vopen(const char* path) {
  std::string name = slashed(path);
  const char* refusal = sandbox_Refusal(name.c_str());
  // Opened once: the plain file is both the test of whether it exists and the file read.
  FILE* file = refusal ? nullptr : OpenReadable(name.c_str());
  bool plain = file != nullptr;
  int found = -1, index = 0;
  for (int p = filesmounted - 1; p >= 0 && found < 0; p--)
    for (size_t i = 0; i < pack[p].entries.size(); i++)
      if (fncmp(pack[p].entries[i].name.c_str(), name.c_str()) == 0) {
        found = p;
        index = (int)i;
        break;
      }
  if (found >= 0 && !(plain && pack[found].entries[index].override_flag)) {
    if (file) fclose(file);
    MountedPack& p = pack[found];
    PackEntry& e = p.entries[index];
    VFILE* f = new VFILE;
    f->file = p.file;
    f->inPack = true;
    f->packIndex = found;
    f->entryIndex = index;
    f->name = name;
    e.curPos = 0;
    p.filePos = fseek(p.file, e.start, SEEK_SET) == 0 ? e.start : -1;
    return f;
  }
  if (refusal) sandbox_LogRefusal(name.c_str(), refusal);
  if (!plain) return nullptr;
  VFILE* f = new VFILE;
  f->file = file;
  f->name = name;
  return f;
}

void vclose(VFILE* f) {
  if (!f) return;
  if (!f->inPack) fclose(f->file);
  delete f;
}

bool VExist(const char* path) {
  VFILE* f = vopen(path);
  vclose(f);
  return f != nullptr;
}

static PackEntry& entryOf(VFILE* f) { return pack[f->packIndex].entries[f->entryIndex]; }

// Puts the pack's file at the member's read position. The position is not bounded by
// vseek, so a position outside the member reads nothing rather than a neighbour's bytes.
static int memberAvailable(VFILE* f) {
  MountedPack& p = pack[f->packIndex];
  PackEntry& e = entryOf(f);
  if (e.curPos < 0 || e.curPos >= e.size) return 0;
  int want = e.start + e.curPos;
  if (p.filePos != want) {
    if (fseek(p.file, want, SEEK_SET) != 0) {
      p.filePos = -1;
      return 0;
    }
    p.filePos = want;
  }
  return e.size - e.curPos;
}

static void memberAdvance(VFILE* f, int n) {
  entryOf(f).curPos += n;
  pack[f->packIndex].filePos += n;
}

int _vread(void* dest, int count, VFILE* f) {
  if (count <= 0) return 0;
  if (!f->inPack) return (int)fread(dest, 1, (size_t)count, f->file);
  int avail = memberAvailable(f);
  if (count > avail) count = avail;
  if (count <= 0) return 0;
  int n = (int)fread(dest, 1, (size_t)count, f->file);
  memberAdvance(f, n);
  return n;
}

int filesize(VFILE* f) {
  if (f->inPack) return entryOf(f).size;
  return (int)fileLength(f->file);
}

void vseek(VFILE* f, int offset, int origin) {
  if (!f->inPack) {
    if (origin >= 0 && origin <= 2) fseek(f->file, offset, origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : SEEK_END);
    return;
  }
  if (origin < 0 || origin > 2) return;
  PackEntry& e = entryOf(f);
  // Worked out in 64 bits and wrapped to 32 like the scripts' own ints, so that no offset
  // a script passes makes the arithmetic overflow.
  int64_t to = origin == 0 ? offset : origin == 1 ? (int64_t)e.curPos + offset : (int64_t)e.size - llabs(offset);
  e.curPos = (int32_t)(uint32_t)to;
  MountedPack& p = pack[f->packIndex];
  long want = (long)e.start + e.curPos;
  p.filePos = want >= 0 && want <= INT_MAX && fseek(p.file, want, SEEK_SET) == 0 ? (int)want : -1;
}

int vtell(VFILE* f) { return f->inPack ? entryOf(f).curPos : (int)ftell(f->file); }

// A member's position may be sent before its start (seeks are unchecked), where reads
// find nothing and never move: that counts as the end, or a read-until-end loop would
// never finish.
bool veof(VFILE* f) {
  int pos = vtell(f);
  return pos >= filesize(f) || (f->inPack && pos < 0);
}

int vgetc(VFILE* f) {
  unsigned char c;
  return _vread(&c, 1, f) == 1 ? c : -1;
}

int vgetw(VFILE* f) {
  unsigned char b[2] = {0, 0};
  _vread(b, 2, f);
  return b[0] | b[1] << 8;
}

void vgets(char* buf, int size, VFILE* f) {
  if (size <= 0) return;
  buf[0] = 0;
  if (!f->inPack) {
    if (!fgets(buf, size, f->file)) buf[0] = 0;
    return;
  }
  int avail = memberAvailable(f), n = 0;
  while (n < size - 1 && n < avail) {
    int c = fgetc(f->file);
    if (c == EOF) break;
    buf[n++] = (char)c;
    if (c == '\n') break;
  }
  buf[n] = 0;
  memberAdvance(f, n);
}

// A member is scanned by fscanf itself, from a memory stream over a copy of its next bytes,
// so NUL bytes, pushed-back characters and partial matches consume exactly what they would
// in a plain file. The copy is widened while the conversion runs up to its end and the
// member goes on.
template <class T>
static int scanMember(VFILE* f, const char* format, T* dest) {
  int avail = memberAvailable(f);
  if (avail <= 0) return EOF;
  MountedPack& p = pack[f->packIndex];
  const long at = p.filePos;
  std::vector<char> buf;
  int chunk = avail < 256 ? avail : 256, result = EOF;
  long used = 0;
  for (;;) {
    buf.resize((size_t)chunk);
    int got = fseek(f->file, at, SEEK_SET) == 0 ? (int)fread(buf.data(), 1, (size_t)chunk, f->file) : 0;
    FILE* mem = got > 0 ? fmemopen(buf.data(), (size_t)got, "r") : nullptr;
    if (!mem) {
      used = 0;
      break;
    }
    result = fscanf(mem, format, dest);
    used = ftell(mem);
    fclose(mem);
    if (used < got || got < chunk || chunk == avail) break;
    chunk = avail / 4 < chunk ? avail : chunk * 4;
  }
  if (used < 0) used = 0;
  p.filePos = fseek(f->file, at + used, SEEK_SET) == 0 ? (int)(at + used) : -1;
  entryOf(f).curPos += (int)used;
  return result;
}

int _vscanf(VFILE* f, const char* format, char* dest) {
  return f->inPack ? scanMember(f, format, dest) : fscanf(f->file, format, dest);
}

int _vscanf(VFILE* f, const char* format, int* dest) {
  return f->inPack ? scanMember(f, format, dest) : fscanf(f->file, format, dest);
}

}  // namespace h3
