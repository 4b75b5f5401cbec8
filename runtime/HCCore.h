// HCCore, the bytecode interpreter: three code cores, the global script variables, the two
// value stacks that hold locals, the return registers, and the error report with a location.
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bytecode/Chunk.h"
#include "bytecode/records.h"
#include "core/log.h"
#include "core/string.h"
#include "engine/globals.h"

namespace h3 {

struct VFILE;

// Depth of calls made by name (hooks, CallFunction); the map engine does not move the player
// or test zones while it is above 0.
extern int inhc;

class HCCore;

// The number of elements one step of index i of the variable spans: the product of the
// later dimensions (row-major, the last index varies fastest), wrapping as 32-bit values.
inline uint32_t IndexStride(const var_t& var, int i) {
  uint32_t mult = 1;
  for (int j = i + 1; j < var.dimcount; j++) mult *= (uint32_t)var.dims[j];
  return mult;
}

// Int expressions decoded once per code offset (fastexpr.cpp): the same evaluation as
// the byte walk, for the expressions whose decoding cannot fail.
struct XExpr;
struct XStmt;
struct XNode {
  uint8_t kind;     // XNodeKind
  uint8_t cmb;      // combiner folding this operand into the running value (first: 0)
  uint8_t nunary;   // unary sources applied to the operand, packed 2 bits each
  uint32_t unary;
  int32_t a, b, c;  // kind-specific operands
  int32_t list;     // first entry in xlists_ of sub-expressions (array indexes, args)
  int32_t count;    // number of sub-expressions
  int32_t end;      // code offset just past the operand
  uint32_t gen;     // xUCALL: the generation of the decoded forms it was decoded in
  const struct XCall* call;  // xUCALL in a flat expression: the call as the loop runs it
};
struct XExpr {
  int32_t first, count;  // nodes [first, first + count) of xnodes_
  int32_t end;           // code offset just past cmbEND
  // 1 or 2: one operand, or two joined by cmb, each an immediate, local or global
  // without unary sources; evaluated without visiting the nodes.
  uint8_t simple, k0, k1, cmb;
  bool call;  // one script call without unary sources (k0 unused)
  // Every operand an immediate, local or global, or a script call whose arguments are all
  // simple, none with unary sources: evaluated by the statement loop itself (EvalFlat).
  bool flat;
  // simple: the operands. An element of a one-dimensional int array at a plain index (simple
  // 0, k0 the index's kind): a0 the index operand, a1 the array's storage offset, a2 its size.
  int32_t a0, a1, a2;
  // The evaluator made for this shape; set for the shapes whose evaluation cannot call (only
  // an array element can fail, and reports as the byte walk does).
  int (*fn)(const HCCore&, const XExpr&);
};
struct PureFn;
// A script call of a flat expression, settled when it was decoded: the callee's frame and
// start, and copies of its simple argument expressions. Valid while the decoded forms of
// its node's generation are: every change of the function tables drops those.
struct XCall {
  static constexpr int kMaxArgs = 4;
  int32_t core, index, numlocals, start, count;
  int32_t limit;       // the highest stack pointer that leaves room for the frame
  int32_t from_core;   // the core of the expression that calls
  XStmt* first;  // the statement at start; null: not looked up yet (Settle)
  // The function only returns a simple value (its first statement returns one and the
  // return follows): nothing in it can fail, call or be observed while it runs.
  bool leaf;
  bool here;  // not a leaf, in the caller's core: the statement loop makes it itself
  const PureFn* pure;  // the callee in pure form (PureFor), or null
  XExpr args[kMaxArgs];
};

// Functions that only compute with ints ("pure"): every statement has a plain or flat int
// value, and every call in them reaches a pure function of the same core with plain
// arguments. Nothing in them can fail (but for the stacks), call a builtin, load code, set
// die or be seen by the debugger while they run, so RunPure runs them from this compact form,
// with frames of a few words.
// A plain value: one operand (xIMM, xLOCAL or xGLOBAL), or two joined by cmb. shape names
// the commonest forms, evaluated without looking at the rest (PureShape, purecalls.cpp).
struct PureVal {
  uint8_t k0, k1, cmb, two, shape;
  int32_t a0, a1;
};
struct PureNode {
  uint8_t kind;  // xIMM, xLOCAL, xGLOBAL or xUCALL
  uint8_t cmb;
  int32_t a;
  // xUCALL: the callee, its frame and its arguments
  const PureFn* fn;
  int32_t numlocals, limit, count;
  PureVal args[XCall::kMaxArgs];
};
struct PureOp {
  uint8_t op;   // PureOpKind (runtime/purecalls.cpp)
  uint8_t ret;  // a returned value whose return follows
  int32_t a, b;
  const PureOp* next;
  const PureOp* target;
  const PureNode* nodes;  // a flat value: its operands; count 0: the value is x
  int32_t count;
  PureVal x;
};
struct PureFn {
  int32_t core, index, numlocals;
  int8_t state = 0;   // 0 being built, 1 pure, -1 not
  bool leaf = false;  // it only returns a plain value
  std::vector<PureOp> ops;
  std::deque<std::vector<PureNode>> nodes;  // each op's operands; ops point into them
};
// Statements decoded once per code offset: the common ones whose decoding cannot fail, and
// for every other offset a statement that runs the byte walk there.
struct XStmt {
  uint8_t kind;     // XStmtKind: the handler of the statement loop
  uint8_t op;       // assignment operator
  bool calls;       // may run a call (so may set die or reload code); false: cannot
  bool flat;        // the expression is flat (XExpr::flat)
  int32_t a;        // local index, storage offset or array variable number
  int32_t expr;     // expression id of the condition or value; -1 for none
  int32_t target;   // jump target
  int32_t next;     // offset of the next statement
  int32_t oppos;    // offset just past the assignment operator
  int32_t list, count;  // array index expressions in xlists_
  XStmt* next_st;       // the statements at next and at target; null: not looked up yet.
  XStmt* target_st;     // Jump statements there are skipped: next_pc and target_pc are
  int32_t next_pc;      // the offsets of the statements reached
  int32_t target_pc;
  XExpr x;              // a copy of a simple expression (x.fn set), to evaluate in place
  XNode call;           // sCALL: the call, with its XCall
};

class HCCore {
 public:
  // The stacks hold 1024 entries; every local index of the running function must stay
  // inside the array, so there is room for the largest local index (99) above the top.
  static constexpr int kStackSize = 1024;
  static constexpr int kStackRoom = kStackSize + 100;
  static constexpr int kMaxLocalInt = 99;
  static constexpr int kMaxLocalString = 39;
  // The longest text a string holds: its length is an int, with room for the terminating zero.
  static constexpr int kMaxStringLength = 0x7FFFFFFE;
  static constexpr int kCores = 3;

