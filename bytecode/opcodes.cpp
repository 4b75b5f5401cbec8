// Name and layout lookup of the bytecode's code values, for the code listing and error texts.
// One row per code, generated from opcodes.def; a static check keeps values unique per family.
#include "bytecode/opcodes.h"

namespace h3 {

namespace {

struct CodeRow {
  CodeFamily family;
  int value;
  const char* name;
  const char* layout;
};

constexpr CodeRow rows[] = {
#define H3_OP(name, value, layout) {CodeFamily::statement, value, #name, layout},
#define H3_CASE(name, value, layout) {CodeFamily::switchentry, value, #name, layout},
#define H3_INTSRC(name, value, layout) {CodeFamily::intsource, value, #name, layout},
#define H3_CMB(name, value, text) {CodeFamily::combiner, value, #name, text},
#define H3_STRSRC(name, value, layout) {CodeFamily::strsource, value, #name, layout},
#define H3_SOP(name, value, layout) {CodeFamily::stroperator, value, #name, layout},
#define H3_ASGCAT(name, value, layout) {CodeFamily::asgcategory, value, #name, layout},
#define H3_ASGOP(name, value, layout) {CodeFamily::asgoperator, value, #name, layout},
#include "bytecode/opcodes.def"
    // opRETURN also ends a switch's list of entries.
    {CodeFamily::switchentry, opRETURN, "opRETURN", ""},
};

constexpr bool UniquePerFamily() {
  for (const CodeRow& a : rows)
    for (const CodeRow& b : rows)
      if (&a != &b && a.family == b.family && a.value == b.value) return false;
  return true;
}
static_assert(UniquePerFamily(), "two codes of one family share a value in opcodes.def");

const CodeRow* Lookup(CodeFamily family, int value) {
  for (const CodeRow& r : rows)
    if (r.family == family && r.value == value) return &r;
  return nullptr;
}

}  // namespace

const char* CodeName(CodeFamily family, int value) {
  const CodeRow* r = Lookup(family, value);
  return r ? r->name : nullptr;
}

const char* CodeLayout(CodeFamily family, int value) {
  const CodeRow* r = Lookup(family, value);
  return r ? r->layout : nullptr;
}

}  // namespace h3
