// Case-insensitive name lookup: FNV-1a over the lowered bytes, linear probing.
#include "compiler/names.h"

namespace h3 {

namespace {

inline unsigned char Lower(unsigned char c) { return c >= 'A' && c <= 'Z' ? (unsigned char)(c + 32) : c; }

}  // namespace

uint32_t NameIndex::Hash(const char* name, int* length) {
  uint32_t h = 2166136261u;
  const unsigned char* p = (const unsigned char*)name;
  for (; *p; p++) h = (h ^ Lower(*p)) * 16777619u;
  if (length) *length = (int)(p - (const unsigned char*)name);
  return h;
}

// The stored key is already lowered, so only the bytes of name are folded here.
bool NameIndex::Same(const Slot& s, const char* name) const {
  const unsigned char* k = (const unsigned char*)keys_.data() + s.key;
  for (; *name; name++, k++)
    if (*k != Lower((unsigned char)*name)) return false;  // the key's NUL differs from any byte here
  // A stored key that goes on past name is no match: "foo" against "foobar" stops at 'b'.
  return *k == 0;
}

int NameIndex::find(const Key& key) const {
  // With no slots the mask would wrap round to the largest size_t and index nothing.
  if (slots_.empty()) return -1;
  uint32_t h = key.hash;
  const char* name = key.name;
  size_t mask = slots_.size() - 1;
  // The probe ends because insert keeps at least half the slots empty.
  for (size_t i = h & mask;; i = (i + 1) & mask) {
    const Slot& s = slots_[i];
    if (s.pos < 0) return -1;
    if (s.hash == h && Same(s, name)) return s.pos;
  }
}

void NameIndex::clear() {
  slots_.clear();
  keys_.clear();
  count_ = 0;
}

void NameIndex::grow() {
  std::vector<Slot> old;
  old.swap(slots_);
  // Sizes stay powers of two, which the masks rely on.
  slots_.resize(old.empty() ? 64 : old.size() * 2);
  size_t mask = slots_.size() - 1;
  for (Slot& s : old) {
    if (s.pos < 0) continue;
    size_t i = s.hash & mask;
    while (slots_[i].pos >= 0) i = (i + 1) & mask;
    // The stored hash places the slot anew; its key offset stays valid, as keys_ is untouched.
    slots_[i] = s;
  }
}

void NameIndex::insert(const char* name, int pos, bool replace) {
  // In 64 slots the 33rd name gives 66 > 64 and doubles the table first.
  if ((count_ + 1) * 2 > (int)slots_.size()) grow();
  uint32_t h = Hash(name);
  size_t mask = slots_.size() - 1;
  for (size_t i = h & mask;; i = (i + 1) & mask) {
    Slot& s = slots_[i];
    if (s.pos < 0) {
      s.key = (uint32_t)keys_.size();
      for (const unsigned char* p = (const unsigned char*)name; *p; p++) keys_ += (char)Lower(*p);
      keys_ += '\0';
      s.hash = h;
      s.pos = pos;
      count_++;
      return;
    }
    if (s.hash == h && Same(s, name)) {
      if (replace) s.pos = pos;
      return;
    }
  }
}

}  // namespace h3

namespace h3 {

// The reference holds only until a later call adds a symbol, which may move the vector's storage.
Symbol& SymbolIndex::entry(const char* name) {
  version_++;  // the caller changes the entry
  int i = index_.find(name);
  if (i < 0) {
    i = (int)symbols_.size();
    symbols_.emplace_back();
    index_.add_first(name, i);
  }
  return symbols_[(size_t)i];
}

void SymbolIndex::forget_globals() {
  version_++;
  // Names stay indexed, so find can return a Symbol whose any() is false.
  for (Symbol& s : symbols_) s.gint = s.gstring = -1;
}

}  // namespace h3
