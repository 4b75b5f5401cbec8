// Compiling test sources in scratch folders and looking at the code that comes out.
#include "compile_support.h"

#include <cstring>

namespace h3test {

std::string Show(const Bytes& b) {
  std::string s;
  for (unsigned char c : b) s += std::to_string(c) + " ";
  return s;
}

Compilation CompileSystem(const std::string& text) {
  WriteFile("system.hc", text);
  Compilation c;
  c.cc.reset(new h3::HCCompiler(true));
  c.ok = c.cc->CompileAll();
  return c;
}

const h3::function_t* Compilation::Function(const char* name, int core) const {
  h3::FunctionList& list = cc->functions[core];
  int i = list.last(name);
  return i < 0 ? nullptr : list[i];
}

Bytes Compilation::Output() const {
  return Bytes(cc->output.data(), cc->output.data() + cc->output.length());
}

Bytes Compilation::Body(const char* name) const {
  const h3::function_t* f = Function(name);
  if (!f) {
    ADD_FAILURE() << "no function " << name;
    return {};
  }
  Bytes all = Output();
  EXPECT_EQ(all[f->codeend - 1], h3::opRETURN);
  return Bytes(all.begin() + f->codeofs, all.begin() + f->codeend - 1);
}

Bytes BodyOf(const std::string& text) {
  Compilation c = CompileSystem(text);
  EXPECT_TRUE(c.ok) << c.error();
  if (!c.ok) return {};
  return c.Body("t");
}

}  // namespace h3test
