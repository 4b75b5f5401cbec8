// The code listing: a disassembler of every code family back into HC-like text. It reads the
// code blocks with a cursor of its own, so the cores' cursors are untouched.
#include "runtime/listing.h"

#include <cstdint>
#include <cstdio>
#include <set>
#include <vector>

#include "bytecode/opcodes.h"
#include "bytecode/plugins.h"
#include "bytecode/records.h"
#include "bytecode/tables.h"
#include "core/log.h"
#include "files/replacefile.h"
#include "runtime/HCCore.h"

namespace h3 {

namespace {

const char* const kBadCode = "well shit. internal error in HCCore::DecompileFunction";

// Bytes that are no valid code.
struct BadCode {};

// Valid code that the listing cannot follow (a call of a function or plug-in that is not
// loaded, whose parameter types are unknown): the rest of the body is left out.
struct Undecodable {
  std::string why;
};

// An expression as text, with what the HC parser needs to read it back the same way:
// the loosest operator level at its top (0 for an atom, 1 arithmetic and bitwise,
// 2 comparison, 3 logical), and whether it came from a group (parentheses).
struct Expr {
  std::string text;
  int level = 0;
  bool group = false;
};

int CombinerLevel(int c) {
  if (c >= cmbEQUAL && c <= cmbLESSEQUAL) return 2;
  if (c == cmbLOGAND || c == cmbLOGOR) return 3;
  if (c >= cmbADD && c <= cmbXOR) return 1;
  return -1;
}

std::string Paren(const Expr& e) { return e.level > 0 ? "(" + e.text + ")" : e.text; }

// A string literal has no escapes and cannot hold a double quote, so those bytes and control
// characters are written as chr() pieces joined with +.
std::string Literal(const std::string& s) {
  std::string out;
  std::string run;
  auto flush = [&] {
    if (run.empty()) return;
    if (!out.empty()) out += " + ";
    out += "\"" + run + "\"";
    run.clear();
  };
  for (unsigned char c : s) {
    if (c == '"' || c < 32 || c == 127) {
      flush();
      if (!out.empty()) out += " + ";
      out += "chr(" + std::to_string(c) + ")";
    } else {
      run += (char)c;
    }
  }
  flush();
  return out.empty() ? "\"\"" : out;
}

class Lister {
 public:
  Lister(const HCCore& core, int coreindex, const function_t& f)
      : hc_(core), f_(f), block_(core.code[coreindex]) {
    // Where the interpreter's cursor would go (setpos): clamped into the block.
    pos_ = f.codeofs < 0 ? 0 : f.codeofs > block_.length() ? block_.length() : f.codeofs;
  }

  // False when the body holds bytes that are no valid code; out then has the lines up to them.
  bool Body(std::string& out) {
    bool ok = true;
    try {
      while (pos_ < f_.codeend) Statement(1, f_.codeend);
    } catch (const Undecodable& u) {
      Line(1, "/* " + u.why + ": the rest of this function is not listed */");
    } catch (const BadCode&) {
      ok = false;
    }
    out = Render();
    return ok;
  }

 private:
  std::string Render() const {
    std::string out;
    auto label = targets_.begin();
    for (const auto& line : lines_) {
      for (; label != targets_.end() && *label <= line.offset; ++label) out += "@" + std::to_string(*label) + ":\n";
      out += std::string(2 * line.indent, ' ') + line.text + "\n";
    }
    for (; label != targets_.end(); ++label) out += "@" + std::to_string(*label) + ":\n";
    return out;
  }

  struct ListedLine {
    int offset;
    int indent;
    std::string text;
  };

