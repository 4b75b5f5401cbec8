// Statement locations: runs of entries, each a whole first entry and the rest as varint
// differences; a lookup finds its run by binary search and decodes at most one run.
#include "bytecode/sourcemap.h"

#include <algorithm>
#include <cstring>

namespace h3 {

namespace {

uint8_t* PutVarint(uint8_t* out, uint64_t v) {
  for (; v >= 128; v >>= 7) *out++ = (uint8_t)(v | 128);
  *out++ = (uint8_t)v;
  return out;
}

uint64_t GetVarint(const uint8_t*& p) {
  uint64_t v = 0;
  for (int shift = 0;; shift += 7) {
    uint8_t b = *p++;
    v |= (uint64_t)(b & 127) << shift;
    if (b < 128) return v;
  }
}

// Differences are taken in 32-bit wrap-around arithmetic, so any two ints have one.
uint32_t ZigZag(uint32_t d) { return (d << 1) ^ (uint32_t)((int32_t)d >> 31); }
uint32_t UnZigZag(uint32_t v) { return (v >> 1) ^ (0u - (v & 1)); }

}  // namespace

void SourceMap::clear() {
  files_.clear();
  file_index_.clear();
  hint_ = -1;
  runs_.clear();
  bytes_.clear();
  count_ = 0;
}

int SourceMap::intern(const char* file) {
  if (hint_ >= 0 && strcmp(files_[hint_].c_str(), file) == 0) return hint_;
  auto it = file_index_.find(file);
  if (it == file_index_.end()) {
    files_.push_back(file);
    it = file_index_.emplace(files_.back(), (int)files_.size() - 1).first;
  }
  return hint_ = it->second;
}

SourceMap::Location SourceMap::here(const char* file, int line) {
  Location at;
  at.file = intern(file);
  at.line = line;
  return at;
}

// One entry after prev: the line difference zigzagged with a flag for a new file below it,
// the offset difference, and the file when it changed.
void SourceMap::encode(const Entry& prev, const Entry& e) {
  bool new_file = e.file != prev.file;
  uint8_t b[32];
  uint8_t* end = PutVarint(b, (uint64_t)ZigZag((uint32_t)e.line - (uint32_t)prev.line) << 1 | (new_file ? 1 : 0));
  end = PutVarint(end, (uint32_t)e.offset - (uint32_t)prev.offset);
  if (new_file) end = PutVarint(end, (uint32_t)e.file);
  for (const uint8_t* p = b; p < end; p++) bytes_.push_back(*p);
}

template <class Visit>
void SourceMap::walk_run(size_t run, Visit visit) const {
  const Run& r = runs_[run];
  Entry e = r.first;
  if (!visit(e)) return;
  const uint8_t* p = bytes_.data() + r.at;
  for (int i = 1; i < r.count; i++) {
    uint64_t head = GetVarint(p);
    e.line = (int)((uint32_t)e.line + UnZigZag((uint32_t)(head >> 1)));
    e.offset = (int)((uint32_t)e.offset + (uint32_t)GetVarint(p));
    if (head & 1) e.file = (int)GetVarint(p);
    if (!visit(e)) return;
  }
}

void SourceMap::append(const Entry& e) {
  if (runs_.empty() || runs_.back().count == kRun) {
    runs_.push_back(Run{e, (uint32_t)bytes_.size(), 1});
  } else {
    last_at_ = (uint32_t)bytes_.size();
    encode(last_, e);
    runs_.back().count++;
    before_last_ = last_;
  }
  last_ = e;
  count_++;
}

std::vector<SourceMap::Entry> SourceMap::entries() const {
  std::vector<Entry> all;
  all.reserve((size_t)count_);
  for (size_t r = 0; r < runs_.size(); r++)
    walk_run(r, [&](const Entry& e) {
      all.push_back(e);
      return true;
    });
  return all;
}

void SourceMap::rebuild(const std::vector<Entry>& all) {
  runs_.clear();
  bytes_.clear();
  count_ = 0;
  for (const Entry& e : all) append(e);
}

void SourceMap::add(int offset, const char* file, int line) {
  Location at;
  at.file = intern(file);
  at.line = line;
  add(offset, at);
}

void SourceMap::add(int offset, Location at) {
  Entry e{offset, at.file, at.line};
  if (count_ && last_.offset == offset) {
    Run& r = runs_.back();
    if (r.count == 1) {
      r.first = e;
    } else {
      bytes_.resize(last_at_);
      encode(before_last_, e);
    }
    last_ = e;
  } else if (!count_ || last_.offset < offset) {
    append(e);
  } else {
    // Earlier than the last entry: rare, so the runs are simply made again.
    std::vector<Entry> all = entries();
    auto it = std::upper_bound(all.begin(), all.end(), offset, [](int o, const Entry& x) { return o < x.offset; });
    all.insert(it, e);
    rebuild(all);
  }
}

void SourceMap::merge(const SourceMap& other) {
  for (const Entry& e : other.entries()) add(e.offset, other.files_[e.file].c_str(), e.line);
}

bool SourceMap::find(int offset, std::string& file, int& line) const {
  auto it = std::upper_bound(runs_.begin(), runs_.end(), offset,
                             [](int o, const Run& r) { return o < r.first.offset; });
  if (it == runs_.begin()) return false;
  Entry found{};
  walk_run((size_t)(it - runs_.begin() - 1), [&](const Entry& e) {
    if (e.offset > offset) return false;
    found = e;
    return true;
  });
  file = files_[found.file];
  line = found.line;
  return true;
}

}  // namespace h3
