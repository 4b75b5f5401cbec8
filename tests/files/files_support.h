// Helpers of the file-layer tests: catching a fatal error's message, making packs.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/log.h"
#include "files/packwriter.h"
#include "files/vfile.h"
#include "support/fixtures.h"

namespace h3test {

// Unmounts every pack when the test ends, so tests never see each other's packs.
struct PackTest : testing::Test {
  ~PackTest() override { h3::vfile_UnmountAll(); }
};

// Reads the rest of a virtual file.
inline std::string ReadAll(h3::VFILE* f) {
  std::string out;
  char buf[64];
  for (int n; (n = h3::vread(buf, (int)sizeof buf, f)) > 0;) out.append(buf, n);
  return out;
}

}  // namespace h3test
