// The operand combiners of int expressions, shared by the byte walk and the decoded form.
// All arithmetic is on 32-bit values and wraps; division and remainder by 0 give 0.
#pragma once

#include <cstdint>

#include "bytecode/opcodes.h"

namespace h3 {

inline bool IsCombiner(int c) { return c >= cmbEQUAL && c <= cmbXOR && c != 30; }

__attribute__((always_inline)) inline int Combine(int c, int acc, int x) {
  switch (c) {
    case cmbEQUAL: return acc == x;
    case cmbNOTEQUAL: return acc != x;
    case cmbGREATER: return acc > x;
    case cmbGREATEREQUAL: return acc >= x;
    case cmbLESS: return acc < x;
    case cmbLESSEQUAL: return acc <= x;
    case cmbLOGAND: return acc && x;
    case cmbLOGOR: return acc || x;
    case cmbADD: return (int)((uint32_t)acc + (uint32_t)x);
    case cmbSUB: return (int)((uint32_t)acc - (uint32_t)x);
    // INT_MIN / -1 gives INT_MIN and remainder 0, as the wrapping machine does.
    case cmbDIV: return x == 0 ? 0 : x == -1 ? (int)(0u - (uint32_t)acc) : acc / x;
    case cmbMULT: return (int)((uint32_t)acc * (uint32_t)x);
    case cmbMOD: return (x == 0 || x == -1) ? 0 : acc % x;
    // Only the low 8 bits of the count are used; 32 or more shifts everything out.
    case cmbSHL: {
      unsigned n = (unsigned)x & 0xFF;
      return n >= 32 ? 0 : (int)((uint32_t)acc << n);
    }
    case cmbSHR: {
      unsigned n = (unsigned)x & 0xFF;
      return n >= 32 ? (acc < 0 ? -1 : 0) : acc >> n;
    }
    case cmbAND: return acc & x;
    case cmbOR: return acc | x;
    case cmbXOR: return acc ^ x;
    default: return acc;
  }
}

}  // namespace h3
