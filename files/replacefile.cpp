// Replacing a file in one step: a fresh temporary, flushed and synced before the rename, so
// that at every moment the name holds either the old contents or the new ones, complete.
#include "files/replacefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "files/sandbox.h"

namespace h3 {

// A name that is a symbolic link staying inside the game folder names its target, which is
// what an open for writing used to replace; any other link is replaced itself.
static std::string Target(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode) || sandbox_Refusal(path.c_str())) return path;
  char real[PATH_MAX];
  return realpath(path.c_str(), real) ? std::string(real) : path;
}

ReplaceFile::ReplaceFile(const std::string& path) : path_(Target(path)), temp_(path_ + ".tmp") {
  unlink(temp_.c_str());
  int fd = open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return;
  // The new file keeps the permissions of the one it replaces.
  struct stat st;
  if (lstat(path_.c_str(), &st) == 0 && S_ISREG(st.st_mode)) fchmod(fd, st.st_mode & 0777);
  f_ = fdopen(fd, "wb");
  if (!f_) {
    close(fd);
    unlink(temp_.c_str());
  }
}

ReplaceFile::~ReplaceFile() {
  if (f_) fclose(f_);
  if (!done_) unlink(temp_.c_str());
}

bool ReplaceFile::commit(bool written) {
  if (!f_) return false;
  bool ok = written && fflush(f_) == 0 && !ferror(f_) && fsync(fileno(f_)) == 0;
  ok = fclose(f_) == 0 && ok;
  f_ = nullptr;
  done_ = ok && rename(temp_.c_str(), path_.c_str()) == 0;
  // Removed here, not only in the destructor: a failed commit is usually fatal, and err
  // ends the process without unwinding.
  if (!done_) unlink(temp_.c_str());
  return done_;
}

}  // namespace h3
