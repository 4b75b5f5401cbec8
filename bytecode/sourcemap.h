// The source location of every statement the compiler emits: code offset to file and line.
// The interpreter's error reports name the failing line through it (GetDebugForOffset).
#pragma once

#include <string>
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
  void add(int offset, Location at) { add(offset, name(at.file), at.line); }
  // The location of the last statement that starts at or before offset; false when none.
  bool find(int offset, std::string& file, int& line) const;
  Location here(const char* file, int line);  // interns the file name
  void merge(const SourceMap& other);  // adds every entry of other
  const char* name(int file) const { return file < 0 ? "" : files_[file].c_str(); }
  bool empty() const { return entries_.empty(); }
  int size() const { return (int)entries_.size(); }

 private:
  struct Entry {
    int offset;
    int file;
    int line;
  };
  int intern(const char* file);
  std::vector<std::string> files_;
  std::vector<Entry> entries_;
};

}  // namespace h3
