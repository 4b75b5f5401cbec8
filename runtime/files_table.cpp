// Each builtin checks its handle in a fixed order (handle 0, out of range, closed, wrong
// mode) with messages scripts have always printed; reads clear their result first.
#include "runtime/files_table.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/log.h"
#include "core/text.h"
#include "files/sandbox.h"
#include "files/vfile.h"

namespace h3 {

hcfile hcfiles[kMaxScriptFiles + 1];

namespace {

enum Need { kAny = 0, kRead = FILE_READ, kWrite = FILE_WRITE };

// How one builtin reports a bad handle. A null `zero` means handle 0 does nothing.
struct HandleRule {
  const char* name;
  Need need;
  const char* zero;
  const char* invalid;
  const char* closed;
};

const char kYo[] = "Yo, you be writin' to a file that aint open, foo.";
const char kNotOpenRead[] = "File is not open.";
const char kInvalid[] = "given file handle is not a valid file handle.";
const char kClosed[] = "given file handle is not open.";
const char kShared[] = "file handle is either invalid or file is not open.";

enum Rule {
  kClose, kWriteText, kWriteln, kReadln, kReadToken, kSeekLine, kEOF, kSeekPos, kCurrentPos,
  kWriteByte, kWriteWord, kWriteQuad, kWriteString, kReadByte, kReadWord, kReadQuad, kReadString,
};

const HandleRule kRules[] = {
    {"FileClose", kAny, nullptr, "uhh, given file handle is not a valid file handle.", kClosed},
    {"FileWrite", kWrite, kYo, kInvalid, kClosed},
    {"FileWriteln", kWrite, kYo, kInvalid, kClosed},
    {"FileReadln", kRead, kNotOpenRead, kInvalid, kClosed},
    {"FileReadToken", kRead, kNotOpenRead, kInvalid, kClosed},
    {"FileSeekLine", kRead, kNotOpenRead, kInvalid, kClosed},
    {"FileEOF", kRead, kNotOpenRead, kInvalid, kClosed},
    {"FileSeekPos", kAny, kShared, kShared, kShared},
    {"FileCurrentPos", kAny, kShared, kShared, kShared},
    {"FileWriteByte", kWrite, kShared, kShared, kShared},
    {"FileWriteWord", kWrite, kShared, kShared, kShared},
    {"FileWriteQuad", kWrite, kShared, kShared, kShared},
    {"FileWriteString", kWrite, kShared, kShared, kShared},
    {"FileReadByte", kRead, kShared, kShared, kShared},
    {"FileReadWord", kRead, kShared, kShared, kShared},
    {"FileReadQuad", kRead, kShared, kShared, kShared},
    {"FileReadString", kRead, kShared, kShared, kShared},
};

// The slot behind a handle, or null for a handle 0 that the rule lets pass.
hcfile* Slot(Rule which, int handle) {
  const HandleRule& r = kRules[which];
  if (handle == 0) {
    if (!r.zero) return nullptr;
    script_err("hc_%s() - %s", r.name, r.zero);
  }
  if (handle < 1 || handle > kMaxScriptFiles) script_err("hc_%s() - %s", r.name, r.invalid);
  hcfile& f = hcfiles[handle];
  if (!f.used) script_err("hc_%s() - %s", r.name, r.closed);
  if (r.need != kAny && f.mode != r.need)
    script_err("hc_%s() - given file handle is a %s-mode file.", r.name, f.mode == FILE_READ ? "read" : "write");
  return &f;
}

VFILE* Reader(Rule which, int handle) { return Slot(which, handle)->vfile; }
FILE* Writer(Rule which, int handle) { return Slot(which, handle)->file; }

void WriteBytes(FILE* f, const void* bytes, size_t n) {
  if (n) fwrite(bytes, 1, n, f);
}

void WriteLittleEndian(FILE* f, uint32_t value, int bytes) {
  unsigned char b[4] = {(unsigned char)value, (unsigned char)(value >> 8), (unsigned char)(value >> 16),
                        (unsigned char)(value >> 24)};
  WriteBytes(f, b, bytes);
}

// Missing bytes read as 0: the value is cleared before the bytes go into its low end.
int ReadLittleEndian(VFILE* vf, int bytes) {
  unsigned char b[4] = {0, 0, 0, 0};
  vread(b, bytes, vf);
  return (int)((uint32_t)b[0] | (uint32_t)b[1] << 8 | (uint32_t)b[2] << 16 | (uint32_t)b[3] << 24);
}

string SlashedName(const string& name) {
  string s = name;
  for (char& c : s.std())
    if (c == '\\') c = '/';
  return s;
}

// One piece of a line with the virtual file's line read: up to size - 1 characters,
// stopping after a line feed, cut at its line end. Returns whether the line ended here
// (or the file did).
bool ReadLinePiece(VFILE* vf, char* buf, int size) {
  vgets(buf, size, vf);
  int n = (int)strlen(buf);
  bool last = n == 0 || buf[n - 1] == '\n' || buf[n - 1] == '\r';
  strclean(buf);
  return last;
}

}  // namespace

void ClearFileTable() {
  for (int i = 1; i <= kMaxScriptFiles; i++) {
    hcfile& f = hcfiles[i];
    if (f.used && f.mode == FILE_READ) vclose(f.vfile);
    if (f.used && f.mode == FILE_WRITE) fclose(f.file);
  }
  memset(hcfiles, 0, sizeof hcfiles);
}

int hcfile_Open(const string& name, int mode) {
  int slot = 1;
  while (slot <= kMaxScriptFiles && hcfiles[slot].used) slot++;
  if (slot > kMaxScriptFiles)
    script_err(
        "hc_FileOpen() - Out of file handles! \n"
        "Close the files you no longer need with FileClose(); at most %d can be open at once.\n"
        "If your game really needs more, tell the engine's maintainers.",
        kMaxScriptFiles);
  string path = SlashedName(name);
  hcfile& f = hcfiles[slot];
  if (mode == FILE_READ) {
    VFILE* vf = vopen(path.c_str());
    if (!vf) {
      log("opening of %s for reading failed.", path.c_str());
      return 0;
    }
    f = {1, nullptr, vf, FILE_READ};
    return slot;
  }
  if (mode == FILE_WRITE) {
    FILE* out = sandbox_Allows(path.c_str()) ? fopen(path.c_str(), "wb") : nullptr;
    if (!out) {
      log("opening of %s for writing failed.", path.c_str());
      return 0;
    }
    f = {1, out, nullptr, FILE_WRITE};
    return slot;
  }
  script_err("hc_FileOpen() - not a valid file mode!");
}

void hcfile_Close(int handle) {
  hcfile* f = Slot(kClose, handle);
  if (!f) return;
  if (f->mode == FILE_READ) vclose(f->vfile);
  // The write builtins return nothing, so a full disk shows only here, in the log.
  if (f->mode == FILE_WRITE) {
    bool failed = ferror(f->file) != 0;
    if (fclose(f->file) != 0 || failed) log("writing to file handle %d failed; the file is incomplete.", handle);
  }
  *f = {0, nullptr, nullptr, 0};
}

void hcfile_Write(int handle, const string& text) {
  WriteBytes(Writer(kWriteText, handle), text.c_str(), text.length());
}

void hcfile_Writeln(int handle, const string& text) {
  FILE* f = Writer(kWriteln, handle);
  WriteBytes(f, text.c_str(), text.length());
  WriteBytes(f, "\r\n", 2);
}

// Lines of any length come back whole, in pieces of at most 254 characters.
string hcfile_Readln(int handle) {
  VFILE* vf = Reader(kReadln, handle);
  string line;
  char buf[255];
  bool last = false;
  while (!last) {
    last = ReadLinePiece(vf, buf, sizeof buf);
    line += buf;
  }
  return line;
}

string hcfile_ReadToken(int handle) {
  VFILE* vf = Reader(kReadToken, handle);
  char word[255] = "";
  _vscanf(vf, "%254s", word);
  strclean(word);
  return string(word);
}

// A line longer than a piece counts as more than one line here. Once the end is reached
// further reads change nothing, so a huge count stops there.
void hcfile_SeekLine(int handle, int line) {
  VFILE* vf = Reader(kSeekLine, handle);
  vseek(vf, 0, SEEK_SET);
  char buf[256];
  for (int i = 0; i < line; i++) {
    int before = vtell(vf);
    vgets(buf, sizeof buf, vf);
    if (vtell(vf) == before) break;
  }
}

int hcfile_EOF(int handle) { return veof(Reader(kEOF, handle)) ? 1 : 0; }

// Scripts hold positions in ints. A pack member's new position is worked out here in 64
// bits by the member rule (from the end the sign of the offset is ignored) and is dropped if
// no int holds it; a disk file's seek that would pass 2147483647 is undone, as it failed where
// file offsets were 32 bits. Otherwise FileCurrentPos would wrap and FileEOF never come.
void hcfile_SeekPos(int handle, int offset, int whence) {
  hcfile* f = Slot(kSeekPos, handle);
  if (whence < SEEK_SET || whence > SEEK_END) return;  // the seeks ignore any other origin
  if (f->mode == FILE_READ && f->vfile->inPack) {
    long long base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? vtell(f->vfile) : filesize(f->vfile);
    long long target = whence == SEEK_END ? base - std::llabs(offset) : base + offset;
    if (target >= INT_MIN && target <= INT_MAX) vseek(f->vfile, (int)target, SEEK_SET);
    return;
  }
  FILE* disk = f->mode == FILE_READ ? f->vfile->file : f->file;
  long before = ftell(disk);
  if (f->mode == FILE_READ)
    vseek(f->vfile, offset, whence);
  else
    fseek(f->file, offset, whence);
  if (ftell(disk) > INT_MAX) fseek(disk, before, SEEK_SET);
}

int hcfile_CurrentPos(int handle) {
  hcfile* f = Slot(kCurrentPos, handle);
  return f->mode == FILE_READ ? vtell(f->vfile) : (int)ftell(f->file);
}

void hcfile_WriteByte(int handle, int value) { WriteLittleEndian(Writer(kWriteByte, handle), (uint32_t)value, 1); }
void hcfile_WriteWord(int handle, int value) { WriteLittleEndian(Writer(kWriteWord, handle), (uint32_t)value, 2); }
void hcfile_WriteQuad(int handle, int value) { WriteLittleEndian(Writer(kWriteQuad, handle), (uint32_t)value, 4); }

// The length field is 16 bits, so a longer text would be written with a length that lies.
void hcfile_WriteString(int handle, const string& text) {
  FILE* f = Writer(kWriteString, handle);
  if (text.length() > 65535)
    script_err("hc_FileWriteString() - string is %d bytes long; at most 65535 fit in its length field.",
               text.length());
  WriteLittleEndian(f, (uint32_t)text.length(), 2);
  WriteBytes(f, text.c_str(), text.length());
}

int hcfile_ReadByte(int handle) { return ReadLittleEndian(Reader(kReadByte, handle), 1); }
int hcfile_ReadWord(int handle) { return ReadLittleEndian(Reader(kReadWord, handle), 2); }
int hcfile_ReadQuad(int handle) { return ReadLittleEndian(Reader(kReadQuad, handle), 4); }

string hcfile_ReadString(int handle) {
  VFILE* vf = Reader(kReadString, handle);
  int n = ReadLittleEndian(vf, 2);
  std::string bytes(n, '\0');
  int got = n ? vread(&bytes[0], n, vf) : 0;
  bytes.resize(got > 0 ? got : 0);
  return string(bytes.c_str());  // the text ends at the first NUL
}

string hcfile_ListPattern(const string& pattern) {
  string list;
  if (!sandbox_Allows(SlashedName(pattern).c_str())) return list;  // as a pattern that matches nothing
  for (const string& name : listFilePattern(pattern)) {
    list += name;
    list += "|";
  }
  return list;
}

void EnforceNoDirectories(const string& path) {
  if (path.length() == 0) return;
  if (path[0] == '/' || path[0] == '\\' || path[1] == ':' || path.std().find("..") != std::string::npos)
    script_err("hc does not allow accessing dir: %s", path.c_str());
}

}  // namespace h3
