// The three engine tables scripts see: builtins (libfuncs), engine variables (libvars) and
// predefined constants (hdefs), as arrays built from their .def files.
#pragma once

namespace h3 {

// Type codes of the tables, as characters: "1" int, "2" float, "3" string, "5" void.
struct libfunc_row {
  const char* returntype;  // one type code
  const char* name;
  const char* argtypes;    // one type code per parameter; "" for none
};

struct libvar_row {
  const char* type;        // "1" int, "3" string
  const char* name;        // as scripts write it, dots included ("entity.x")
  const char* dims;        // "1" when the variable takes one index, else ""
  bool readable;           // false where reading is an execution error
  bool writable;           // false where writing is an execution error
};

struct hdef_row {
  const char* name;
  const char* value;       // replacement text; quoted values are string literals
};

constexpr int NUM_LIBFUNCS = 235;
constexpr int NUM_LIBVARS = 103;
constexpr int NUM_HDEFS = 102;

extern const libfunc_row libfuncs[NUM_LIBFUNCS];
extern const libvar_row libvars[NUM_LIBVARS];
extern const hdef_row hdefs[NUM_HDEFS];

// Builtin numbers by name: lib_Exit, lib_Log, ... lib_WrapText.
enum libfunc_index {
#define H3_LIBFUNC(number, name, returns, args) lib_##name = number,
#include "bytecode/libfuncs.def"
};

// Engine variable indexes by name, dots as underscores: hv_systemtime, hv_entity_x, ...
enum libvar_index {
#define H3_LIBVAR(index, ident, name, type, dims, readable, writable) hv_##ident = index,
#include "bytecode/libvars.def"
};

}  // namespace h3
