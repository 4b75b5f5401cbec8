// seeds: tests/fuzz/seeds/xhc
// Loads arbitrary bytes as system.xhc and runs syshc_global_initializers and autoexec,
// bounded in statements; damaged files and faulty code must end in errors, never crash.
#include <vector>

#include "core/startup.h"
#include "core/timer.h"
#include "engine/globals.h"
#include "fuzz/fuzz_support.h"
#include "runtime/HCCore.h"
#include "runtime/scriptmem.h"

using namespace h3;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  h3fuzz::Init();
  // Deterministic time: Sleep and page shows advance the clock instead of waiting.
  timer_fixed_ticks = 1;
  std::vector<uint8_t> bytes(data, data + size);
  {
    HCCore core(HCCore::Empty{});
    hc = &core;
    try {
      core.LoadSystemBytes(bytes, "system.xhc");
      core.SetStepLimit(20000);
      core.ExecAutoexec();
    } catch (const FatalError&) {
    }
    hc = nullptr;
  }
  die = false;
  inhc = 0;
  mapname[0] = 0;
  script_memory.Reset();
  return 0;
}
