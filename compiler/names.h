// Case-insensitive name lookup for the compiler's symbol tables: names to table positions.
// HC matches identifiers ignoring case, so every table the lexer's names meet is keyed so.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace h3 {

// Open addressing over lowered keys; lookups hash and compare the name as given, so that
// no lookup copies or lowers it first (the lexer looks names up for nearly every token).
class NameIndex {
 public:
  // A name with its hash, for looking it up in several tables.
  struct Key {
    explicit Key(const char* n) : name(n), hash(Hash(n, &length)) {}
    const char* name;
    int length = 0;
    uint32_t hash;
  };

  // Keeps the first position given for a name (tables searched first to last).
  void add_first(const char* name, int pos) { insert(name, pos, false); }
  // Keeps the last position given for a name (tables searched last to first).
  void add_last(const char* name, int pos) { insert(name, pos, true); }
  int find(const char* name) const { return find(Key(name)); }  // -1 when absent
  int find(const Key& key) const;
  void clear();
  bool empty() const { return count_ == 0; }

 private:
  // 12 bytes a slot: the keys themselves, lowered, lie one after another in keys_.
  struct Slot {
    uint32_t hash = 0;
    int pos = -1;      // -1: empty
    uint32_t key = 0;  // where the lowered key starts in keys_
  };
  static uint32_t Hash(const char* name, int* length = nullptr);
  bool Same(const Slot& s, const char* name) const;
  void insert(const char* name, int pos, bool replace);
  void grow();
  std::vector<Slot> slots_;
  std::string keys_;  // every key with its NUL
  int count_ = 0;
};

}  // namespace h3

namespace h3 {

// What one name denotes in the compiler's global tables: its position in each, -1 where it
// is in none. One lookup answers for all of them.
struct Symbol {
  int builtin = -1, hvar = -1, gint = -1, gstring = -1, structdef = -1, instance = -1;
  bool any() const { return (builtin & hvar & gint & gstring & structdef & instance) != -1; }
};

class SymbolIndex {
 public:
  const Symbol* find(const NameIndex::Key& key) const {
    int i = index_.find(key);
    return i < 0 ? nullptr : &symbols_[(size_t)i];
  }
  const Symbol* find(const char* name) const { return find(NameIndex::Key(name)); }
  Symbol& entry(const char* name);  // made when missing
  void forget_globals();            // every gint and gstring back to -1
  unsigned version() const { return version_; }  // changes whenever an entry may have

 private:
  NameIndex index_;
  std::vector<Symbol> symbols_;
  unsigned version_ = 0;
};

}  // namespace h3
