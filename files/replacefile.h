// Files the engine writes whole (compiled code, map code blocks, the listing, screenshots):
// written beside their name and renamed over it only once every byte is on the disk.
#pragma once

#include <cstdio>
#include <string>

namespace h3 {

// The new contents go to `path` + ".tmp", created afresh (a link of that name is removed,
// never followed). A killed run or a full disk leaves the old file whole; a stale temporary
// from a killed run is replaced by the next one.
class ReplaceFile {
 public:
  explicit ReplaceFile(const std::string& path);
  ~ReplaceFile();  // drops the temporary unless committed
  ReplaceFile(const ReplaceFile&) = delete;
  ReplaceFile& operator=(const ReplaceFile&) = delete;

  // Null when the temporary could not be created.
  FILE* file() const { return f_; }
  // Puts the new file in place when `written` and everything reached the disk; otherwise
  // removes the temporary. False when the old file (if any) was kept.
  bool commit(bool written = true);

 private:
  std::string path_, temp_;
  FILE* f_ = nullptr;
  bool done_ = false;
};

}  // namespace h3