  // Builds an empty interpreter, initialises the builtin library and loads system.xhc.
  HCCore();
  // Only for tests and tools: an empty interpreter without system code.
  struct Empty {};
  explicit HCCore(Empty);
  ~HCCore();
  HCCore(const HCCore&) = delete;
  HCCore& operator=(const HCCore&) = delete;

  // Return registers: kept between calls, never cleared.
  int int_return = 0;
  string string_return;

  // Argument readers for builtins: the next int expression (E) / string expression (T).
  int ResolveOperand();
  string ResolveString();

  void PushInt(int value) {
    if (int_sp < 0 || int_sp > kStackSize - 1) err("HCCore::PushInt() Stack overflow");
    int_stack[int_sp++] = value;
  }
  int PopInt();
  // Pops a frame's locals off both stacks: a frame left as its own pushes left it (the usual
  // case) drops to its bases without a check; otherwise each stack's pop is checked.
  void PopLocals(int frame_int, int frame_string, int numlocals) {
    if (__builtin_expect(int_sp == frame_int + numlocals && string_sp == frame_string + numlocals, 1)) {
      int_sp = frame_int;
      string_sp = frame_string;
      return;
    }
    if (int_sp < numlocals || int_sp > kStackSize) err("HCCore::PopInt() Stack underflow");
    int_sp -= numlocals;
    if (string_sp < numlocals || string_sp > kStackSize) err("HCCore::PopString() Stack underflow!");
    string_sp -= numlocals;
  }
  void PushString(const string& value);
  string PopString();

  void ExecuteBlock();
  void ExecuteUserFunc(int core, int index);
  // Runs the first function of that name (cores 0, 1, 2, case-insensitive); false if none.
  bool ExecuteFunctionString(const char* name);
  bool ExecAutoexec();
  bool FunctionExists(const char* name) const;

  int ReadInt(int category, int index, int arg);
  // The error of a decoded array element read (an XExpr with a2) whose index term was bad.
  [[noreturn]] __attribute__((noinline, cold)) void ArrayReadFailed(const XExpr& e, int term);
  void WriteInt(int category, int index, int arg, int value);

