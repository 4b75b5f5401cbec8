// seeds: tests/compiler/scripts tests/scripts demo
// Any bytes as an HC source go through the whole compile (preprocess, scan, code) as the
// system script and then as a map script, and through the source lookup; each run must end
// in code or in a compile error, never in a crash, a hang or unbounded memory.
#include <unistd.h>

#include <climits>
#include <string>

#include "compiler/HCCompiler.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  h3fuzz::Init();
  h3fuzz::WriteInput("system.hc", data, size);
  h3fuzz::WriteInput("inc.hc", data, size);  // so that #include "inc.hc" finds something
  h3fuzz::WriteInput("m.hc", data, size);
  // The compiler reads its sources from the working folder; libFuzzer's own paths are
  // relative to the folder it started in, so the run steps into the scratch folder and out.
  char here[PATH_MAX];
  if (!getcwd(here, sizeof here) || chdir(h3fuzz::ScratchDir()) != 0) abort();
  try {
    h3::HCCompiler cc(true);
    if (cc.CompileAll()) cc.CheckMap("m");
    cc.GetDebugForOffset((int)size);
  } catch (const h3::FatalError&) {
  }
  if (chdir(here) != 0) abort();
  return 0;
}
