// Test entry: fatal errors throw h3::FatalError instead of ending the process.
#include <gtest/gtest.h>

#include "core/log.h"
#include "files/sandbox.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  h3::err_SetHandler(h3::err_ThrowHandler);
  // Fixtures are read from absolute paths, so the game-folder boundary is on only in the
  // tests that turn it on; the program itself always starts with it on.
  h3::sandbox = false;
  return RUN_ALL_TESTS();
}
