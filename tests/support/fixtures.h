// Shared test helpers: a scratch directory per test, file writing, running the program.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

// Set in builds under AddressSanitizer, whose allocator aborts where the normal one throws
// (tests of running out of memory skip there).
#if defined(__SANITIZE_ADDRESS__)
#define H3_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define H3_ASAN 1
#endif
#endif

namespace h3test {

// Makes a fresh empty directory, chdirs into it, and returns to the old one at the end.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::string old_;
};

void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);
bool FileExists(const std::string& path);

// The message of the fatal error that `body` raises, or "(no error)".
std::string FatalMessage(const std::function<void()>& body);

// Writes the smallest game into the current directory: a system.hc whose autoexec does
// nothing, and the system.xhc compiled from it (so it runs in release mode too).
void WriteEmptyGame();

struct RunResult {
  int status;          // exit status
  std::string out;     // standard output
  std::string error;   // standard error
  std::string log;     // h3.txt after the run
};
// Runs the halda3 program in dir (headless) with the extra environment "K=V" entries.
RunResult RunGame(const std::string& dir, const std::string& args = "", const std::string& env = "");

}  // namespace h3test
