// The bytecode's code values as enums, one per family, and their names for the code listing.
// Everything comes from opcodes.def; see there for each code's operand layout.
#pragma once

namespace h3 {

// Statement opcodes and switch entries (opCASE, opDEFAULT) share one enum: both are read at
// the start of a statement-like item, and opRETURN ends both a block and a switch's entries.
enum hc_opcode : unsigned char {
#define H3_OP(name, value, layout) name = value,
#define H3_CASE(name, value, layout) name = value,
#include "bytecode/opcodes.def"
};

enum hc_intsource : unsigned char {
#define H3_INTSRC(name, value, layout) name = value,
#include "bytecode/opcodes.def"
};

enum hc_combiner : unsigned char {
#define H3_CMB(name, value, text) name = value,
#include "bytecode/opcodes.def"
};

enum hc_strsource : unsigned char {
#define H3_STRSRC(name, value, layout) name = value,
#include "bytecode/opcodes.def"
};

enum hc_stroperator : unsigned char {
#define H3_SOP(name, value, layout) name = value,
#include "bytecode/opcodes.def"
};

enum hc_asgcategory : unsigned char {
#define H3_ASGCAT(name, value, layout) name = value,
#include "bytecode/opcodes.def"
};

enum hc_asgoperator : unsigned char {
#define H3_ASGOP(name, value, layout) name = value,
#include "bytecode/opcodes.def"
};

// The context a code byte is read in; the same value means different things in each.
enum class CodeFamily { statement, switchentry, intsource, combiner, strsource, stroperator,
                        asgcategory, asgoperator };

// The name of a code ("opRETURN", "cmbADD", ...), or nullptr when the value is not a code of
// that family. The switch-entry family also knows opRETURN, which ends the entry list.
const char* CodeName(CodeFamily family, int value);
// The operand layout column of opcodes.def ("E D", ...; combiners give their source operator),
// or nullptr when the value is not a code of that family.
const char* CodeLayout(CodeFamily family, int value);

}  // namespace h3
