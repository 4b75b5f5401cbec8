// What every authoring tool shares: its error type, warnings, RGBA pictures read from and
// written to PNG files, outputs written whole or not at all, and the engine's 32-bit drawing.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/log.h"

namespace h3tools {

// A refused input: the text is one line that names the file and the problem.
struct ToolError : std::runtime_error {
  explicit ToolError(const std::string& message) : std::runtime_error(message) {}
};
[[noreturn]] void Fail(const std::string& message);

// Warnings are collected, never dropped; the tools print them on standard error.
struct Warnings {
  std::vector<std::string> lines;
  void add(const std::string& line) { lines.push_back(line); }
};

// 8-bit red, green, blue, alpha, row by row.
struct Picture {
  int w = 0, h = 0;
  std::vector<uint8_t> px;
  Picture() = default;
  Picture(int width, int height) : w(width), h(height), px((size_t)width * height * 4, 0) {}
  uint8_t* at(int x, int y) { return &px[((size_t)y * w + x) * 4]; }
  const uint8_t* at(int x, int y) const { return &px[((size_t)y * w + x) * 4]; }
};

// Any PNG (palette, grey, 16-bit, with or without alpha) as RGBA; a file that is no readable
// PNG, or one beyond the image loader's size limits, is refused naming the file.
Picture ReadPNG(const std::string& path);
// An RGB PNG when every pixel is opaque, RGBA otherwise; written through a temporary name.
void WritePNG(const std::string& path, const Picture& pic);

// Writes the file under a temporary name beside it and renames it into place, so a failure
// never leaves a half-written file.
void WriteFileWhole(const std::string& path, const std::vector<unsigned char>& bytes);
// Several files written together: every one goes to its temporary name first, and only when
// all are written are they renamed into place.
void WriteFilesWhole(const std::vector<std::pair<std::string, std::vector<unsigned char>>>& files);

std::vector<unsigned char> ReadWholeFile(const std::string& path);

// A temporary file holding the bytes (for the engine's loaders, which read files), removed
// when it goes.
class TempFile {
 public:
  explicit TempFile(const std::vector<unsigned char>& bytes);
  ~TempFile();
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  const char* path() const { return path_.c_str(); }

 private:
  std::string path_;
};

// While it lives, standard error goes nowhere: the engine's fatal-error path writes its
// message there before it throws, and the tools report it themselves, naming the file.
class QuietStderr {
 public:
  QuietStderr();
  ~QuietStderr();
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

// Runs an engine call; its fatal error becomes a ToolError with `prefix` before the message.
template <class F>
auto EngineCall(const std::string& prefix, F f) -> decltype(f()) {
  QuietStderr quiet;
  try {
    return f();
  } catch (const h3::FatalError& e) {
    throw ToolError(prefix + e.what());
  }
}

// The engine's drawing table at 32 bits per pixel, so that loaders convert pixels exactly
// (0x00RRGGBB) and fatal errors throw h3::FatalError instead of ending the process.
void InitEngine32();

// One sub-command of a tool: its name and what runs it with the arguments after it.
struct ToolCommand {
  const char* name;
  int (*run)(int argc, char** argv);
};

// A tool's main: sets the engine up, runs the command named by argv[1] and turns a refusal
// into one line on standard error and exit status 1; no or an unknown command runs usage.
int RunTool(const char* tool, int argc, char** argv, const std::vector<ToolCommand>& commands, int (*usage)());

// `path` relative to the folder `base`, with '/' separators (absolute when it cannot be).
std::string RelativePath(const std::string& path, const std::string& base);

}  // namespace h3tools
