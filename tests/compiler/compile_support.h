// Helpers for the compiler tests: compile source text in a scratch folder, pick out the code
// of one function, and write expected bytecode as readable byte lists.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "bytecode/opcodes.h"
#include "compiler/HCCompiler.h"
#include "support/fixtures.h"

namespace h3test {

using Bytes = std::vector<unsigned char>;

// Expected code: bytes, opcodes and 4-byte little-endian operands, in order.
class Code {
 public:
  Code() = default;
  Code(std::initializer_list<int> bytes) {
    for (int b : bytes) bytes_.push_back((unsigned char)b);
  }
  Code& operator<<(int byte) {
    bytes_.push_back((unsigned char)byte);
    return *this;
  }
  Code& operator<<(const Code& more) {
    bytes_.insert(bytes_.end(), more.bytes_.begin(), more.bytes_.end());
    return *this;
  }
  const Bytes& bytes() const { return bytes_; }
  int size() const { return (int)bytes_.size(); }

 private:
  Bytes bytes_;
};

// A D operand.
inline Code D(int v) {
  unsigned u = (unsigned)v;
  return Code{(int)(u & 255), (int)((u >> 8) & 255), (int)((u >> 16) & 255), (int)(u >> 24)};
}
// NUL-terminated text (an S operand).
inline Code S(const std::string& text) {
  Code c;
  for (unsigned char ch : text) c << ch;
  return c << 0;
}
inline Code Imm(int v) { return Code{h3::intIMMEDIATE} << D(v); }

// Shows code as numbers so that a failing comparison is readable.
std::string Show(const Bytes& b);

// A compiler over the given files (written into the current folder first).
struct Compilation {
  std::unique_ptr<h3::HCCompiler> cc;
  bool ok = false;
  std::string error() const { return cc->errmsg; }
  // The code of function `name` of core 0, without its closing opRETURN.
  Bytes Body(const char* name) const;
  const h3::script_function* Function(const char* name, int core = 0) const;
  Bytes Output() const;
};

// Compiles `text` as system.hc in the current folder.
Compilation CompileSystem(const std::string& text);

// Expects `text` as system.hc to compile, and gives the body of its function t.
Bytes BodyOf(const std::string& text);

// A map file of one w by h layer, no zones and no entities, with `code` as its code block
// and the code offset at byte 10 pointing at it.
std::string BuildMapFile(int w, int h, const std::string& code);
// The code offset stored at byte 10 of a map file.
int MapCodeOffset(const std::string& map);

// A code block (map file or temporary code file) read back.
struct CodeBlock {
  std::vector<h3::function_t> functions;
  Bytes code;
  bool complete = false;  // every byte read, none left over
};
CodeBlock ReadCodeBlock(const std::string& bytes);

#define EXPECT_CODE(actual, ...) EXPECT_EQ(::h3test::Show(actual), ::h3test::Show((__VA_ARGS__).bytes()))

}  // namespace h3test