  // An execution error: the message, ": \n\n" and the location of the running code.
  [[noreturn]] void hcerr(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void LookupOffset(int offset, std::string& text) const;

  // Loading compiled code.
  void LoadSystemXHC();
  // Loads a code block (function count, records, code) from bytes; name is for messages.
  void LoadCore(const std::vector<uint8_t>& bytes, const char* name, int core, bool append, bool patch);
  void LoadCore(VFILE* file, int core, bool append, bool patch);
  void LoadMapHC(VFILE* file);
  void UnloadCore(int core);
  Chunk& GetCore(int core) { return code[core]; }
  // Reads system.xhc from bytes (what LoadSystemXHC does after opening the file).
  void LoadSystemBytes(const std::vector<uint8_t>& bytes, const char* name);

  // Script globals by name (first match, ignoring case).
  int GetInt(const char* name) const;
  void SetInt(const char* name, int value);
  int GetIntArray(const char* name, int i) const;
  void SetIntArray(const char* name, int i, int value);
  string GetStr(const char* name) const;
  void SetStr(const char* name, const string& value);
  string GetStrArray(const char* name, int i) const;
  void SetStrArray(const char* name, int i, const string& value);

  // The code listing system.hcd (runtime/listing.cpp).
  void Decompile();
  void WriteGlobalVars();
  void PrintTab();

  // Bounds the number of statements run; 0 or below: no bound. When it runs out the
  // script stops with an execution error (the fuzz target and tests use it).
  void SetStepLimit(long long steps) { steps_left_ = steps > 0 ? steps : -1; }

  // State, in the order of the design; read by the listing, the debugger and tests.
  std::vector<function_t> functions[kCores];
  std::vector<int_t> global_ints;
  std::vector<string_t> global_strings;
  std::map<std::pair<int, int>, std::pair<int, int>> redirects;
  int int_stack[kStackRoom] = {};
  int int_base = 0;
  int int_sp = 0;
  string string_stack[kStackRoom];
  // Code that stores into string_stack[i] calls this first (pushes of empty locals skip the
  // entries no one has stored into).
  void MarkStringSlot(int i) {
    if (i >= string_dirty_) string_dirty_ = i + 1;
  }
  int string_base = 0;
  int string_sp = 0;
  std::vector<int> int_storage;
  std::vector<string> string_storage;
  int int_storage_size = 0;
  int string_storage_size = 0;
  Chunk* current_code = nullptr;
  int current_core = 0;
  Chunk code[kCores];
  FILE* listing_file = nullptr;
  int indent_level = 0;

  // The script functions running now, innermost first, each with the core and offset its
  // caller goes on at (the debugger's stack trace shows them). Each frame lives in the
  // native frame of the call that runs it.
  struct CallFrame {
    int core, index, return_core, return_pc;
    const CallFrame* caller;
  };
  const CallFrame* call_top = nullptr;

  // The program counter of current_code. Chunk's own cursor is kept in step whenever
  // control leaves the interpreter (see SyncCursor).
  int pc() const { return pc_; }
  void SetPC(int offset);

 private:
  friend struct HCCoreTestAccess;

  // Reads of the code stream at pc_; each yields 0 without moving when too few bytes remain.
  int GrabC() { return pc_ < clen_ ? cb_[pc_++] : 0; }
  int GrabD() {
    if (clen_ - pc_ < 4) return 0;
    const uint8_t* p = cb_ + pc_;
    pc_ += 4;
    return (int)((uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24);
  }
  void GrabString(std::string& out);
  // Moves to a jump target; a target outside the block is an execution error.
  void Jump(int target);

  // Every string_stack entry from string_dirty_ up is empty, so pushing an empty local
  // there needs no write.
  void PushEmptyString() {
    if (string_sp < 0 || string_sp > kStackSize - 1) err("HCCore::PushString() Stack overflow!");
    if (string_sp < string_dirty_) string_stack[string_sp].std().clear();
    string_sp++;
  }

  // Re-reads base and length of current_code, which a builtin may have changed.
  void RefreshCode();
  void SyncCursor() { current_code->setpos(pc_); }

  int ResolveOperandSlow();
  int ProcessOperand();
  void ProcessString(std::string& out);
  void ResolveStringInto(std::string& out);
  void HandleAssign(int append_from = -1);
  void AppendInPlace(std::string& target, int from);
  bool DecodeAppend(int core, int pos, int p, int category, int number, XStmt& st);
  bool PureExpr(int core, int id) const;
  bool PureString(int core, int& p, int depth, int target_local, int target_offset, bool expression);
  bool PureInt(int core, int& p, int depth);
  bool HandleSwitch();
  void HandleLibFunc();
  void HandleUserFuncCall();
  void HandlePluginFunc();
  void CallUserFunc(int core, int index, bool by_name);
  void RunFrame(int core, int index, int numlocals, int start, int frame_int, int frame_string, XStmt* first);
  void CallDecoded(int caller_core, const XNode& node);
  void CallNode(int caller_core, const XNode& node);
  int CallFlat(int caller_core, const XNode& node);
  void Settle(XCall& c);
  void Quicken(int core, XStmt& st, const XNode& node);
  int EvalFlat(int core, int id);

  // Shared pieces of the readers.
  const int_t& IntVar(int number);
  const string_t& StringVar(int number);
  int ArrayOffset(const var_t& var, bool check_terms);
  int ReadHVar(int index, bool indexed, int arg);
  void WriteHVar(int index, bool indexed, int arg, int value);
  void ReadHStr(int index, bool indexed, int arg, std::string& out);
  void CheckHStrWrite(int index, bool indexed, int arg);
  void WriteHStr(int index, bool indexed, int arg, const string& value);
  friend void PluginCallFunction(HCCore& core, int id);
  friend void PluginReadVariable(HCCore& core, int id);
  friend void PluginWriteVariable(HCCore& core, int id, bool is_string);
  void CheckNesting() {
    if (stack_floor_ && NativeStackPointer() < stack_floor_) NestedTooDeeply();
  }
  // The frame address would make every function that checks keep a frame pointer.
  static char* NativeStackPointer() {
#if defined(__x86_64__)
    char* sp;
    asm volatile("mov %%rsp, %0" : "=r"(sp));
    return sp;
#else
    return static_cast<char*>(__builtin_frame_address(0));
#endif
  }
  [[noreturn]] __attribute__((noinline, cold)) void NestedTooDeeply();
  void EnterBlock(XStmt* first);
  // Follows the redirections of patched functions to their end; false on a loop.
  bool FollowRedirects(int& core, int& index) const;


  template <bool kLimited>
  void RunBlock(XStmt* first);
  // A script call of a flat expression that the statement loop makes itself: the caller's
  // statement and the state of its expression wait here while the callee's statements run in
  // the same loop, and the callee's return resumes them.
  struct Pending {
    XStmt* st;        // the caller's statement (kept while any block runs)
    int32_t k;        // the node of the call; -1: a call statement
    int32_t acc, cur;  // the value so far; the target's value before the statement
    uint32_t gen;     // the caller's generation of the decoded forms
    int32_t int_base, string_base;  // the caller's frame
    int32_t numlocals;              // the callee's
    CallFrame frame;
  };
  static constexpr int kMaxPending = kStackSize;
  const PureFn* PureFor(int core, int index);
  bool BuildPure(PureFn& fn);
  void RunPure(const PureFn* fn);
  // The pure form of each function (index + 1 into pures_; -1: none), built on first use.
  std::vector<int32_t> pure_index_[kCores];
  std::deque<PureFn> pures_[kCores];
  std::vector<PureFn*> pure_session_;  // built in the outermost PureFor running
  int pure_depth_ = 0;
  bool pure_failed_ = false;
  struct PureFrame {
    const PureOp* op;
    int* locals;
    int32_t k, acc, cur;
  };
  std::unique_ptr<PureFrame[]> pure_frames_{new PureFrame[kStackSize + 1]};
  std::unique_ptr<Pending[]> pending_{new Pending[kMaxPending]};
  int pending_depth_ = 0;
  bool WalkStatement();
  XStmt* DecodeStmt(int core, int pos);
  bool DecodeStmtAt(int core, int pos, XStmt& st);
  XStmt* StmtAt(int core, int pos);
  XStmt* Link(int core, XStmt* st, bool target);
  void AssignDecoded(int core, const XStmt& st);
  int Load(int kind, int a) const;
  int Eval(int core, int id);
  // Statements live in deques: running loops hold pointers to them while more are decoded.
  std::vector<XStmt*> sindex_[kCores];  // code offset (0..length) -> statement; null: not yet
  std::deque<XStmt> xstmts_[kCores];
  uint32_t cache_gen_ = 0;  // counts the drops of the decoded statements
  int DecodeExpr(int core, int pos, int depth);
  bool DecodeOperand(int core, int& p, int depth, XNode& node);
  bool DecodeList(int core, int& p, int depth, int count, XNode& node);
  bool DecodeCall(int core, int& p, int depth, XNode& node);
  bool MakeFlatCall(int core, XNode& n);
  void CallStatement(int core, const XNode& node);
  int EvalExpr(int core, int id);
  int EvalNode(int core, const XNode& node);
  void ClearExprCache();
  std::vector<int32_t> xindex_[kCores];  // code offset -> expression id + 1; -1: walk the bytes
  std::vector<XNode> xnodes_[kCores];
  std::vector<XExpr> xexprs_[kCores];
  std::vector<int32_t> xlists_[kCores];
  std::deque<XCall> xcalls_[kCores];  // a deque: nodes point into it
  int active_ = 0;  // statement loops and decoded evaluations running (storage is emptied at 0)

  const uint8_t* cb_ = nullptr;  // bytes of current_code
  int clen_ = 0;                 // its length
  int pc_ = 0;
  long long steps_left_ = -1;
  char* stack_floor_ = nullptr;  // lowest native stack address scripts may reach
  int string_dirty_ = 0;
};

// The source file and line of the statement at a code offset of a core, from the compiler's
// record of the compilation that produced the code; false when it has none.
bool SourceLocation(int core, int offset, std::string& file, int& line);

// The running interpreter, or null before start-up creates it.
extern HCCore* hc;

}  // namespace h3
