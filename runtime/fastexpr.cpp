// Int expressions decoded once per code offset and evaluated from the decoded form: operands,
// combiners and sub-expressions are read from the bytes only the first time an expression
// runs. Only expressions that cannot fail to decode get a decoded form; everything else
// (malformed bytes, error operands, plug-ins, calls with string arguments) keeps the byte
// walk, so every error, its message and its location stay exactly those of the byte walk.
#include <array>
#include <cstring>
#include <utility>

#include "bytecode/opcodes.h"
#include "bytecode/tables.h"
#include "core/log.h"
#include "runtime/builtins.h"
#include "runtime/decoded.h"

namespace h3 {

namespace {

enum : uint32_t { uNOT = 1, uBITNOT = 2, uNEGATE = 3 };

// Deeper nesting is rare and keeps the byte walk, which has its own stack check.
constexpr int kMaxDecodeDepth = 32;
constexpr int kMaxUnary = 16;

struct Reader {
  const uint8_t* bytes;
  int len;
  bool Byte(int& p, int& out) const {
    if (p >= len) return false;
    out = bytes[p++];
    return true;
  }
  bool D(int& p, int& out) const {
    if (len - p < 4) return false;
    const uint8_t* q = bytes + p;
    out = (int)((uint32_t)q[0] | (uint32_t)q[1] << 8 | (uint32_t)q[2] << 16 | (uint32_t)q[3] << 24);
    p += 4;
    return true;
  }
};

// The int-only argument list of a builtin, or false when it has other types.
bool IntArgs(int n, int& count) {
  const char* types = libfuncs[n].argtypes;
  for (const char* t = types; *t; t++)
    if (*t != '1') return false;
  count = (int)strlen(types);
  return true;
}

}  // namespace

template <int K>
__attribute__((always_inline)) inline int LoadK(const HCCore& h, int a) {
  if constexpr (K == xIMM) return a;
  else if constexpr (K == xLOCAL) return h.int_stack[h.int_base + a];
  else return h.int_storage[a];
}

template <int K0>
int Eval1(const HCCore& h, const XExpr& e) {
  return LoadK<K0>(h, e.a0);
}

template <int K0, int C, int K1>
int Eval2(const HCCore& h, const XExpr& e) {
  return Combine(C, LoadK<K0>(h, e.a0), LoadK<K1>(h, e.a1));
}

template <int K0, int K1, int... C>
constexpr std::array<SimpleEval, sizeof...(C)> RowFor(std::integer_sequence<int, C...>) {
  return {{&Eval2<K0, cmbEQUAL + C, K1>...}};
}

// [k0][k1][cmb - cmbEQUAL] for the three plain operand kinds.
constexpr int kCombiners = cmbXOR - cmbEQUAL + 1;
const std::array<SimpleEval, kCombiners> kEval2[3][3] = {
    {RowFor<xIMM, xIMM>(std::make_integer_sequence<int, kCombiners>()),
     RowFor<xIMM, xLOCAL>(std::make_integer_sequence<int, kCombiners>()),
     RowFor<xIMM, xGLOBAL>(std::make_integer_sequence<int, kCombiners>())},
    {RowFor<xLOCAL, xIMM>(std::make_integer_sequence<int, kCombiners>()),
     RowFor<xLOCAL, xLOCAL>(std::make_integer_sequence<int, kCombiners>()),
     RowFor<xLOCAL, xGLOBAL>(std::make_integer_sequence<int, kCombiners>())},
    {RowFor<xGLOBAL, xIMM>(std::make_integer_sequence<int, kCombiners>()),
     RowFor<xGLOBAL, xLOCAL>(std::make_integer_sequence<int, kCombiners>()),
     RowFor<xGLOBAL, xGLOBAL>(std::make_integer_sequence<int, kCombiners>())},
};

// An element of a one-dimensional int array at a plain index: the term checked against the
// array's size, the element against the storage, as the byte walk checks them.
template <int K>
int EvalArray1(const HCCore& h, const XExpr& e) {
  const int term = LoadK<K>(h, e.a0);
  const int offset = (int)((uint32_t)e.a1 + (uint32_t)term);
  if (__builtin_expect(term >= e.a2 || (unsigned)offset >= (unsigned)h.int_storage_size, 0))
    const_cast<HCCore&>(h).ArrayReadFailed(e, term);
  return h.int_storage[offset];
}

SimpleEval ArrayEvaluator(int k) {
  static const SimpleEval forms[3] = {&EvalArray1<xIMM>, &EvalArray1<xLOCAL>, &EvalArray1<xGLOBAL>};
  return forms[k];
}

// The location is the byte walk's: the cursor just past the index expression.
void HCCore::ArrayReadFailed(const XExpr& e, int term) {
  const int_t& var = global_ints[xnodes_[current_core][e.first].a];
  pc_ = e.end - 1;
  if (term >= var.size) hcerr("Bad offset on reading array %s (%d/%d)", var.name, term, var.size);
  hcerr("ReadInt: bad offset to globalint (arr)");
}

SimpleEval SimpleEvaluator(int k0, int cmb, int k1) {
  static const SimpleEval one[3] = {&Eval1<xIMM>, &Eval1<xLOCAL>, &Eval1<xGLOBAL>};
  if (cmb == 0) return one[k0];
  return kEval2[k0][k1][cmb - cmbEQUAL];
}

void HCCore::ClearExprCache() {
  for (int core = 0; core < kCores; core++) {
    xindex_[core].clear();
    sindex_[core].clear();
    cache_gen_++;
    // Running code (a builtin that loads code) may hold decoded forms, statements too (the
    // calls waiting in the statement loop): they stay, unreachable from the indexes.
    pure_index_[core].clear();
    if (active_ == 0) {
      pures_[core].clear();
      xstmts_[core].clear();
      xnodes_[core].clear();
      xexprs_[core].clear();
      xlists_[core].clear();
      xcalls_[core].clear();
    }
  }
}

namespace {

void ClearNode(XNode& node) {
  node.nunary = 0;
  node.unary = 0;
  node.call = nullptr;
  node.gen = 0;
  node.list = node.count = 0;
  node.a = node.b = node.c = 0;
}

}  // namespace

bool HCCore::DecodeList(int core, int& p, int depth, int count, XNode& node) {
  std::vector<int32_t> ids(count);
  for (int i = 0; i < count; i++) {
    ids[i] = DecodeExpr(core, p, depth + 1);
    if (ids[i] < 0) return false;
    p = xexprs_[core][ids[i]].end;
  }
  node.list = (int)xlists_[core].size();
  node.count = count;
  xlists_[core].insert(xlists_[core].end(), ids.begin(), ids.end());
  return true;
}

// A script call from its opUSERFUNC byte at p: the core and function (redirections
// followed), then its int arguments. False for anything the byte walk must report or read
// otherwise (string arguments).
bool HCCore::DecodeCall(int core, int& p, int depth, XNode& node) {
  const Reader r{code[core].data(), code[core].length()};
  int skip, fcore, index;
  node.kind = xUCALL;
  node.c = p + 1;
  if (!r.Byte(p, skip) || !r.Byte(p, fcore) || !r.D(p, index) || fcore >= kCores) return false;
  if (!FollowRedirects(fcore, index)) return false;
  if (index < 0 || index >= (int)functions[fcore].size()) return false;
  const function_t& f = functions[fcore][index];
  if (f.codeofs < 0 || f.codeofs > code[fcore].length()) return false;
  node.a = fcore;
  node.b = index;
  node.gen = cache_gen_;
  if (f.numlocals == 0 && f.numargs > 0) return false;
  for (int i = 0; i < f.numargs; i++)
    if (f.localtypes[i] == 3) return false;
  return DecodeList(core, p, depth, f.numargs, node);
}

// Gives a decoded call its XCall when it has at most kMaxArgs simple arguments and room for
// them in its frame; false otherwise.
bool HCCore::MakeFlatCall(int core, XNode& n) {
  if (n.nunary != 0 || n.kind != xUCALL || n.count > XCall::kMaxArgs) return false;
  const function_t& f = functions[n.a][n.b];
  if (f.numlocals < n.count || f.numlocals > kStackSize) return false;
  XCall c{n.a, n.b, f.numlocals, f.codeofs, n.count, kStackSize - f.numlocals, core, nullptr, false, false, nullptr, {}};
  for (int i = 0; i < n.count; i++) {
    c.args[i] = xexprs_[core][xlists_[core][n.list + i]];
    if (!c.args[i].fn) return false;
  }
  xcalls_[core].push_back(c);
  n.call = &xcalls_[core].back();
  return true;
}

bool HCCore::DecodeOperand(int core, int& p, int depth, XNode& node) {
  const Reader r{code[core].data(), code[core].length()};
  ClearNode(node);
  int src;
  for (;;) {
    if (!r.Byte(p, src)) return false;
    uint32_t u = src == intNOT ? (uint32_t)uNOT : src == intBITNOT ? (uint32_t)uBITNOT : src == intNEGATE ? (uint32_t)uNEGATE : 0u;
    if (!u) break;
    if (node.nunary == kMaxUnary) return false;
    node.unary |= u << (2 * node.nunary++);
  }
  auto sub = [&](int& id) {
    id = DecodeExpr(core, p, depth + 1);
    if (id < 0) return false;
    p = xexprs_[core][id].end;
    return true;
  };
  switch (src) {
    case intIMMEDIATE:
      node.kind = xIMM;
      if (!r.D(p, node.a)) return false;
      break;
    case intLOCAL:
      node.kind = xLOCAL;
      if (!r.D(p, node.a) || (unsigned)node.a > kMaxLocalInt) return false;
      break;
    case intGLOBAL:
    case intARRAY: {
      int number;
      if (!r.D(p, number) || number < 0 || number >= (int)global_ints.size()) return false;
      const int_t& var = global_ints[number];
      if (src == intGLOBAL || var.dimcount == 0) {
        if (var.offset < 0 || var.offset >= int_storage_size) return false;
        node.kind = xGLOBAL;
        node.a = var.offset;
        break;
      }
      node.kind = xARRAY;
      node.a = number;
      if (!DecodeList(core, p, depth, var.dimcount, node)) return false;
      break;
    }
    case intGROUP: {
      node.kind = xGROUP;
      if (!sub(node.a)) return false;
      // A group of one plain operand, as the compiler writes the right side of every
      // comparison, is that operand: it can neither fail nor have effects.
      const XExpr& g = xexprs_[core][node.a];
      const XNode& inner = xnodes_[core][g.first];
      bool plain = inner.kind == xIMM || inner.kind == xLOCAL || inner.kind == xGLOBAL;
      if (g.count == 1 && plain && node.nunary + inner.nunary <= kMaxUnary) {
        node.kind = inner.kind;
        node.a = inner.a;
        node.unary |= inner.unary << (2 * node.nunary);
        node.nunary += inner.nunary;
      }
      break;
    }
    case intHVAR0:
      node.kind = xHVAR0;
      if (!r.D(p, node.a)) return false;
      break;
    case intHVAR1:
      node.kind = xHVAR1;
      if (!r.D(p, node.a) || !sub(node.b)) return false;
      break;
    case intLIBFUNC: {
      int skip, n, count;
      node.kind = xLCALL;
      node.c = p + 1;
      // 204 and 205 run another builtin's handler, which reads other arguments.
      if (!r.Byte(p, skip) || !r.Byte(p, n) || n >= kNumBuiltins || n == 204 || n == 205) return false;
      if (!IntArgs(n, count) || !DecodeList(core, p, depth, count, node)) return false;
      break;
    }
    case intUSERFUNC:
      if (!DecodeCall(core, p, depth, node)) return false;
      break;
    default:
      return false;
  }
  node.end = p;
  return true;
}

int HCCore::DecodeExpr(int core, int pos, int depth) {
  std::vector<int32_t>& index = xindex_[core];
  const int len = code[core].length();
  if (pos < 0 || pos >= len) return -1;
  if ((int)index.size() < len + 1) index.resize(len + 1, 0);
  if (index[pos] != 0) return index[pos] > 0 ? index[pos] - 1 : -1;
  if (depth > kMaxDecodeDepth) return -1;
  index[pos] = -1;  // until it has decoded
  std::vector<XNode> nodes;
  int p = pos;
  int cmb = 0;
  for (;;) {
    XNode node;
    if (!DecodeOperand(core, p, depth, node)) return -1;
    node.cmb = (uint8_t)cmb;
    nodes.push_back(node);
    if (p >= len) return -1;
    cmb = code[core].data()[p++];
    if (cmb == cmbEND) break;
    if (!IsCombiner(cmb)) return -1;
  }
  XExpr e{(int32_t)xnodes_[core].size(), (int32_t)nodes.size(), p, 0, 0, 0, 0, false, false, 0, 0, 0, nullptr};
  e.call = nodes.size() == 1 && nodes[0].kind == xUCALL && nodes[0].nunary == 0;
  auto plain = [](const XNode& n) { return n.nunary == 0 && (n.kind == xIMM || n.kind == xLOCAL || n.kind == xGLOBAL); };
  e.flat = true;
  for (XNode& n : nodes) e.flat = e.flat && (plain(n) || MakeFlatCall(core, n));
  if (nodes.size() <= 2 && plain(nodes[0]) && (nodes.size() == 1 || plain(nodes[1]))) {
    e.simple = (uint8_t)nodes.size();
    e.k0 = nodes[0].kind;
    e.a0 = nodes[0].a;
    if (nodes.size() == 2) {
      e.k1 = nodes[1].kind;
      e.a1 = nodes[1].a;
      e.cmb = nodes[1].cmb;
    }
    e.fn = SimpleEvaluator(e.k0, e.cmb, e.k1);
  } else if (nodes.size() == 1 && nodes[0].kind == xARRAY && nodes[0].count == 1 && nodes[0].nunary == 0) {
    const XExpr& index = xexprs_[core][xlists_[core][nodes[0].list]];
    if (index.simple == 1) {
      const int_t& var = global_ints[nodes[0].a];
      e.k0 = index.k0;
      e.a0 = index.a0;
      e.a1 = var.offset;
      e.a2 = var.size;
      e.fn = ArrayEvaluator(e.k0);
    }
  }
  xnodes_[core].insert(xnodes_[core].end(), nodes.begin(), nodes.end());
  xexprs_[core].push_back(e);
  int id = (int)xexprs_[core].size() - 1;
  xindex_[core][pos] = id + 1;
  return id;
}

__attribute__((always_inline)) inline int HCCore::EvalNode(int core, const XNode& node) {
  int v;
  switch (node.kind) {
    case xIMM: v = node.a; break;
    case xLOCAL: v = int_stack[int_base + node.a]; break;
    case xGLOBAL: v = int_storage[node.a]; break;
    case xGROUP: v = Eval(core, node.a); break;
    case xARRAY: {
      // As ArrayOffset: each term is checked as soon as its index has been evaluated.
      const int number = node.a, list = node.list, count = node.count, end = node.end;
      const int_t& var = global_ints[number];
      if (count == 1) {
        int term = Eval(core, xlists_[core][list]);
        if (term >= var.size) hcerr("Bad offset on reading array %s (%d/%d)", var.name, term, var.size);
        int offset = (int)((uint32_t)var.offset + (uint32_t)term);
        if (offset < 0 || offset >= int_storage_size) {
          pc_ = end;
          hcerr("ReadInt: bad offset to globalint (arr)");
        }
        v = int_storage[offset];
        break;
      }
      uint32_t sum = 0;
      for (int i = 0; i < count; i++) {
        const uint32_t mult = IndexStride(var, i);
        int term = (int)((uint32_t)Eval(core, xlists_[core][list + i]) * mult);
        sum += (uint32_t)term;
        if (term >= var.size) hcerr("Bad offset on reading array %s (%d/%d)", var.name, (int)sum, var.size);
      }
      pc_ = end;
      v = ReadInt(catARRAY, (int)((uint32_t)var.offset + sum), 0);
      break;
    }
    case xHVAR0:
      pc_ = node.end;
      v = ReadHVar(node.a, false, 0);
      break;
    case xHVAR1: {
      const int var = node.a;
      int arg = Eval(core, node.b);
      v = ReadHVar(var, true, arg);
      break;
    }
    case xUCALL:
    case xLCALL: {
      // The call reads its operands and arguments where the byte walk would; the
      // arguments come back through ResolveOperand, which finds their decoded forms.
      // A script call comes back at end: its frame starts there.
      const int end = node.end;
      pc_ = node.c;
      if (node.kind == xUCALL) {
        CallNode(core, node);
      } else {
        HandleLibFunc();
        if (pc_ != end) hcerr("HC Execution error: a builtin read arguments it does not declare");
      }
      v = int_return;
      break;
    }
    default: v = 0; break;
  }
  for (int i = node.nunary - 1; i >= 0; i--) {
    switch ((node.unary >> (2 * i)) & 3) {
      case uNOT: v = v == 0; break;
      case uBITNOT: v = ~v; break;
      case uNEGATE: v = (int)(0u - (uint32_t)v); break;
    }
  }
  return v;
}

// Nesting needs no check here: sub-expressions are decoded at most kMaxDecodeDepth deep and
// every call runs its block through EnterBlock, which checks. active_ counts for it: it runs
// inside a statement loop or inside ResolveOperand.
int HCCore::EvalExpr(int core, int id) {
  const XExpr& e = xexprs_[core][id];
  const int first = e.first, count = e.count, end = e.end;
  if (e.call) {
    const XNode n = xnodes_[core][first];
    pc_ = n.c;
    CallNode(core, n);
    pc_ = end;
    return int_return;
  }
  // Copies of the nodes: evaluating one may decode more and move the table.
  int acc;
  {
    const XNode n = xnodes_[core][first];
    acc = EvalNode(core, n);
  }
  for (int k = 1; k < count; k++) {
    const XNode n = xnodes_[core][first + k];
    const int v = EvalNode(core, n);
    acc = Combine(n.cmb, acc, v);
  }
  pc_ = end;
  return acc;
}


}  // namespace h3

