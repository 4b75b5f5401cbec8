// Fuzz target: any bytes as an HC source go through the whole compile (preprocess, scan,
// code generation) as the system script and as a map script; each run must end in code or
// in a compile error, never in a crash, a hang or unbounded memory.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "compiler/HCCompiler.h"
#include "core/log.h"

namespace {

void WriteBytes(const char* name, const uint8_t* data, size_t size) {
  if (FILE* f = fopen(name, "wb")) {
    fwrite(data, 1, size, f);
    fclose(f);
  }
}

bool Setup() {
  char dir[] = "/tmp/h3fuzz.compile.XXXXXX";
  if (!mkdtemp(dir) || chdir(dir) != 0) abort();
  h3::err_SetHandler(h3::err_ThrowHandler);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = Setup();
  (void)ready;
  WriteBytes("system.hc", data, size);
  WriteBytes("inc.hc", data, size);  // so that #include "inc.hc" finds something
  try {
    h3::HCCompiler cc(true);
    if (cc.CompileAll()) {
      WriteBytes("m.hc", data, size);
      cc.CheckMap("m");
    }
    cc.GetDebugForOffset((int)size);
  } catch (const h3::FatalError&) {
  }
  return 0;
}
