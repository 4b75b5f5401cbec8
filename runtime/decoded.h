// The decoded forms of int expressions and statements (fastexpr.cpp), and the inline pieces
// of their evaluation that the statement loop uses.
#pragma once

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
  sWALK,       // the byte walk runs the statement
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

__attribute__((always_inline)) inline int HCCore::Eval(int core, int id) {
  const XExpr& e = xexprs_[core][id];
  if (e.fn) {
    int v = e.fn(*this, e);
    pc_ = e.end;
    return v;
  }
  return EvalExpr(core, id);
}

inline XStmt* HCCore::StmtAt(int core, int pos) {
  const std::vector<XStmt*>& index = sindex_[core];
  XStmt* st = (unsigned)pos < index.size() ? index[pos] : nullptr;
  return st ? st : DecodeStmt(core, pos);
}

}  // namespace h3