namespace h3 {

// The statement at pos (0 .. length of the block) in decoded form; where it cannot be
// decoded, a statement that runs the byte walk there. Jump targets outside the block and
// invalid operands are left to the byte walk, which reports them.
XStmt* HCCore::DecodeStmt(int core, int pos) {
  std::vector<XStmt*>& index = sindex_[core];
  const int len = code[core].length();
  if ((int)index.size() < len + 1) index.resize(len + 1, nullptr);
  XStmt st{};
  st.expr = -1;
  st.kind = sWALK;
  if (!DecodeStmtAt(core, pos, st)) {
    st = XStmt{};
    st.expr = -1;
    st.kind = sWALK;
  }
  st.calls = st.kind == sWALK || st.kind == sSETARRAY || st.kind == sCALL || (st.expr >= 0 && !xexprs_[core][st.expr].fn);
  if (st.kind == sSETARRAY && st.count == 1 && st.op == asgSET && xexprs_[core][st.expr].fn &&
      xexprs_[core][xlists_[core][st.list]].fn) {
    st.kind = sSETARRAY1;
    st.calls = false;
    st.target = global_ints[st.a].offset;
  }
  if (st.expr >= 0 && xexprs_[core][st.expr].fn) st.x = xexprs_[core][st.expr];
  st.flat = st.calls && st.expr >= 0 && xexprs_[core][st.expr].flat;
  if (st.kind == sIF && !st.calls && st.x.simple == 2 && st.x.k0 == xLOCAL && st.x.k1 == xIMM && st.x.cmb == cmbLESS)
    st.kind = sIFLOCALLESS;
  // A value returned by the return statement right after it: op 1 lets the handler end the
  // block itself (where that cannot differ from running the return).
  if (st.kind == sRETVALUE && st.next < len && code[core].data()[st.next] == opRETURN) st.op = 1;
  xstmts_[core].push_back(st);
  if (pos < 0 || pos > len) return &xstmts_[core].back();
  index[pos] = &xstmts_[core].back();
  return index[pos];
}

bool HCCore::DecodeStmtAt(int core, int pos, XStmt& st) {
  const int len = code[core].length();
  if (pos < 0 || pos >= len) return false;
  const Reader r{code[core].data(), len};
  int p = pos, op;
  r.Byte(p, op);
  auto expr = [&](int& id) {
    id = DecodeExpr(core, p, 0);
    if (id < 0) return false;
    p = xexprs_[core][id].end;
    return true;
  };
  auto target = [&](int& t) { return r.D(p, t) && t >= 0 && t <= len; };
  switch (op) {
    case opRETURN:
      st.kind = sRETURN;
      break;
    case opGOTO:
      st.kind = sGOTO;
      if (!target(st.target)) return false;
      break;
    case opIF:
      st.kind = sIF;
      if (!expr(st.expr) || !target(st.target)) return false;
      break;
    case opRETVALUE:
      st.kind = sRETVALUE;
      if (!expr(st.expr)) return false;
      break;
    case opUSERFUNC:
      // A call whose arguments are simple; the others keep the byte walk.
      st.kind = sCALL;
      p = pos;
      ClearNode(st.call);
      if (!DecodeCall(core, p, 0, st.call) || !MakeFlatCall(core, st.call)) return false;
      st.call.end = p;
      break;
    case opASSIGN: {
      int category, number;
      if (!r.Byte(p, category) || !r.D(p, number)) return false;
      int base;  // the kind of asgSET for a local or global target
      if (category == catLOCAL) {
        if ((unsigned)number > kMaxLocalInt) return false;
        base = sLOCALSET;
        st.a = number;
      } else if (category == catGLOBAL || category == catARRAY) {
        if (number < 0 || number >= (int)global_ints.size()) return false;
        const int_t& var = global_ints[number];
        if (category == catGLOBAL || var.dimcount == 0) {
          if (var.offset < 0 || var.offset >= int_storage_size) return false;
          base = sGLOBALSET;
          st.a = var.offset;
        } else {
          base = -1;
          st.a = number;
          std::vector<int32_t> ids(var.dimcount);
          for (int i = 0; i < var.dimcount; i++)
            if (!expr(ids[i])) return false;
          st.list = (int)xlists_[core].size();
          st.count = var.dimcount;
          xlists_[core].insert(xlists_[core].end(), ids.begin(), ids.end());
        }
      } else if (category == catSTRGLOBAL || category == catSTRARRAY || category == catSTRLOCAL) {
        return DecodeAppend(core, pos, p, category, number, st);
      } else {
        return false;
      }
      if (!r.Byte(p, op) || op < asgSET || op > asgSUB) return false;
      st.op = (uint8_t)op;
      st.kind = base < 0 ? (uint8_t)sSETARRAY : (uint8_t)(base + (op - asgSET));
      st.oppos = p;
      if ((op == asgSET || op == asgADD || op == asgSUB) && !expr(st.expr)) return false;
      break;
    }
    default:
      return false;
  }
  st.next = p;
  return true;
}

// Whether an int expression can neither call, fail differently when run twice, nor read a
// string: only immediates, locals, globals and int arrays.
bool HCCore::PureExpr(int core, int id) const {
  const XExpr& e = xexprs_[core][id];
  for (int k = 0; k < e.count; k++) {
    const XNode& n = xnodes_[core][e.first + k];
    switch (n.kind) {
      case xIMM:
      case xLOCAL:
      case xGLOBAL: break;
      case xGROUP:
        if (!PureExpr(core, n.a)) return false;
        break;
      case xARRAY:
        for (int i = 0; i < n.count; i++)
          if (!PureExpr(core, xlists_[core][n.list + i])) return false;
        break;
      default: return false;
    }
  }
  return true;
}

bool HCCore::PureInt(int core, int& p, int depth) {
  const int id = DecodeExpr(core, p, depth + 1);
  if (id < 0 || !PureExpr(core, id)) return false;
  p = xexprs_[core][id].end;
  return true;
}

// One string operand at p (a whole string expression when `expression`) that can neither
// call nor read the target: a local string target_local (or -1), the global string at
// storage offset target_offset (-1: a local target; -2: an array element, which may be any
// string of the storage).
bool HCCore::PureString(int core, int& p, int depth, int target_local, int target_offset, bool expression) {
  const Reader r{code[core].data(), code[core].length()};
  if (depth > kMaxDecodeDepth) return false;
  if (expression) {
    for (;;) {
      if (!PureString(core, p, depth + 1, target_local, target_offset, false)) return false;
      int op;
      if (!r.Byte(p, op)) return false;
      if (op == sopEND) return true;
      if (op != sopCONCAT) return false;
    }
  }
  int src, d;
  if (!r.Byte(p, src)) return false;
  // A global read is safe when it cannot be the target: a scalar at another offset.
  auto other_global = [&](int number, bool array) {
    if (number < 0 || number >= (int)global_strings.size() || target_offset == -2) return false;
    const string_t& var = global_strings[number];
    if (array && var.dimcount != 0) return false;
    return var.offset >= 0 && var.offset < string_storage_size && var.offset != target_offset;
  };
  switch (src) {
    case strLITERAL: {
      const void* nul = memchr(r.bytes + p, 0, r.len - p);
      if (!nul) return false;
      p = (int)(static_cast<const uint8_t*>(nul) - r.bytes) + 1;
      return true;
    }
    case strLOCAL: return r.D(p, d) && (unsigned)d <= kMaxLocalString && d != target_local;
    case strGLOBAL:
    case strARRAY: return r.D(p, d) && other_global(d, src == strARRAY);
    case strINT: return PureInt(core, p, depth);
    case strLEFT:
    case strRIGHT:
    case strMID:
      if (!PureString(core, p, depth + 1, target_local, target_offset, true) || !PureInt(core, p, depth)) return false;
      return src != strMID || PureInt(core, p, depth);
    default: return false;
  }
}

// A string assignment (category, variable or local number, p just past them) whose value
// starts with the target and whose other operands can neither call nor read the target:
// appending them to the target in place gives what the fold gives. Array elements qualify
// when their index expressions are the same bytes and pure (the same element both times).
bool HCCore::DecodeAppend(int core, int pos, int p, int category, int number, XStmt& st) {
  const Reader r{code[core].data(), code[core].length()};
  int target_local = -1, target_offset = -1, index_from = p, index_to = p;
  if (category == catSTRLOCAL) {
    if ((unsigned)number > kMaxLocalString) return false;
    target_local = number;
  } else {
    if (number < 0 || number >= (int)global_strings.size()) return false;
    const string_t& var = global_strings[number];
    if (category == catSTRGLOBAL || var.dimcount == 0) {
      if (var.offset < 0 || var.offset >= string_storage_size) return false;
      target_offset = var.offset;
    } else {
      target_offset = -2;
      for (int i = 0; i < var.dimcount; i++)
        if (!PureInt(core, p, 0)) return false;
      index_to = p;
    }
  }
  int op, src, d;
  if (!r.Byte(p, op) || op != asgSET || !r.Byte(p, src) || !r.D(p, d)) return false;
  if (target_offset == -2) {
    const int n = index_to - index_from;
    if (src != strARRAY || d != number || r.len - p < n || memcmp(r.bytes + p, r.bytes + index_from, n) != 0) return false;
    p += n;
  } else if (target_offset == -1) {
    if (src != strLOCAL || d != target_local) return false;
  } else {
    if (src != strGLOBAL && src != strARRAY) return false;
    if (d < 0 || d >= (int)global_strings.size() || global_strings[d].offset != target_offset) return false;
    if (src == strARRAY && global_strings[d].dimcount != 0) return false;
  }
  const int from = p;
  for (;;) {
    if (!r.Byte(p, op)) return false;
    if (op == sopEND) break;
    if (op != sopCONCAT || !PureString(core, p, 0, target_local, target_offset, false)) return false;
  }
  st.kind = sSTRAPPEND;
  st.oppos = pos + 1;
  st.target = from;
  st.next = p;
  return true;
}

// A statement whose whole value is one call of a leaf (node, with simple arguments) becomes
// the leaf statement of its kind, once the callee is known to be one.
void HCCore::Quicken(int core, XStmt& st, const XNode& node) {
  if (st.kind == sCALL) {
    st.kind = sLEAFCALL;
    return;
  }
  const XExpr& e = xexprs_[core][st.expr];
  if (e.count != 1 || !e.call || (st.kind != sLOCALSET && st.kind != sGLOBALSET)) return;
  st.kind = st.kind == sLOCALSET ? sLEAFLOCAL : sLEAFGLOBAL;
  st.call = node;
}

// Looks up and remembers the statement that follows st (or that its jump reaches), past
// up to a few jump statements: they can neither fail nor call, so only a step limit could
// tell (and the loop with a limit does not use the links). Moves pc_ there.
XStmt* HCCore::Link(int core, XStmt* st, bool target) {
  int pos = target ? st->target : st->next;
  XStmt* next = StmtAt(core, pos);
  for (int hops = 0; next->kind == sGOTO && hops < 4; hops++) {
    pos = next->target;
    next = StmtAt(core, pos);
  }
  (target ? st->target_st : st->next_st) = next;
  (target ? st->target_pc : st->next_pc) = pos;
  if (!target && st->kind == sLOCALINC && next->kind == sIFLOCALLESS) st->kind = sLOCALINCLESS;
  pc_ = pos;
  return next;
}

}  // namespace h3
