// The dispatch table of the builtins, in libfuncs.def order, and the argument skipper.
#include "runtime/builtins.h"

#include "runtime/HCCore.h"

namespace h3 {

// Declared with kNumBuiltins entries: a row count that differs does not compile.
const LibFunc libfunc_handlers[] = {
#define H3_LIBFUNC(number, name, returns, args) &hc_##name,
#include "bytecode/libfuncs.def"
#undef H3_LIBFUNC
};

void SkipArgs(const char* types) {
  for (const char* t = types; *t; t++) {
    if (*t == '3') hc->ResolveString();
    else hc->ResolveOperand();
  }
}

}  // namespace h3
