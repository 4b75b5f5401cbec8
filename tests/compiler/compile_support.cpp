// Compiling test sources in scratch folders and looking at the code that comes out.
#include "compile_support.h"

#include <zlib.h>

#include <cstring>

namespace h3test {

// Produces input files for the compiler tests and turns the results back into bytes that can be
// compared. CompileSystem keeps the compiler alive inside the returned Compilation, so Function,
// Output and Body can read its function list and output buffer afterwards. On the file side,
// BuildMapFile lays out a map around a given code block and ReadCodeBlock parses such a block
// through h3::Chunk.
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

const h3::script_function* Compilation::Function(const char* name, int core) const {
  h3::FunctionList& list = cc->functions[core];
  int i = list.last(name);
  return i < 0 ? nullptr : list[i];
}

Bytes Compilation::Output() const {
  return Bytes(cc->output.data(), cc->output.data() + cc->output.length());
}

// Cuts codeofs to codeend - 1 out of the system output, so the closing opRETURN is checked but
// left out: an empty function at 1 to 2 gives no bytes. Works on core 0, the default of Function.
Bytes Compilation::Body(const char* name) const {
  const h3::script_function* f = Function(name);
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

namespace {

void PutD(std::string& s, int v) {
  for (int i = 0; i < 4; i++) s += (char)((unsigned)v >> (8 * i));
}

void PutField(std::string& s, const char* text, int size) {
  std::string f(text);
  f.resize((size_t)size, '\0');
  s += f;
}

// A compressed block: the two sizes, then one zlib stream.
void PutBlock(std::string& s, const std::string& data) {
  // compressBound gives the worst-case size for the buffer; compress then sets n to the real
  // length, so n may be written and used only after that call.
  uLongf n = compressBound((uLong)data.size());
  std::string z(n, '\0');
  compress((Bytef*)&z[0], &n, (const Bytef*)data.data(), (uLong)data.size());
  PutD(s, (int)data.size());
  PutD(s, (int)n);
  s.append(z.data(), n);
}

}  // namespace

std::string BuildMapFile(int w, int h, const std::string& code) {
  // Six characters take in the literal's NUL, which puts the next D at 6 and the code offset at
  // 10.
  std::string m("H3MAP", 6);
  PutD(m, 2);
  PutD(m, 0);  // the code offset, set below
  for (const char* f : {"Test map", "test.vsp", "", "1,E", "start"}) PutField(m, f, 256);
  m += std::string("\1\0\2\0", 4);  // startx, starty
  PutD(m, 1);                         // one layer
  PutField(m, "ground", 256);
  const char parallax[16] = {0, 0, (char)0xF0, 0x3F, 0, 0, 0, 0, 0, 0, (char)0xF0, 0x3F, 0, 0, 0, 0};
  m.append(parallax, 16);
  m += (char)w;
  m += '\0';
  m += (char)h;
  m += '\0';
  m += '\0';  // lucent
  PutBlock(m, std::string((size_t)(w * h * 2), '\0'));
  PutBlock(m, std::string((size_t)(w * h), '\0'));
  PutBlock(m, std::string((size_t)(w * h * 2), '\0'));
  PutD(m, 0);  // zones
  PutD(m, 0);  // entities
  int at = (int)m.size();
  // The offset is known only once the zlib blocks, whose lengths vary, are in place, so it is
  // patched in here.
  for (int i = 0; i < 4; i++) m[10 + i] = (char)((unsigned)at >> (8 * i));
  return m + code;
}

int MapCodeOffset(const std::string& map) {
  int v = 0;
  for (int i = 0; i < 4; i++) v |= (unsigned char)map[10 + i] << (8 * i);
  return v;
}

CodeBlock ReadCodeBlock(const std::string& bytes) {
  h3::Chunk c;
  c.EmitBytes(bytes.data(), (int)bytes.size());
  c.setpos(0);
  CodeBlock b;
  int count = c.GrabD();
  for (int i = 0; i < count; i++) {
    h3::function_t f;
    if (!f.read(c)) return b;
    b.functions.push_back(f);
  }
  int n = c.GrabD();
  // The second condition ends the loop when the count is larger than the data; complete then stays
  // false.
  for (int i = 0; i < n && c.curpos() < c.length(); i++) b.code.push_back(c.GrabC());
  b.complete = (int)b.code.size() == n && c.curpos() == c.length();
  return b;
}

}  // namespace h3test
