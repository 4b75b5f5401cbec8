// Statement locations: a sorted table of (offset, file, line), searched by binary search.
#include "bytecode/sourcemap.h"

#include <algorithm>
#include <cstring>

namespace h3 {

void SourceMap::clear() {
  files_.clear();
  entries_.clear();
}

int SourceMap::intern(const char* file) {
  // Consecutive statements nearly always share the file, so look at the latest first.
  for (int i = (int)files_.size() - 1; i >= 0; i--)
    if (files_[i] == file) return i;
  files_.push_back(file);
  return (int)files_.size() - 1;
}

SourceMap::Location SourceMap::here(const char* file, int line) {
  Location at;
  at.file = intern(file);
  at.line = line;
  return at;
}

void SourceMap::add(int offset, const char* file, int line) {
  Entry e{offset, intern(file), line};
  if (!entries_.empty() && entries_.back().offset == offset) {
    entries_.back() = e;
  } else if (entries_.empty() || entries_.back().offset < offset) {
    entries_.push_back(e);
  } else {
    auto it = std::upper_bound(entries_.begin(), entries_.end(), offset,
                               [](int o, const Entry& x) { return o < x.offset; });
    entries_.insert(it, e);
  }
}

void SourceMap::merge(const SourceMap& other) {
  for (const Entry& e : other.entries_) add(e.offset, other.files_[e.file].c_str(), e.line);
}

bool SourceMap::find(int offset, std::string& file, int& line) const {
  auto it = std::upper_bound(entries_.begin(), entries_.end(), offset,
                             [](int o, const Entry& x) { return o < x.offset; });
  if (it == entries_.begin()) return false;
  --it;
  file = files_[it->file];
  line = it->line;
  return true;
}

}  // namespace h3
