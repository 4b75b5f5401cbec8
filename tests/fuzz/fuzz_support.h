// Shared set-up of the fuzz targets: fatal errors throw h3::FatalError (catch it around the
// code under test) instead of ending the process, and each target writes its files into a
// scratch folder of its own. The working folder must not change: libFuzzer reads its corpus
// by the paths it was given.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/log.h"
#include "files/sandbox.h"
#include "graphics/draw.h"
#include "graphics/image.h"

namespace h3fuzz {

// The scratch folder's path; made by Init and removed when the process ends normally.
inline char* ScratchDir() {
  static char dir[] = "/tmp/h3fuzz.XXXXXX";
  return dir;
}

// Call first in LLVMFuzzerTestOneInput; the work is done once per process.
inline void Init() {
  static bool done = false;
  if (done) return;
  done = true;
  h3::err_SetHandler(h3::err_ThrowHandler);
  h3::sandbox = false;  // the inputs live in a scratch folder outside the working one
  if (!mkdtemp(ScratchDir())) abort();
  atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(ScratchDir(), ec);
  });
}

// Draws at `bpp` bits a pixel: sets the depth and fills the drawing table, once per process.
inline void UseDepth(int bpp) {
  static bool done = false;
  if (done) return;
  done = true;
  h3::vid_bpp = bpp;
  h3::vid_bytesperpixel = bpp == 32 ? 4 : 2;
  h3::dd_RegisterBlitters();
}

// Writes the input to `name` in the scratch folder and returns the file's path.
inline std::string WriteInput(const char* name, const uint8_t* data, size_t size) {
  std::string path = std::string(ScratchDir()) + "/" + name;
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) abort();
  if (size) fwrite(data, 1, size, f);
  fclose(f);
  return path;
}

}  // namespace h3fuzz
