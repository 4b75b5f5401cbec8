// The bytecode test assembler.
#include "runtime/hc_asm.h"

#include "bytecode/records.h"
#include "core/log.h"

namespace h3test {

// Joins the pieces in the order given without checking that operands and combiners alternate, so a
// test can build a malformed expression.
Code E(std::initializer_list<Code> items) {
  Code c;
  for (const Code& item : items) c.Add(item);
  return c.B(h3::cmbEND);
}

// Operands a, b, c become a CONCAT b CONCAT c END; an empty list gives the end byte alone.
Code T(std::initializer_list<Code> operands) {
  Code c;
  bool first = true;
  for (const Code& item : operands) {
    if (!first) c.B(h3::sopCONCAT);
    first = false;
    c.Add(item);
  }
  return c.B(h3::sopEND);
}

namespace {
struct VecSink : h3::ByteSink {
  Bytes& out;
  explicit VecSink(Bytes& o) : out(o) {}
  bool write(const void* src, int n) override {
    const uint8_t* p = static_cast<const uint8_t*>(src);
    out.insert(out.end(), p, p + n);
    return true;
  }
};

void PutD(Bytes& out, int v) {
  for (int i = 0; i < 4; i++) out.push_back((uint8_t)((uint32_t)v >> (8 * i)));
}

// Offsets and sizes count elements, not bytes: dims {2, 3} give size 6, so the next variable
// starts 6 further on, while a scalar has no dims and takes 1.
template <typename Rec>
void PutVars(Bytes& out, const std::vector<Var>& vars) {
  PutD(out, (int)vars.size());
  int offset = 0;
  VecSink sink(out);
  for (const Var& v : vars) {
    Rec r;
    h3::SetName(r.name, v.name.c_str());
    r.offset = offset;
    r.size = 1;
    r.dimcount = (int)v.dims.size();
    for (size_t i = 0; i < v.dims.size(); i++) {
      r.dims[i] = v.dims[i];
      r.size *= v.dims[i];
    }
    offset += r.size;
    r.write(sink);
  }
}

// Records go to out while the bodies are appended to code, so each record's code range is known
// before it is written.
void PutFuncs(Bytes& out, const std::vector<Func>& funcs, Code& code, int core) {
  PutD(out, (int)funcs.size());
  VecSink sink(out);
  for (const Func& f : funcs) {
    h3::function_t r;
    h3::SetName(r.name, f.name.c_str());
    r.numargs = (int)f.params.size();
    r.numlocals = f.numlocals < 0 ? r.numargs : f.numlocals;
    // Parameter '3' is stored as 3; locals beyond the parameters are typed as ints.
    for (int i = 0; i < r.numlocals; i++) r.localtypes[i] = i < r.numargs ? (uint8_t)(f.params[i] - '0') : 1;
    r.returntype = f.returntype;
    r.core = (uint8_t)core;
    r.codeofs = code.pos();
    if (f.body) f.body(code);
    r.codeend = code.pos();
    r.write(sink);
  }
}
}  // namespace

Bytes SystemXHC(const std::vector<Var>& ints, const std::vector<Var>& strings, const std::vector<Func>& funcs,
                Code* code_out) {
  Bytes out = {'H', 'A', 'L', 'D', 'A', '3', '0', 0};
  PutD(out, 1);
  PutVars<h3::int_t>(out, ints);
  PutVars<h3::string_t>(out, strings);
  Code code;
  PutFuncs(out, funcs, code, 0);
  PutD(out, code.pos());
  out.insert(out.end(), code.bytes.begin(), code.bytes.end());
  if (code_out) *code_out = code;
  return out;
}

Bytes CodeBlock(const std::vector<Func>& funcs, int core, int base_offset) {
  Bytes out;
  Code code;
  // Filler makes the recorded positions count from base_offset, then is left out of the block:
  // with base 100, a 20-byte body is recorded as 100 to 120 and the size written is 20.
  code.bytes.resize(base_offset);
  PutFuncs(out, funcs, code, core);
  PutD(out, code.pos() - base_offset);
  out.insert(out.end(), code.bytes.begin() + base_offset, code.bytes.end());
  return out;
}

Interp::Interp(const Bytes& xhc) : core(h3::HCCore::Empty{}) {
  h3::log_on = true;
  core.LoadSystemBytes(xhc, "system.xhc");
  h3::hc = &core;
}

Interp::~Interp() {
  // A newer Interp may have installed itself since, and its pointer must stay.
  if (h3::hc == &core) h3::hc = nullptr;
}

// Only FatalError becomes a message; other exceptions reach the caller.
std::string Interp::Run(const char* name) {
  try {
    core.ExecuteFunctionString(name);
  } catch (const h3::FatalError& e) {
    return e.what();
  }
  return "";
}

}  // namespace h3test
