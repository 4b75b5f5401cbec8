// Loading compiled code: system.xhc into core 0 with the global storage, code blocks into a
// core (replacing or appending, with patching), unloading. Damaged files are fatal errors
// that name the file and the problem; nothing is read outside the bytes that are there.
#include <cstdio>
#include <cstring>

#include "bytecode/codelistener.h"
#include "core/log.h"
#include "core/text.h"
#include "files/vfile.h"
#include "runtime/HCCore.h"

namespace h3 {

namespace {

// Smallest possible records: a variable without dimensions, a function without locals.
constexpr int kMinVarRecord = 92;
// Serves as the divisor-like bound in ReadCount: a count is believed only if that many records of
// this size could still fit in the bytes left. It has to stay a true minimum, because a larger
// number would reject good files.
constexpr int kMinFunctionRecord = 101;

// A cursor over a byte vector it only refers to, so the vector must outlive it. Copying one gives
// a second, independent cursor over the same bytes, which ReadCode uses to look ahead.
class MemorySource : public ByteSource {
 public:
  MemorySource(const std::vector<uint8_t>& bytes, size_t pos = 0) : bytes_(bytes), pos_(pos) {}
  // Hands out at most what is left and returns that count, so a short result tells the caller the
  // data ended; a negative n yields 0. The subtraction needs pos_ to be no larger than the vector,
  // which holds because the start position is checked by the caller and each step is capped.
  int read(void* dst, int n) override {
    size_t left = bytes_.size() - pos_;
    size_t count = n < 0 ? 0 : (size_t)n < left ? (size_t)n : left;
    if (count) memcpy(dst, bytes_.data() + pos_, count);  // an empty vector has no data()
    pos_ += count;
    return (int)count;
  }
  int64_t left() const { return (int64_t)(bytes_.size() - pos_); }

