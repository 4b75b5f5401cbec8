// Case-insensitive name lookup: keys are stored lowered, as streq compares them.
#include "compiler/names.h"

namespace h3 {

const std::string& NameIndex::key(const char* name) const {
  key_.assign(name);
  for (char& c : key_)
    if (c >= 'A' && c <= 'Z') c = (char)(c + 32);
  return key_;
}

void NameIndex::add_first(const char* name, int pos) { map_.emplace(key(name), pos); }

void NameIndex::add_last(const char* name, int pos) { map_[key(name)] = pos; }

int NameIndex::find(const char* name) const {
  auto it = map_.find(key(name));
  return it == map_.end() ? -1 : it->second;
}

}  // namespace h3
