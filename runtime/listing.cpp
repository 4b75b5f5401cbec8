// The code listing system.hcd, written at start-up when the configuration asks for it.
#include "runtime/HCCore.h"

namespace h3 {

// Stub until the listing lands: writes nothing.
void HCCore::Decompile() {}

void HCCore::PrintTab() {
  if (!listing_file) return;
  for (int i = 0; i < indent_level; i++) fputs("  ", listing_file);
}

}  // namespace h3