 private:
  const std::vector<uint8_t>& bytes_;
  size_t pos_;
};

// Everything from the file's position to its end.
void ReadRest(VFILE* f, std::vector<uint8_t>& out) {
  uint8_t buf[65536];
  int n;
  while ((n = vread(buf, (int)sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
}

bool ReadWholeFile(const char* name, std::vector<uint8_t>& out) {
  VFILE* f = vopen(name);
  if (!f) return false;
  ReadRest(f, out);
  vclose(f);
  return true;
}

// Checks a count before anything is allocated for it. A claim of 1000 functions needs at least
// 1000 * 101 = 101000 bytes; with fewer left it is fatal here rather than a huge resize later. The
// product is formed in 64 bits so that a large count cannot wrap and pass.
int ReadCount(MemorySource& src, int min_record, const char* file, const char* what, const char* who) {
  int32_t count;
  if (!ReadD(src, count)) err("%s - %s is damaged: it ends before the number of %s", who, file, what);
  if (count < 0 || (int64_t)count * min_record > src.left())
    err("%s - %s is damaged: impossible number of %s (%d)", who, file, what, count);
  return count;
}

template <typename Var>
void ReadVariables(MemorySource& src, const char* file, const char* what, std::vector<Var>& out) {
  int count = ReadCount(src, kMinVarRecord, file, what, "HCCore::LoadSystemXHC()");
  out.reserve(count);
  for (int i = 0; i < count; i++) {
    Var v;
    if (!v.read(src)) err("HCCore::LoadSystemXHC() - %s is damaged: %s record %d is cut short or corrupt", file, what, i);
    out.push_back(v);
  }
}

// The size is where the last record ends, so the records must be stored in ascending offset order:
// a last variable at offset 40 with size 10 gives 50 cells. An empty list gives 1, so the storage
// vector has an element even then. The sum is 64-bit to let an overflowing pair reach the limit
// check.
template <typename Var>
int StorageSize(const std::vector<Var>& vars, int64_t limit, const char* file, const char* what) {
  if (vars.empty()) return 1;
  int64_t size = (int64_t)vars.back().offset + vars.back().size;
  if (size < 0 || size > limit)
    err("HCCore::LoadSystemXHC() - %s is damaged: impossible storage size for %s (%lld)", file, what, (long long)size);
  return (int)size;
}

void ReadCode(MemorySource& src, Chunk& block, bool append, const char* file, const char* who) {
  int32_t length;
  // The length is read through a copy, because Append and LoadChunk are given src still standing
  // in front of the length field.
  MemorySource peek = src;
  if (!ReadD(peek, length)) err("%s - %s is damaged: it ends before the code length", who, file);
  if (length < 0 || length > peek.left())
    err("%s - %s is damaged: code length %d but %lld bytes left", who, file, length, (long long)peek.left());
  bool ok = append ? block.Append(src, true) : block.LoadChunk(src);
  if (!ok) err("%s - %s is damaged: the code block cannot be read", who, file);
}

}  // namespace

static void ReadFunction(MemorySource& src, const char* file, const char* who, int i, function_t& f) {
  if (!f.read(src)) err("%s - %s is damaged: function record %d is cut short or corrupt", who, file, i);
  // The parameters are the first numargs locals. Bounding numargs by numlocals first keeps the
  // type loop below within the locals; each parameter must then have type 1 or 3.
  if (f.numargs < 0 || f.numargs > f.numlocals)
    err("%s - %s is damaged: function %s has %d parameters and %d locals", who, file, f.name, f.numargs, f.numlocals);
  for (int a = 0; a < f.numargs; a++)
    if (f.localtypes[a] != 1 && f.localtypes[a] != 3)
      err("%s - %s is damaged: parameter %d of function %s has type %d", who, file, a, f.name, f.localtypes[a]);
}

void HCCore::LoadSystemXHC() {
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile("system.xhc", bytes)) err("HCCore::LoadSystemXHC() - Could not open system.xhc!");
  LoadSystemBytes(bytes, "system.xhc");
}

// Reads in file order: signature, version, int variables, string variables, functions, code. Each
// section starts where the previous one stopped, so the calls cannot be reordered. The length test
// comes before memcmp, which would otherwise read past a short vector.
void HCCore::LoadSystemBytes(const std::vector<uint8_t>& bytes, const char* name) {
  static const char kSignature[8] = {'H', 'A', 'L', 'D', 'A', '3', '0', 0};
  if (bytes.size() < 8 || memcmp(bytes.data(), kSignature, 8) != 0)
    err("HCCore::LoadSystemXHC() - system.xhc is missing signature!");
  MemorySource src(bytes, 8);
  ClearExprCache();
  functions[0].clear();
  global_ints.clear();
  global_strings.clear();
  int32_t version = 0;
  if (!ReadD(src, version) || version != 1) err("HCCore::LoadSystemXHC() - system.xhc has incorrect version marker");

  ReadVariables(src, name, "int variables", global_ints);
  int ints = StorageSize(global_ints, MAX_INT_STORAGE, name, "int variables");
  ReadVariables(src, name, "string variables", global_strings);
  int strings = StorageSize(global_strings, MAX_STRING_STORAGE, name, "string variables");

  int count = ReadCount(src, kMinFunctionRecord, name, "functions", "HCCore::LoadSystemXHC()");
  functions[0].resize(count);
  for (int i = 0; i < count; i++) ReadFunction(src, name, "HCCore::LoadSystemXHC()", i, functions[0][i]);

  // Storage is set up only after the variable and function records have been accepted. assign
  // overwrites every cell, so loading again drops the earlier values of all globals.
  int_storage.assign(ints, 0);
  string_storage.assign(strings, string());
  int_storage_size = ints;
  string_storage_size = strings;

  ReadCode(src, code[0], false, name, "HCCore::LoadSystemXHC()");
  if (current_code == &code[0]) RefreshCode();
}

// Without append the core is unloaded first, so new functions are numbered from 0; with append
// they continue after the existing ones and old indexes stay valid.
void HCCore::LoadCore(const std::vector<uint8_t>& bytes, const char* name, int core, bool append, bool patch) {
  static const char* const who = "HCCore::LoadCore()";
  if (!append) UnloadCore(core);
  ClearExprCache();
  MemorySource src(bytes);
  int count = ReadCount(src, kMinFunctionRecord, name, "functions", who);
  // A file without functions ends the load here: no code block is read and the listener gets no
  // CoreLoaded call.
  if (count == 0) return;
  for (int i = 0; i < count; i++) {
    function_t f;
    ReadFunction(src, name, who, i, f);
    // Taken before the push_back below, so it is the index f will get: 12 when the core already
    // holds 12 functions.
    int new_index = (int)functions[core].size();
    if (patch) {
      // Redirects same-named functions in every core, ignoring case, to the new one. The search
      // runs before f is added, so f never matches itself. Existing redirects are kept, which
      // makes repeated patches a chain: if {0,7} already leads to {2,3}, a further version at
      // {2,9} leaves that entry alone and adds {2,3} to {2,9}.
      for (int c = 0; c < kCores; c++)
        for (int j = 0; j < (int)functions[c].size(); j++)
          if (strcasecmp(functions[c][j].name, f.name) == 0 && !redirects.count({c, j}))
            redirects[{c, j}] = {core, new_index};
    }
    functions[core].push_back(f);
    if (code_listener) code_listener->PushFunction(core, f);
  }
  ReadCode(src, code[core], append, name, who);
  // When the loaded core is the one being executed, its block has just changed under the
  // interpreter, so the current code state is refreshed.
  if (current_code == &code[core]) RefreshCode();
  if (code_listener) code_listener->CoreLoaded(core, name);
}

// Reads from the file's current position, not its start, and uses the file's own name in error
// messages.
void HCCore::LoadCore(VFILE* file, int core, bool append, bool patch) {
  std::vector<uint8_t> bytes;
  ReadRest(file, bytes);
  LoadCore(bytes, file->name.c_str(), core, append, patch);
}

void HCCore::LoadMapHC(VFILE* file) { LoadCore(file, 1, false, false); }

// Drops redirects that start or end in this core, since their indexes would point into a cleared
// list. Only the function list is emptied here; the code block stays until ReadCode replaces it.
void HCCore::UnloadCore(int core) {
  ClearExprCache();
  for (auto it = redirects.begin(); it != redirects.end();) {
    if (it->first.first == core || it->second.first == core) it = redirects.erase(it);
    else ++it;
  }
  functions[core].clear();
  if (code_listener) code_listener->ClearFunctionList(core);
}

// Without a listener the result is false and file and line are left untouched.
bool SourceLocation(int core, int offset, std::string& file, int& line) {
  return code_listener && code_listener->Locate(core, offset, file, line);
}

}  // namespace h3
