// The source location of every statement the compiler emits: code offset to file and line.
// The interpreter's error reports name the failing line through it (GetDebugForOffset).
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace h3 {

class SourceMap {
 public:
  struct Location {
    int file = -1;  // into files(); -1 for none
    int line = 0;
  };

  void clear();
  // The statement that starts at offset comes from file and line. Offsets arrive in
  // ascending order; a second entry at the same offset (a statement nested at the start of
  // another, like the first statement of a for) replaces the first.
  void add(int offset, const char* file, int line);
  void add(int offset, Location at);  // a location here() of this map gave
  // The location of the last statement that starts at or before offset; false when none.
  bool find(int offset, std::string& file, int& line) const;
  Location here(const char* file, int line);  // interns the file name
  void merge(const SourceMap& other);  // adds every entry of other
  const char* name(int file) const { return file < 0 ? "" : files_[file].c_str(); }
  bool empty() const { return count_ == 0; }
  int size() const { return count_; }

 private:
  struct Entry {
    int offset;
    int file;
    int line;
  };
  // The entries are kept in runs of up to kRun: the first of each run whole, the others as
  // differences from the one before, a byte or two each (offsets grow by a statement's
  // size, lines mostly by one), so that a map of a big script stays small.
  static constexpr int kRun = 32;
  struct Run {
    Entry first;
    uint32_t at;  // where the encoded rest of the run starts in bytes_
    int count;    // entries in the run, the first included
  };
  int intern(const char* file);
  void append(const Entry& e);
  void encode(const Entry& prev, const Entry& e);
  std::vector<Entry> entries() const;
  void rebuild(const std::vector<Entry>& all);
  template <class Visit>
  void walk_run(size_t run, Visit visit) const;

  std::vector<std::string> files_;
  std::unordered_map<std::string, int> file_index_;
  int hint_ = -1;  // the file interned last: statements mostly follow one another in a file
  std::vector<Run> runs_;
  std::vector<uint8_t> bytes_;
  int count_ = 0;
  // The last entry, the one before it in its run, and where the last one's bytes start,
  // for replacing the last entry.
  Entry last_{}, before_last_{};
  uint32_t last_at_ = 0;
};

}  // namespace h3
