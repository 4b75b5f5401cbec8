// The libfuncs, libvars and hdefs arrays, filled from their .def files.
// The static checks keep the row numbers of the .def files in step with the array positions.
#include "bytecode/tables.h"

namespace h3 {

const libfunc_row libfuncs[NUM_LIBFUNCS] = {
#define H3_LIBFUNC(number, name, returns, args) {returns, #name, args},
#include "bytecode/libfuncs.def"
};

const libvar_row libvars[NUM_LIBVARS] = {
#define H3_LIBVAR(index, ident, name, type, dims, readable, writable) \
  {type, name, dims, readable != 0, writable != 0},
#include "bytecode/libvars.def"
};

const hdef_row hdefs[NUM_HDEFS] = {
#define H3_HDEF(name, value) {name, value},
#include "bytecode/hdefs.def"
};

namespace {

// Each row's number must equal its position, and the counts must be exact: an array
// initializer with too few rows would silently fill the rest with nulls.
constexpr int rows_libfuncs = 0
#define H3_LIBFUNC(number, name, returns, args) +1
#include "bytecode/libfuncs.def"
    ;
constexpr int rows_libvars = 0
#define H3_LIBVAR(index, ident, name, type, dims, readable, writable) +1
#include "bytecode/libvars.def"
    ;
constexpr int rows_hdefs = 0
#define H3_HDEF(name, value) +1
#include "bytecode/hdefs.def"
    ;
static_assert(rows_libfuncs == NUM_LIBFUNCS, "libfuncs.def must have 235 rows");
static_assert(rows_libvars == NUM_LIBVARS, "libvars.def must have 103 rows");
static_assert(rows_hdefs == NUM_HDEFS, "hdefs.def must have 102 rows");

constexpr int libfunc_numbers[] = {
#define H3_LIBFUNC(number, name, returns, args) number,
#include "bytecode/libfuncs.def"
};
constexpr int libvar_numbers[] = {
#define H3_LIBVAR(index, ident, name, type, dims, readable, writable) index,
#include "bytecode/libvars.def"
};
constexpr bool Consecutive(const int* numbers, int count) {
  for (int i = 0; i < count; i++)
    if (numbers[i] != i) return false;
  return true;
}
static_assert(Consecutive(libfunc_numbers, NUM_LIBFUNCS), "libfuncs.def rows out of order");
static_assert(Consecutive(libvar_numbers, NUM_LIBVARS), "libvars.def rows out of order");

}  // namespace

}  // namespace h3
