// Name and layout lookup of the bytecode's code values, for the code listing and error texts.
// One switch per family, generated from opcodes.def.
#include "runtime/opcodes.h"

namespace h3 {

namespace {

struct CodeInfo {
  const char* name;
  const char* layout;
};

// Each family includes opcodes.def with its own row macro mapped to H3_ROW, so every matching row
// turns into a case returning the stringised name and the layout. Two rows of one family with the
// same value would be duplicate case labels and fail to compile.
CodeInfo Lookup(CodeFamily family, int value) {
#define H3_ROW(name, value, layout) \
  case value:                       \
    return {#name, layout};
  switch (family) {
    case CodeFamily::statement:
      switch (value) {
#define H3_OP H3_ROW
#include "runtime/opcodes.def"
      }
      break;
    case CodeFamily::switchentry:
      switch (value) {
        // Written by hand beside the H3_CASE rows, with an empty layout, so that this value is
        // also found when looked up as a switch entry.
        case opRETURN:
          return {"opRETURN", ""};
#define H3_CASE H3_ROW
#include "runtime/opcodes.def"
      }
      break;
    case CodeFamily::intsource:
      switch (value) {
#define H3_INTSRC H3_ROW
#include "runtime/opcodes.def"
      }
      break;
    case CodeFamily::combiner:
      switch (value) {
#define H3_CMB H3_ROW
#include "runtime/opcodes.def"
      }
      break;
    case CodeFamily::strsource:
      switch (value) {
#define H3_STRSRC H3_ROW
#include "runtime/opcodes.def"
      }
      break;
    case CodeFamily::stroperator:
      switch (value) {
#define H3_SOP H3_ROW
#include "runtime/opcodes.def"
      }
      break;
    case CodeFamily::asgcategory:
      switch (value) {
#define H3_ASGCAT H3_ROW
#include "runtime/opcodes.def"
      }
      break;
    case CodeFamily::asgoperator:
      switch (value) {
#define H3_ASGOP H3_ROW
#include "runtime/opcodes.def"
      }
      break;
  }
#undef H3_ROW
  // Reached for a value no row covers or an unknown family. CodeName and CodeLayout pass the null
  // pointer on, so their callers must test for it before printing.
  return {nullptr, nullptr};
}

}  // namespace

const char* CodeName(CodeFamily family, int value) { return Lookup(family, value).name; }
const char* CodeLayout(CodeFamily family, int value) { return Lookup(family, value).layout; }

}  // namespace h3
