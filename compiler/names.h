// Case-insensitive name lookup for the compiler's symbol tables: names to table positions.
// HC matches identifiers ignoring case, so every table the lexer's names meet is keyed so.
#pragma once

#include <string>
#include <unordered_map>

namespace h3 {

class NameIndex {
 public:
  // Keeps the first position given for a name (tables searched first to last).
  void add_first(const char* name, int pos);
  // Keeps the last position given for a name (tables searched last to first).
  void add_last(const char* name, int pos);
  int find(const char* name) const;  // -1 when absent
  void clear() { map_.clear(); }
  bool empty() const { return map_.empty(); }

 private:
  const std::string& key(const char* name) const;
  std::unordered_map<std::string, int> map_;
  mutable std::string key_;  // reused so lookups do not allocate
};

}  // namespace h3
