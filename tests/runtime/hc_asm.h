// A small assembler for hand-made bytecode: code bytes, expressions, and whole system.xhc
// images with globals and functions, so tests can run code the compiler would never write.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "bytecode/opcodes.h"
#include "runtime/HCCore.h"

namespace h3test {

using Bytes = std::vector<uint8_t>;

// Code bytes with little-endian operands.
struct Code {
  Bytes bytes;
  Code& B(int v) {
    bytes.push_back((uint8_t)v);
    return *this;
  }
  Code& D(int v) {
    for (int i = 0; i < 4; i++) bytes.push_back((uint8_t)((uint32_t)v >> (8 * i)));
    return *this;
  }
  Code& S(const std::string& text) {
    bytes.insert(bytes.end(), text.begin(), text.end());
    bytes.push_back(0);
    return *this;
  }
  Code& Add(const Code& other) {
    bytes.insert(bytes.end(), other.bytes.begin(), other.bytes.end());
    return *this;
  }
  int pos() const { return (int)bytes.size(); }
  void PatchD(int at, int v) {
    for (int i = 0; i < 4; i++) bytes[at + i] = (uint8_t)((uint32_t)v >> (8 * i));
  }
};

// Int operands and expressions.
inline Code Imm(int v) { return Code().B(h3::intIMMEDIATE).D(v); }
inline Code Local(int i) { return Code().B(h3::intLOCAL).D(i); }
inline Code Global(int var) { return Code().B(h3::intARRAY).D(var); }  // a scalar, as compiled
// operand (combiner operand)* cmbEND, given as operand, combiner, operand, ...
Code E(std::initializer_list<Code> operands_and_combiners);
inline Code Cmb(int c) { return Code().B(c); }
// String operands and expressions.
inline Code Lit(const std::string& s) { return Code().B(h3::strLITERAL).S(s); }
Code T(std::initializer_list<Code> operands);  // joined by sopCONCAT, ended by sopEND

// Statements.
inline Code LogT(const Code& t) { return Code().B(h3::opLIBFUNC).B(1).Add(t); }  // Log(T)
inline Code RetValue(const Code& e) { return Code().B(h3::opRETVALUE).Add(e); }
inline Code Return() { return Code().B(h3::opRETURN); }

struct Var {
  std::string name;
  std::vector<int> dims;
};

struct Func {
  std::string name;
  std::string params;  // one type code per parameter: '1' int, '3' string
  int numlocals = -1;  // -1: just the parameters
  std::function<void(Code&)> body;
  int returntype = 5;
};

// A system.xhc image: ints and strings get ascending storage, functions are laid out in
// order, each body followed by nothing (the body writes its own opRETURN).
Bytes SystemXHC(const std::vector<Var>& ints, const std::vector<Var>& strings, const std::vector<Func>& funcs,
                Code* code_out = nullptr);
// A code block (count, records, code) as maps and LoadCore carry it.
Bytes CodeBlock(const std::vector<Func>& funcs, int core, int base_offset = 0);

// An interpreter loaded from an image, installed as hc for the builtins; logs go to the
// scratch directory's h3.txt.
struct Interp {
  explicit Interp(const Bytes& xhc);
  ~Interp();
  h3::HCCore core;
  // Runs a function by name; returns the fatal message, or "" when it ran to its end.
  std::string Run(const char* name);
};

}  // namespace h3test