  // Reads as the interpreter does: each fixed-width read yields 0 without moving when too
  // few bytes remain, so running off the block shows up as the invalid code 0.
  int GrabC() { return pos_ < block_.length() ? block_.data()[pos_++] : 0; }
  int GrabD() {
    if (block_.length() - pos_ < 4) return 0;
    const unsigned char* p = block_.data() + pos_;
    pos_ += 4;
    return (int)((uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24);
  }
  std::string GrabString() {
    std::string s;
    while (pos_ < block_.length() && block_.data()[pos_]) s += (char)block_.data()[pos_++];
    if (pos_ < block_.length()) pos_++;
    return s;
  }

  [[noreturn]] void Bad() { throw BadCode{}; }

  // Code is read recursively; a nesting this deep comes only from damaged code.
  struct Depth {
    explicit Depth(Lister& l) : l_(l) {
      if (++l_.depth_ > 400) l_.Bad();
    }
    ~Depth() { --l_.depth_; }
    Lister& l_;
  };

  void Line(int indent, const std::string& text) { lines_.push_back({line_start_, indent, text}); }

  std::string Target(int offset) {
    targets_.insert(offset);
    return "@" + std::to_string(offset);
  }

  // --- names ---

  const int_t& IntVar(int n) {
    if (n < 0 || n >= (int)hc_.global_ints.size()) Bad();
    return hc_.global_ints[n];
  }
  const string_t& StrVar(int n) {
    if (n < 0 || n >= (int)hc_.global_strings.size()) Bad();
    return hc_.global_strings[n];
  }
  // Struct members are globals whose names start with byte 1; the listing leaves it out.
  static std::string VarName(const char* name) { return name[0] == 1 ? name + 1 : name; }
  std::string LocalName(int n, int maxindex) {
    if (n < 0 || n > maxindex || n >= f_.numlocals) Bad();
    return f_.localnames[n];
  }
  const libvar_row& HVar(int n) {
    if (n < 0 || n >= NUM_LIBVARS) Bad();
    return libvars[n];
  }
  std::string Indexes(int count) {
    std::string s;
    for (int i = 0; i < count; i++) s += "[" + IntExpr().text + "]";
    return s;
  }
  std::string PluginVar(int id) {
    const HCPlugins::VariableRecord* v = HCPlugins::variableByIndex(id);
    if (!v) throw Undecodable{"plug-in variable " + std::to_string(id) + " is not registered"};
    return HCPlugins::nameOf(id) + Indexes(v->numindexes);
  }

  // --- calls ---

  std::string Args(const char* types) {
    std::string s = "(";
    for (const char* t = types; *t; t++) {
      if (t != types) s += ", ";
      if (*t == '1') s += IntExpr().text;
      else if (*t == '3') s += StrExpr();
      else throw Undecodable{"a float argument has no compiled form"};
    }
    return s + ")";
  }
  std::string LibCall() {
    int b = GrabC();
    if (b >= NUM_LIBFUNCS) Bad();
    return std::string(libfuncs[b].name) + Args(libfuncs[b].argtypes);
  }
  std::string UserCall() {
    int core = GrabC();
    int index = GrabD();
    if (core >= HCCore::kCores || index < 0 || index >= (int)hc_.functions[core].size())
      throw Undecodable{"function " + std::to_string(index) + " of core " + std::to_string(core) +
                        " is not loaded"};
    const function_t& callee = hc_.functions[core][index];
    std::string types;
    for (int i = 0; i < callee.numargs && i < MAX_LOCALS; i++) types += callee.localtypes[i] == typeSTRING ? '3' : '1';
    return std::string(callee.name) + Args(types.c_str());
  }
  std::string PluginCall() {
    int id = GrabD();
    const HCPlugins::FunctionRecord* p = HCPlugins::functionByIndex(id);
    if (!p) throw Undecodable{"plug-in function " + std::to_string(id) + " is not registered"};
    return HCPlugins::nameOf(id) + Args(p->argtypes.c_str());
  }

  // --- int expressions (E) ---

  Expr IntOperand() {
    Depth d(*this);
    int c = GrabC();
    switch (c) {
      case intNOT:
      case intBITNOT:
      case intNEGATE: {
        std::string inner = Paren(IntOperand());
        const char* op = c == intNOT ? "!" : c == intBITNOT ? "~" : "-";
        // "- -x" and "- -5": keep the two minus signs apart
        return {op + std::string(inner[0] == '-' && c == intNEGATE ? " " : "") + inner};
      }
      case intIMMEDIATE:
        return {std::to_string(GrabD())};
      case intHVAR0:
        return {HVar(GrabD()).name};
      case intHVAR1: {
        std::string name = HVar(GrabD()).name;
        return {name + Indexes(1)};
      }
      case intGLOBAL:
        return {VarName(IntVar(GrabD()).name)};
      case intARRAY: {
        const int_t& v = IntVar(GrabD());
        return {VarName(v.name) + Indexes(v.dimcount)};
      }
      case intLOCAL:
        return {LocalName(GrabD(), HCCore::kMaxLocalInt)};
      case intLIBFUNC:
        GrabC();
        return {LibCall()};
      case intUSERFUNC:
        GrabC();
        return {UserCall()};
      case intGROUP: {
        Expr e = IntExpr();
        e.group = true;
        return e;
      }
      case intPLUGINVAR:
        return {PluginVar(GrabD())};
      case intPLUGINFUNC:
        GrabC();
        return {PluginCall()};
      default:
        Bad();
    }
  }

  // Folds left to right like the interpreter. Where the HC parser would bind an operator more
  // tightly than the fold does, the left side is put in parentheses; the parentheses of a
  // group are kept unless the group is an atom or the parser's levels make them redundant.
  Expr IntExpr() {
    Depth d(*this);
    Expr first = IntOperand();
    Expr acc{first.group ? Paren(first) : first.text, first.group ? 0 : first.level};
    for (;;) {
      int c = GrabC();
      if (c == cmbEND) return acc;
      int level = CombinerLevel(c);
      if (level < 0) Bad();
      Expr right = IntOperand();
      std::string rtext = right.group && right.level >= level ? Paren(right) : right.text;
      std::string ltext = acc.level > level ? "(" + acc.text + ")" : acc.text;
      acc.text = ltext + " " + CodeLayout(CodeFamily::combiner, c) + " " + rtext;
      acc.level = level;
    }
  }

  // --- string expressions (T) ---

  std::string StrOperand() {
    Depth d(*this);
    int c = GrabC();
    switch (c) {
      case strLITERAL:
        return Literal(GrabString());
      case strGLOBAL:
        return VarName(StrVar(GrabD()).name);
      case strARRAY: {
        const string_t& v = StrVar(GrabD());
        return VarName(v.name) + Indexes(v.dimcount);
      }
      case strLOCAL:
        return LocalName(GrabD(), HCCore::kMaxLocalString);
      case strLIBFUNC:
        GrabC();
        return LibCall();
      case strUSERFUNC:
        GrabC();
        return UserCall();
      case strHSTR0:
        return HVar(GrabD()).name;
      case strHSTR1: {
        std::string name = HVar(GrabD()).name;
        return name + Indexes(1);
      }
      case strINT:
        return "str(" + IntExpr().text + ")";
      case strLEFT:
      case strRIGHT: {
        std::string t = StrExpr();
        std::string n = IntExpr().text;
        return std::string(c == strLEFT ? "left(" : "right(") + t + ", " + n + ")";
      }
      case strMID: {
        std::string t = StrExpr();
        std::string start = IntExpr().text;
        std::string count = IntExpr().text;
        return "mid(" + t + ", " + start + ", " + count + ")";
      }
      case strPLUGINVAR:
        return PluginVar(GrabD());
      case strPLUGINFUNC:
        GrabC();
        return PluginCall();
      default:
        Bad();
    }
  }

  std::string StrExpr() {
    Depth d(*this);
    std::string s = StrOperand();
    for (;;) {
      int c = GrabC();
      if (c == sopEND) return s;
      if (c != sopCONCAT) Bad();
      s += " + " + StrOperand();
    }
  }

  // --- statements ---

  void Assign(int indent) {
    int category = GrabC();
    std::string target;
    bool is_string = false;
    switch (category) {
      case catHVAR0: target = HVar(GrabD()).name; break;
      case catHVAR1: target = HVar(GrabD()).name; target += Indexes(1); break;
      case catGLOBAL: target = VarName(IntVar(GrabD()).name); break;
      case catARRAY: {
        const int_t& v = IntVar(GrabD());
        target = VarName(v.name) + Indexes(v.dimcount);
        break;
      }
      case catLOCAL: target = LocalName(GrabD(), HCCore::kMaxLocalInt); break;
      case catSTRGLOBAL: target = VarName(StrVar(GrabD()).name); is_string = true; break;
      case catSTRARRAY: {
        const string_t& v = StrVar(GrabD());
        target = VarName(v.name) + Indexes(v.dimcount);
        is_string = true;
        break;
      }
      case catSTRLOCAL: target = LocalName(GrabD(), HCCore::kMaxLocalString); is_string = true; break;
      case catHSTR0: target = HVar(GrabD()).name; is_string = true; break;
      case catHSTR1: target = HVar(GrabD()).name; target += Indexes(1); is_string = true; break;
      case catPLUGININT: target = PluginVar(GrabD()); break;
      case catPLUGINSTR: target = PluginVar(GrabD()); is_string = true; break;
      default: Bad();
    }
    int op = GrabC();
    if (is_string && op != asgSET) Bad();
    switch (op) {
      case asgSET: Line(indent, target + " = " + (is_string ? StrExpr() : IntExpr().text) + ";"); break;
      case asgINC: Line(indent, target + "++;"); break;
      case asgDEC: Line(indent, target + "--;"); break;
      case asgADD: Line(indent, target + " += " + IntExpr().text + ";"); break;
      case asgSUB: Line(indent, target + " -= " + IntExpr().text + ";"); break;
      default: Bad();
    }
  }

  // A return value followed by its return reads as one statement; limit is where the
  // enclosing block's own closing opRETURN stands.
  void ReturnValue(int indent, int limit, const std::string& value) {
    if (pos_ < limit && block_[pos_] == opRETURN) {
      pos_++;
      Line(indent, "return " + value + ";");
    } else {
      Line(indent, "retvalue " + value + ";");
    }
  }

  // Each entry's body ends with its own opRETURN just before the next entry; that one closes
  // the body and is not listed, while an earlier opRETURN is a return statement.
  void Switch(int indent) {
    Line(indent, "switch (" + IntExpr().text + ")");
    Line(indent, "{");
    for (;;) {
      line_start_ = pos_;
      int c = GrabC();
      if (c == opRETURN) break;
      int next;
      if (c == opCASE) {
        std::string value = IntExpr().text;
        next = GrabD();
        Line(indent + 1, "case " + value + ":");
      } else if (c == opDEFAULT) {
        next = GrabD();
        Line(indent + 1, "default:");
      } else {
        Bad();
      }
      if (next <= pos_ || next > f_.codeend) Bad();
      while (pos_ < next - 1) Statement(indent + 2, next - 1);
      if (pos_ != next - 1 || GrabC() != opRETURN) Bad();
    }
    Line(indent, "}");
  }

  void Statement(int indent, int limit) {
    Depth d(*this);
    line_start_ = pos_;
    int c = GrabC();
    switch (c) {
      case opRETURN:
        Line(indent, "return;");
        break;
      case opASSIGN:
        Assign(indent);
        break;
      case opIF: {
        Expr cond = IntExpr();
        std::string target = Target(GrabD());
        Line(indent, "if (!" + Paren(cond) + ") goto " + target + ";");
        break;
      }
      case opGOTO:
        Line(indent, "goto " + Target(GrabD()) + ";");
        break;
      case opSWITCH:
        Switch(indent);
        break;
      case opLIBFUNC:
        Line(indent, LibCall() + ";");
        break;
      case opUSERFUNC:
        Line(indent, UserCall() + ";");
        break;
      case opRETVALUE:
        ReturnValue(indent, limit, IntExpr().text);
        break;
      case opRETSTRING:
        ReturnValue(indent, limit, StrExpr());
        break;
      case opPLUGINFUNC:
        Line(indent, PluginCall() + ";");
        break;
      default:
        Bad();
    }
  }

  const HCCore& hc_;
  const function_t& f_;
  const Chunk& block_;
  int pos_ = 0;
  int line_start_ = 0;
  int depth_ = 0;
  std::vector<ListedLine> lines_;
  std::set<int> targets_;
};

const char* TypeWord(int type) {
  switch (type) {
    case typeINT: return "int ";
    case typeSTRING: return "string ";
    default: return "void ";
  }
}

}  // namespace

bool ListFunctionBody(const HCCore& core, int coreindex, const function_t& f, std::string& out) {
  return Lister(core, coreindex, f).Body(out);
}

bool ListFunction(const HCCore& core, int coreindex, const function_t& f, std::string& out) {
  out = TypeWord(f.returntype);
  out += f.name;
  out += "(";
  int numlocals = f.numlocals < 0 ? 0 : f.numlocals > MAX_LOCALS ? MAX_LOCALS : f.numlocals;
  for (int i = 0; i < f.numargs && i < numlocals; i++) {
    if (i) out += ", ";
    out += f.localtypes[i] == typeSTRING ? "string " : "int ";
    out += f.localnames[i];
  }
  out += ")\n{\n";
  for (int i = f.numargs < 0 ? 0 : f.numargs; i < numlocals; i++)
    out += std::string(f.localtypes[i] == typeSTRING ? "  string " : "  int ") + f.localnames[i] + ";\n";
  if (numlocals > f.numargs) out += "\n";
  std::string body;
  bool ok = ListFunctionBody(core, coreindex, f, body);
  out += body;
  if (ok) out += "}\n\n";
  return ok;
}

void HCCore::PrintTab() {
  if (!listing_file) return;
  for (int i = 0; i < indent_level; i++) fputs("  ", listing_file);
}

// The listing replaces the old one only when it was written out whole (or up to bad code),
// so a full disk keeps the previous listing.
void HCCore::Decompile() {
  ReplaceFile out("system.hcd");
  listing_file = out.file();
  if (!listing_file) err("Can't open system.hcd for writing");
  WriteGlobalVars();
  for (int core = 0; core < kCores; core++) {
    for (const function_t& f : functions[core]) {
      std::string text;
      bool ok = ListFunction(*this, core, f, text);
      fputs(text.c_str(), listing_file);
      if (!ok) {
        // The file keeps everything up to the bad code.
        listing_file = nullptr;
        out.commit();
        err("%s", kBadCode);
      }
    }
  }
  listing_file = nullptr;
  if (!out.commit()) err("Can't open system.hcd for writing");
}

}  // namespace h3
