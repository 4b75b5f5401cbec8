// Functions that only compute with ints, in a compact form of their decoded statements, and
// the loop that runs them: a call there pushes a frame of a few words, not a native frame.
#include <algorithm>
#include <unordered_map>

#include "core/log.h"
#include "runtime/decoded.h"

namespace h3 {

namespace {

enum PureOpKind : uint8_t {
  pRET,   // ends the function
  pJMP,   // target
  pIFLT,  // local a below the immediate b: next, else target
  pIF,    // the value: non-zero next, else target
  pRETV,  // int_return = the value; ret: then the function ends
  // In the order of the statement kinds (and of the assignment operators).
  pSETL, pINCL, pDECL, pADDL, pSUBL,  // local a
  pSETG, pINCG, pDECG, pADDG, pSUBG,  // storage offset a
  pCALL,  // a call statement: its one node, the value dropped
  kPureOps
};

// A value that neither fails nor calls: plain operands only.
bool Plain(const XExpr& x) { return x.fn && x.simple != 0; }

enum PureShape : uint8_t {
  vANY,
  vLOCAL,           // local a0
  vLOCALPLUSIMM,    // local a0 + a1, wrapping (a local minus an immediate too, as plus its negation)
};

PureVal ValueOf(const XExpr& x) {
  PureVal v{x.k0, x.k1, x.cmb, x.simple == 2, vANY, x.a0, x.a1};
  if (!v.two && v.k0 == xLOCAL) v.shape = vLOCAL;
  if (v.two && v.k0 == xLOCAL && v.k1 == xIMM && (v.cmb == cmbADD || v.cmb == cmbSUB)) {
    v.shape = vLOCALPLUSIMM;
    if (v.cmb == cmbSUB) v.a1 = (int)(0u - (uint32_t)v.a1);
  }
  return v;
}

}  // namespace

// Evaluated in place: in the loop of RunPure, a call would cost the registers it holds.
__attribute__((always_inline)) inline int PureLoad(int kind, int a, const int* locals, const int* storage) {
  return kind == xIMM ? a : kind == xLOCAL ? locals[a] : storage[a];
}
// The commonest combiners first: a test each costs less than the jump through the table.
__attribute__((always_inline)) inline int PureCombine(int c, int acc, int x) {
  if (c == cmbADD) return (int)((uint32_t)acc + (uint32_t)x);
  if (c == cmbSUB) return (int)((uint32_t)acc - (uint32_t)x);
  return Combine(c, acc, x);
}
__attribute__((always_inline)) inline int PureEval(const PureVal& v, const int* locals, const int* storage) {
  if (v.shape == vLOCALPLUSIMM) return (int)((uint32_t)locals[v.a0] + (uint32_t)v.a1);
  if (v.shape == vLOCAL) return locals[v.a0];
  const int x = PureLoad(v.k0, v.a0, locals, storage);
  return v.two ? PureCombine(v.cmb, x, PureLoad(v.k1, v.a1, locals, storage)) : x;
}

// The pure form of function index of core, built on first use; null when it has none. A
// function being built counts as pure for the calls inside it (recursion): when anything in
// the outermost build turns out not to be pure, nothing built with it is.
const PureFn* HCCore::PureFor(int core, int index) {
  if (index < 0 || index >= (int)functions[core].size()) return nullptr;
  std::vector<int32_t>& at = pure_index_[core];
  if ((int)at.size() < (int)functions[core].size()) at.resize(functions[core].size(), 0);
  if (at[index] < 0) return nullptr;
  if (at[index] > 0) return &pures_[core][at[index] - 1];
  pures_[core].emplace_back();
  PureFn& fn = pures_[core].back();
  fn.core = core;
  fn.index = index;
  fn.numlocals = functions[core][index].numlocals;
  at[index] = (int)pures_[core].size();
  pure_session_.push_back(&fn);
  pure_depth_++;
  const bool ok = BuildPure(fn);
  pure_depth_--;
  if (!ok) pure_failed_ = true;
  fn.state = ok ? 1 : -1;
  if (pure_depth_ == 0) {
    for (PureFn* built : pure_session_) {
      if (pure_failed_) built->state = -1;
      if (built->state < 0) pure_index_[built->core][built->index] = -1;
    }
    pure_session_.clear();
    pure_failed_ = false;
  }
  return ok && fn.state > 0 ? &fn : nullptr;
}

bool HCCore::BuildPure(PureFn& fn) {
  const int core = fn.core;
  const function_t& f = functions[core][fn.index];
  if (f.codeofs < 0 || f.codeofs > code[core].length() || f.numlocals < 0 || f.numlocals > kStackSize) return false;
  // The statements reachable from the start, each one op; jumps are resolved at the end.
  std::vector<int> offsets{f.codeofs}, next_of, target_of;
  std::unordered_map<int, int> op_at;  // offset -> op
  auto node_for = [&](const XNode& n, PureNode& out) {
    out = PureNode{n.kind, n.cmb, n.a, nullptr, 0, 0, 0, {}};
    if (n.nunary != 0) return false;
    if (n.kind == xIMM || n.kind == xLOCAL || n.kind == xGLOBAL) return true;
    if (n.kind != xUCALL || !n.call || n.gen != cache_gen_) return false;
    const XCall& c = *n.call;
    if (c.core != core) return false;
    for (int i = 0; i < c.count; i++) {
      if (!Plain(c.args[i])) return false;
      out.args[i] = ValueOf(c.args[i]);
    }
    out.numlocals = c.numlocals;
    out.limit = c.limit;
    out.count = c.count;
    out.fn = PureFor(c.core, c.index);
    return out.fn != nullptr;
  };
  for (size_t i = 0; i < offsets.size(); i++) {
    const int pos = offsets[i];
    if (op_at.count(pos)) continue;
    if (op_at.size() > 4096) return false;
    const XStmt* st = StmtAt(core, pos);
    PureOp op{};
    op.a = st->a;
    int next = st->next, target = -1;
    bool value = st->expr >= 0, flat = st->calls;
    switch (st->kind) {
      case sRETURN: op.op = pRET; next = -1; break;
      case sGOTO: op.op = pJMP; target = st->target; next = -1; break;
      case sIFLOCALLESS: op.op = pIFLT; op.a = st->x.a0; op.b = st->x.a1; target = st->target; value = false; break;
      case sIF: op.op = pIF; target = st->target; break;
      case sRETVALUE:
        op.op = pRETV;
        op.ret = st->op;
        if (op.ret) next = -1;
        break;
      case sLOCALSET: case sLOCALINC: case sLOCALDEC: case sLOCALADD: case sLOCALSUB:
        op.op = (uint8_t)(pSETL + (st->kind - sLOCALSET));
        break;
      case sGLOBALSET: case sGLOBALINC: case sGLOBALDEC: case sGLOBALADD: case sGLOBALSUB:
        op.op = (uint8_t)(pSETG + (st->kind - sGLOBALSET));
        break;
      case sLEAFLOCAL: case sLEAFGLOBAL: case sLEAFCALL: case sCALL:
        op.op = st->kind == sLEAFLOCAL ? pSETL : st->kind == sLEAFGLOBAL ? pSETG : pCALL;
        value = false;
        flat = true;
        break;
      default: return false;
    }
    if (value && !flat && !Plain(st->x)) return false;
    if (value && flat && !st->flat) return false;
    op.x = ValueOf(st->x);
    // The operands of a flat value; a call statement's or a leaf statement's one call.
    if (flat) {
      const bool one = st->kind == sLEAFLOCAL || st->kind == sLEAFGLOBAL || st->kind == sLEAFCALL || st->kind == sCALL;
      const XNode call = st->call;
      const int first = one ? 0 : xexprs_[core][st->expr].first;
      op.count = one ? 1 : xexprs_[core][st->expr].count;
      std::vector<PureNode> nodes(op.count);
      for (int k = 0; k < op.count; k++) {
        // Copies: building a callee decodes more and may move the node table.
        const XNode n = one ? call : xnodes_[core][first + k];
        if (!node_for(n, nodes[k])) return false;
      }
      fn.nodes.push_back(std::move(nodes));
      op.nodes = fn.nodes.back().data();
    }
    op_at[pos] = (int)fn.ops.size();
    fn.ops.push_back(op);
    next_of.push_back(next);
    target_of.push_back(target);
    if (next >= 0) offsets.push_back(next);
    if (target >= 0) offsets.push_back(target);
  }
  auto op_for = [&](int pos) { return &fn.ops[op_at[pos]]; };
  for (size_t i = 0; i < fn.ops.size(); i++) {
    if (next_of[i] >= 0) fn.ops[i].next = op_for(next_of[i]);
    if (target_of[i] >= 0) fn.ops[i].target = op_for(target_of[i]);
  }
  fn.leaf = fn.ops[0].op == pRETV && fn.ops[0].ret && fn.ops[0].count == 0;
  // Every frame the loop pushes takes a stack entry, so it has room for as many as the stacks.
  return fn.leaf || fn.numlocals > 0;
}

// Runs fn, whose frame the caller has set up (the locals pushed, the bases on them), until it
// returns; its frame stays for the caller to pop. die cannot become set in here. The stack
// pointers, bases and the return register are kept in locals while it runs (stores into the
// stacks could otherwise change them, as far as the compiler knows) and written back at the end.
void HCCore::RunPure(const PureFn* fn) {
  static void* const kOps[kPureOps] = {&&P_RET,  &&P_JMP,  &&P_IFLT, &&P_IF,   &&P_RETV, &&P_SETL,
                                       &&P_INCL, &&P_DECL, &&P_ADDL, &&P_SUBL, &&P_SETG, &&P_INCG,
                                       &&P_DECG, &&P_ADDG, &&P_SUBG, &&P_CALL};
  PureFrame* const frames = pure_frames_.get();
  int* const stack = int_stack;
  int* const storage = int_storage.data();
  int* locals = stack + int_base;
  // The string stack moves with the int stack, at a fixed distance: only the int side is kept.
  const int delta = int_sp - string_sp, above = delta < 0 ? -delta : 0;
  // Pure code stores no strings: string entries from string_dirty_ up stay empty, so frames
  // whose int side starts at dirty_top or above need no clearing.
  const int dirty_top = string_dirty_ + delta;
  int isp = int_sp, ret = int_return;
  PureFrame* fp = frames;  // the next frame
  int k = 0, acc = 0, cur = 0, v;
  const PureOp* op = fn->ops.data();
#define P_DISPATCH() goto* kOps[op->op]
#define P_NEXT()    \
  do {              \
    op = op->next;  \
    P_DISPATCH();   \
  } while (0)
#define P_VALUE() PureEval(op->x, locals, storage)
#define P_LOCAL() locals[op->a]
#define P_GLOBAL() storage[op->a]
#define P_FLAT()         \
  do {                   \
    if (op->count) {     \
      k = 0;             \
      goto P_FLAT_NODES; \
    }                    \
  } while (0)
  P_DISPATCH();

P_JMP:
  op = op->target;
  P_DISPATCH();
P_IFLT:
  op = locals[op->a] < op->b ? op->next : op->target;
  P_DISPATCH();
P_IF:
  P_FLAT();
  op = P_VALUE() ? op->next : op->target;
  P_DISPATCH();
P_RETV:
  P_FLAT();
  ret = P_VALUE();
  if (op->ret) goto P_RET;
  P_NEXT();
P_SETL:
  P_FLAT();
  P_LOCAL() = P_VALUE();
  P_NEXT();
P_ADDL:
  cur = P_LOCAL();
  P_FLAT();
  P_LOCAL() = (int)((uint32_t)cur + (uint32_t)P_VALUE());
  P_NEXT();
P_SUBL:
  cur = P_LOCAL();
  P_FLAT();
  P_LOCAL() = (int)((uint32_t)cur - (uint32_t)P_VALUE());
  P_NEXT();
P_INCL:
  P_LOCAL() = (int)((uint32_t)P_LOCAL() + 1);
  P_NEXT();
P_DECL:
  P_LOCAL() = (int)((uint32_t)P_LOCAL() - 1);
  P_NEXT();
P_SETG:
  P_FLAT();
  P_GLOBAL() = P_VALUE();
  P_NEXT();
P_ADDG:
  cur = P_GLOBAL();
  P_FLAT();
  P_GLOBAL() = (int)((uint32_t)cur + (uint32_t)P_VALUE());
  P_NEXT();
P_SUBG:
  cur = P_GLOBAL();
  P_FLAT();
  P_GLOBAL() = (int)((uint32_t)cur - (uint32_t)P_VALUE());
  P_NEXT();
P_INCG:
  P_GLOBAL() = (int)((uint32_t)P_GLOBAL() + 1);
  P_NEXT();
P_DECG:
  P_GLOBAL() = (int)((uint32_t)P_GLOBAL() - 1);
  P_NEXT();
P_CALL:
  k = 0;
  goto P_FLAT_NODES;

  // The flat value of op from its operand k, acc the value so far.
P_FLAT_NODES:
  for (; k < op->count; k++) {
    const PureNode& n = op->nodes[k];
    if (n.kind == xUCALL) goto P_CALL_NODE;
    const int x = PureLoad(n.kind, n.a, locals, storage);
    acc = k == 0 ? x : PureCombine(n.cmb, acc, x);
  }
  v = acc;
  if (op->op == pRETV && op->ret) {
    ret = v;
    goto P_RET;
  }
  switch (op->op) {
    case pIF: op = v ? op->next : op->target; P_DISPATCH();
    case pRETV:
      ret = v;
      if (op->ret) goto P_RET;
      break;
    case pSETL: P_LOCAL() = v; break;
    case pADDL: P_LOCAL() = (int)((uint32_t)cur + (uint32_t)v); break;
    case pSUBL: P_LOCAL() = (int)((uint32_t)cur - (uint32_t)v); break;
    case pSETG: P_GLOBAL() = v; break;
    case pADDG: P_GLOBAL() = (int)((uint32_t)cur + (uint32_t)v); break;
    case pSUBG: P_GLOBAL() = (int)((uint32_t)cur - (uint32_t)v); break;
    default: break;  // pCALL
  }
  P_NEXT();

  // Operand k of op is a call: a leaf's value is evaluated in its frame, any other callee's
  // statements run from here, and its return comes back to P_RET.
P_CALL_NODE: {
  const PureNode& n = op->nodes[k];
  const PureFn* callee = n.fn;
  const int numlocals = n.numlocals;
  // As the pushes would: the first push without room fails, an int one before its string.
  if (isp + above > n.limit) {
    int_sp = isp;
    string_sp = isp - delta;
    err(delta >= 0 ? "HCCore::PushInt() Stack overflow" : "HCCore::PushString() Stack overflow!");
  }
  int* frame = stack + isp;
  if (numlocals == 1 && n.count == 1) {
    frame[0] = PureEval(n.args[0], locals, storage);
  } else {
    for (int i = 0; i < n.count; i++) frame[i] = PureEval(n.args[i], locals, storage);
    for (int i = n.count; i < numlocals; i++) frame[i] = 0;
  }
  if (__builtin_expect(isp < dirty_top, 0)) {
    const int ssp = isp - delta;
    for (int i = ssp, top = std::min(string_dirty_, ssp + numlocals); i < top; i++) string_stack[i].std().clear();
  }
  if (callee->leaf) {
    ret = PureEval(callee->ops[0].x, frame, storage);
    acc = k == 0 ? ret : PureCombine(n.cmb, acc, ret);
    k++;
    goto P_FLAT_NODES;
  }
  *fp++ = {op, locals, k, acc, cur};
  locals = frame;
  isp += numlocals;
  op = callee->ops.data();
  P_DISPATCH();
}

  // The end of a function: of fn, or of a callee, whose frame is popped (as RunFrame pops
  // it) before its caller's value goes on.
P_RET:
  if (fp == frames) {
    int_sp = isp;
    string_sp = isp - delta;
    int_return = ret;
    return;
  }
  {
    // Nothing in pure code pushes but its calls, which pop what they push: both stacks stand
    // where the frame's own pushes left them.
    const PureFrame& f = *--fp;
    isp = (int)(locals - stack);
    op = f.op;
    k = f.k;
    cur = f.cur;
    locals = f.locals;
    acc = k == 0 ? ret : PureCombine(op->nodes[k].cmb, f.acc, ret);
  }
  k++;
  goto P_FLAT_NODES;

#undef P_DISPATCH
#undef P_NEXT
#undef P_VALUE
#undef P_LOCAL
#undef P_GLOBAL
#undef P_FLAT
}

}  // namespace h3
