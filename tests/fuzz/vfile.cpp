// seeds: tests/fuzz/seeds/vfile
// Mounts arbitrary bytes as a packfile and reads every member through the whole VFILE family.
#include "files/vfile.h"
#include "fuzz/fuzz_support.h"

using namespace h3;

static void readMember(VFILE* f) {
  char buf[80];
  int n = 0;
  vread(buf, 7, f);
  vgets(buf, sizeof buf, f);
  _vscanf(f, "%d", &n);
  vseek(f, -3, 1);
  _vscanf(f, "%63s", buf);
  vseek(f, 5, 2);
  vgetw(f);
  vgetc(f);
  veof(f);
  vseek(f, 0, 0);
  while (vread(buf, sizeof buf, f) > 0) {
  }
  vseek(f, -1000, 1);  // positions outside the member read nothing
  vread(&n, 3, f);
  vtell(f);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  h3fuzz::Init();
  std::string path = h3fuzz::WriteInput("input.pak", data, size);
  try {
    MountVFile(path.c_str());
    MountVFile(path.c_str());  // a second pack of the same names hides the first
    for (int i = 0; i < pack[1].count && i < 32; i++) {
      VFILE* a = vopen(pack[1].entries[i].name.c_str());
      VFILE* b = vopen(pack[1].entries[(i + 1) % pack[1].count].name.c_str());
      if (a) readMember(a);
      if (b) readMember(b);
      vclose(a);
      vclose(b);
    }
  } catch (const FatalError&) {
  }
  vfile_UnmountAll();
  return 0;
}
