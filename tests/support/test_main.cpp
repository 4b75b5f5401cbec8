// Test entry: fatal errors throw h3::FatalError instead of ending the process.
#include <gtest/gtest.h>

#include "core/log.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  h3::err_SetHandler(h3::err_ThrowHandler);
  return RUN_ALL_TESTS();
}
