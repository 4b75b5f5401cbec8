// The decoded forms of int expressions and statements (fastexpr.cpp), and the inline pieces
// of their evaluation and of script calls that the statement loop and the evaluator share.
#pragma once

#include <algorithm>

#include "core/log.h"
#include "runtime/HCCore.h"
#include "runtime/fold.h"

namespace h3 {

enum XNodeKind : uint8_t {
  xIMM,     // a: the value
  xLOCAL,   // a: local index (0..99)
  xGLOBAL,  // a: storage offset (checked when decoded: the storage never changes size)
  xARRAY,   // a: variable number; list/count: one index expression per dimension
  xGROUP,   // a: expression id
  xHVAR0,   // a: engine variable
  xHVAR1,   // a: engine variable; b: expression id of the index
  xUCALL,   // c: offset of the core byte; list/count: the int arguments
  xLCALL,   // c: offset of the builtin number; list/count: the int arguments
};

enum XStmtKind : uint8_t {
  sRETURN,     // next: just past it
  sGOTO,       // target
  sIF,         // expr, target (condition 0), next (otherwise)
  sRETVALUE,   // expr
  // a: local index; op; expr for SET, ADD, SUB
  sLOCALSET, sLOCALINC, sLOCALDEC, sLOCALADD, sLOCALSUB,
  // a: storage offset; op; expr
  sGLOBALSET, sGLOBALINC, sGLOBALDEC, sGLOBALADD, sGLOBALSUB,
  sSETARRAY,   // a: variable number; list/count: indexes; op; expr
  sSETARRAY1,  // as sSETARRAY with one index, asgSET and no calls; target: the array's offset
  sWALK,       // the byte walk runs the statement
  sIFLOCALLESS,  // as sIF, on x: a local below an immediate (x.a0 < x.a1)
  sCALL,       // call: a script call with simple arguments, made as CallFlat makes it
  // A string assignment whose value starts with its target and reads it nowhere else: the
  // rest is appended in place. oppos: just past opASSIGN; target: just past the first operand
  sSTRAPPEND,
  // Assignments of a leaf's value and call statements of a leaf, with simple arguments: what
  // sLOCALSET, sGLOBALSET and sCALL do, in place. call: the call; a: as before
  sLEAFLOCAL, sLEAFGLOBAL, sLEAFCALL,
  // sLOCALINC whose next statement is an sIFLOCALLESS (the step and test of a loop): both run
  // in one handler (made by Link; with a step limit it runs as sLOCALINC)
  sLOCALINCLESS,
  kStmtKinds
};

inline int HCCore::Load(int kind, int a) const {
  switch (kind) {
    case xIMM: return a;
    case xLOCAL: return int_stack[int_base + a];
    default: return int_storage[a];
  }
}

// The evaluator of a simple expression of that shape (one operand: cmb 0), made once per
// shape from a template, so that evaluating it takes no decisions.
using SimpleEval = int (*)(const HCCore&, const XExpr&);
SimpleEval SimpleEvaluator(int k0, int cmb, int k1);
SimpleEval ArrayEvaluator(int index_kind);

__attribute__((always_inline)) inline int HCCore::Eval(int core, int id) {
  const XExpr& e = xexprs_[core][id];
  if (e.fn) {
    int v = e.fn(*this, e);
    pc_ = e.end;
    return v;
  }
  return EvalExpr(core, id);
}

// Counts a running piece of code while it runs, also when an error unwinds it (tests throw).
struct Counted {
  explicit Counted(int& n) : count(n) { count++; }
  ~Counted() { count--; }
  int& count;
};

inline XStmt* HCCore::StmtAt(int core, int pos) {
  const std::vector<XStmt*>& index = sindex_[core];
  XStmt* st = (unsigned)pos < index.size() ? index[pos] : nullptr;
  return st ? st : DecodeStmt(core, pos);
}

// Runs the block at pc_; first, when given, is the statement there.
// The caller counts the block in active_ (the outermost entries do: ExecuteBlock,
// CallUserFunc, ResolveOperand; everything else runs inside one of them).
__attribute__((always_inline)) inline void HCCore::EnterBlock(XStmt* first) {
  CheckNesting();
  if (steps_left_ > 0) RunBlock<true>(first);
  else RunBlock<false>(first);
}

// Runs the function whose frame starts at the given stack positions (its locals are pushed)
// from its code start, then pops the frame and returns to the caller's code.
__attribute__((always_inline)) inline void HCCore::RunFrame(int core, int index, int numlocals, int start,
                                                           int frame_int, int frame_string, XStmt* first) {
  int_base = frame_int;
  string_base = frame_string;

  const int return_pc = pc_;
  const int return_core = current_core;
  // The block of the running core moves only when code is loaded, which drops the decoded
  // forms: a call within the core keeps it unless that happened.
  const uint32_t gen = cache_gen_;
  if (core != return_core) {
    current_core = core;
    current_code = &code[core];
    RefreshCode();
  }
  pc_ = start;

  struct Frame : CallFrame {  // popped also when an error unwinds the call (tests throw)
    Frame(HCCore& h, const CallFrame& f) : CallFrame(f), hc(h) { hc.call_top = this; }
    ~Frame() { hc.call_top = caller; }
    HCCore& hc;
  } frame(*this, {core, index, return_core, return_pc, call_top});
  EnterBlock(first ? first : StmtAt(core, start));

  PopLocals(frame_int, frame_string, numlocals);

  if (core != return_core || gen != cache_gen_) {
    current_core = return_core;
    current_code = &code[return_core];
    RefreshCode();
  }
  pc_ = return_pc;
}

// A call whose target, checks and int arguments were settled when it was decoded (the
// decoded forms are dropped whenever the function tables change): the arguments are
// evaluated from their decoded forms in the caller's frame, then the frame runs.
__attribute__((always_inline)) inline void HCCore::CallDecoded(int caller_core, const XNode& node) {
  const int core = node.a, index = node.b, list = node.list, count = node.count, end = node.end;
  const function_t& f = functions[core][index];
  const int numlocals = f.numlocals, start = f.codeofs;
  const int saved_int_base = int_base, saved_string_base = string_base;
  const int frame_int = int_sp, frame_string = string_sp;
  // The arguments (count, never more than numlocals), then the other locals.
  for (int i = 0; i < count; i++) {
    const int id = xlists_[caller_core][list + i];
    const XExpr& e = xexprs_[caller_core][id];
    int value;
    if (e.fn) {
      value = e.fn(*this, e);
      pc_ = e.end;
    } else {
      value = EvalExpr(caller_core, id);
    }
    PushInt(value);
    PushEmptyString();
  }
  for (int i = count; i < numlocals; i++) {
    PushInt(0);
    PushEmptyString();
  }
  pc_ = end;
  RunFrame(core, index, numlocals, start, frame_int, frame_string, nullptr);
  int_base = saved_int_base;
  string_base = saved_string_base;
}

// A decoded call at pc_ (the core byte). Code loaded since it was decoded (by an earlier
// call of the same expression) may have changed the function tables and redirections: then
// the byte walk makes the call from the bytes, as they are now.
inline void HCCore::CallNode(int caller_core, const XNode& node) {
  if (__builtin_expect(node.gen != cache_gen_, 0)) HandleUserFuncCall();
  else CallDecoded(caller_core, node);
}

// Looks up the first statement of a flat call's callee, which tells how it is made.
inline void HCCore::Settle(XCall& c) {
  c.first = StmtAt(c.core, c.start);
  // (A value of plain operands: an array element could fail, and would report in the caller.)
  c.leaf = c.first->kind == sRETVALUE && !c.first->calls && c.first->op == 1 && c.first->x.simple != 0;
  // Each frame the loop makes itself takes a stack entry at least, so pending_ has room for
  // as many as the stacks.
  c.here = !c.leaf && c.core == c.from_core && c.numlocals > 0;
  // Only the loop without a step limit runs pure forms (the limit counts every statement).
  if (c.here && steps_left_ <= 0) c.pure = PureFor(c.core, c.index);
}

// CallDecoded for a call of a flat expression, as the statement loop runs it: when the call
// was decoded in this generation and its whole frame has room, the arguments are written
// straight into the frame; otherwise CallNode makes it (CallDecoded reports an overflow
// where its pushes reach it). Returns the int return register.
__attribute__((always_inline)) inline int HCCore::CallFlat(int caller_core, const XNode& node) {
  XCall& c = *const_cast<XCall*>(node.call);
  // node is read before anything is decoded: decoding may move the node table.
  const int numlocals = c.numlocals, count = c.count, end = node.end;
  const int frame_int = int_sp, frame_string = string_sp;
  if (__builtin_expect(node.gen != cache_gen_ || (unsigned)frame_int > (unsigned)(kStackSize - numlocals) ||
                           (unsigned)frame_string > (unsigned)(kStackSize - numlocals),
                       0)) {
    pc_ = node.c;
    CallNode(caller_core, node);
    return int_return;
  }
  // Each argument lands where its push would, before the next one is evaluated.
  int* frame = int_stack + frame_int;
  for (int i = 0; i < count; i++) frame[i] = c.args[i].fn(*this, c.args[i]);
  for (int i = count; i < numlocals; i++) frame[i] = 0;
  for (int i = frame_string, top = std::min(string_dirty_, frame_string + numlocals); i < top; i++)
    string_stack[i].std().clear();
  if (!c.first) Settle(c);
  pc_ = end;
  const int saved_int_base = int_base, saved_string_base = string_base;
  // A leaf's value is its return expression, evaluated in its frame, unless die keeps its
  // block from running; with a step limit its statements are run and counted.
  if (c.leaf && steps_left_ <= 0) {
    if (!die) {
      int_base = frame_int;
      int_return = c.first->x.fn(*this, c.first->x);
      int_base = saved_int_base;
    }
    return int_return;
  }
  int_sp = frame_int + numlocals;
  string_sp = frame_string + numlocals;
  RunFrame(c.core, c.index, numlocals, c.start, frame_int, frame_string, c.first);
  int_base = saved_int_base;
  string_base = saved_string_base;
  return int_return;
}

// EvalExpr for a flat expression, inside the statement loop: a call runs its block straight
// from there, one native frame per script call.
__attribute__((noinline)) inline int HCCore::EvalFlat(int core, int id) {
  // Read before any call: a call may decode more and move the tables.
  const XExpr& e = xexprs_[core][id];
  const int first = e.first, count = e.count, end = e.end;
  int acc = 0;
  for (int k = 0; k < count; k++) {
    const XNode& n = xnodes_[core][first + k];
    const int cmb = n.cmb;
    const int v = n.kind == xUCALL ? CallFlat(core, n) : Load(n.kind, n.a);
    acc = k == 0 ? v : Combine(cmb, acc, v);
  }
  pc_ = end;
  return acc;
}

// A call statement: its own function, so the statement loop keeps its registers.
__attribute__((noinline)) inline void HCCore::CallStatement(int core, const XNode& node) { CallFlat(core, node); }

}  // namespace h3
