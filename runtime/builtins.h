// The builtin library: one parameterless handler per row of libfuncs.def, dispatched by number.
// A handler reads its arguments through hc (ResolveOperand / ResolveString) in declaration
// order, exactly once, before it acts, and leaves its result in hc->int_return or string_return.
#pragma once

#include "bytecode/tables.h"

namespace h3 {

constexpr int kNumBuiltins = NUM_LIBFUNCS;

using LibFunc = void (*)();

#define H3_LIBFUNC(number, name, returns, args) void hc_##name();
#include "bytecode/libfuncs.def"
#undef H3_LIBFUNC

// Indexed by builtin number, built from libfuncs.def.
extern const LibFunc libfunc_handlers[kNumBuiltins];

// Reads and drops arguments of the given type codes ("1" int, "3" string), for builtins
// that have no behaviour but must keep the code stream in step.
void SkipArgs(const char* types);

// Called by the HCCore constructor: empties the script file table and reserves dictionary
// handle 0, so that the first dictionary gets handle 1.
void InitHCLibrary();

}  // namespace h3
