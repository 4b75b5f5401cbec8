// The statement loop, int and string expressions, assignments, switches and calls, read
// straight from the code block; every fault in the code becomes an execution error.
#include "runtime/HCCore.h"

#include "core/scripthost.h"

#include <pthread.h>

#include <cstdarg>
#include <cstring>
#include <new>

#include "bytecode/opcodes.h"
#include "bytecode/plugins.h"
#include "core/log.h"
#include "core/text.h"
#include "runtime/builtins.h"
#include "runtime/decoded.h"
#include "runtime/fold.h"

namespace h3 {

HCCore* hc = nullptr;

int inhc = 0;

// Native stack kept free below the deepest script frame, for the error path itself.
static constexpr size_t kStackReserve = 512 * 1024;

static char* NativeStackFloor() {
  pthread_attr_t attr;
  void* addr = nullptr;
  size_t size = 0;
  if (pthread_getattr_np(pthread_self(), &attr) != 0) return nullptr;
  pthread_attr_getstack(&attr, &addr, &size);
  pthread_attr_destroy(&attr);
  if (!addr || size <= 2 * kStackReserve) return nullptr;
  return static_cast<char*>(addr) + kStackReserve;
}

static void ScriptErrorHook(const char* message) {
  if (hc) hc->hcerr("%s", message);
}

// The seam the map engine and the input layer call scripts through.
static bool HostCall(const char* name) { return hc && hc->ExecuteFunctionString(name); }
static int HostDepth() { return inhc; }
static void HostLoadMapCode(VFILE* f) {
  if (hc) hc->LoadMapHC(f);
}

HCCore::HCCore(Empty) {
  current_code = &code[0];
  current_core = 0;
  stack_floor_ = NativeStackFloor();
  RefreshCode();
  int_storage.assign(1, 0);
  string_storage.assign(1, string());
  int_storage_size = string_storage_size = 1;
  script_error_hook = ScriptErrorHook;
  script_host.call = HostCall;
  script_host.depth = HostDepth;
  script_host.loadMapCode = HostLoadMapCode;
}

HCCore::HCCore() : HCCore(Empty{}) {
  InitHCLibrary();
  LoadSystemXHC();
}

HCCore::~HCCore() {
  if (script_error_hook == ScriptErrorHook && hc == this) {
    script_error_hook = nullptr;
    script_host = ScriptHost();
  }
  if (listing_file) fclose(listing_file);
}

void HCCore::RefreshCode() {
  cb_ = current_code->data();
  clen_ = current_code->length();
  if (pc_ > clen_) pc_ = clen_;
}

void HCCore::SetPC(int offset) {
  pc_ = offset < 0 ? 0 : offset > clen_ ? clen_ : offset;
  SyncCursor();
}

void HCCore::GrabString(std::string& out) {
  // Bounded by the block: a literal without its NUL ends at the end of the code.
  const uint8_t* start = cb_ + pc_;
  const void* nul = memchr(start, 0, clen_ - pc_);
  int n = nul ? (int)(static_cast<const uint8_t*>(nul) - start) : clen_ - pc_;
  out.append(reinterpret_cast<const char*>(start), n);
  pc_ += nul ? n + 1 : n;
}

void HCCore::Jump(int target) {
  // A jump to the end of the block is allowed: the next read there is the invalid opcode 0.
  if (target < 0 || target > clen_) hcerr("HCCore::ExecuteBlock() - jump outside the code block (%d/%d)", target, clen_);
  pc_ = target;
}

void HCCore::NestedTooDeeply() { hcerr("HCCore: script code nested too deeply"); }

// ---------------------------------------------------------------------------------------
// Stacks. Their faults go straight to err: there is no sensible location for them.

int HCCore::PopInt() {
  if (int_sp < 1 || int_sp > kStackSize) err("HCCore::PopInt() Stack underflow");
  return int_stack[--int_sp];
}

void HCCore::PushString(const string& value) {
  if (string_sp < 0 || string_sp > kStackSize - 1) err("HCCore::PushString() Stack overflow!");
  MarkStringSlot(string_sp);
  string_stack[string_sp++] = value;
}

string HCCore::PopString() {
  if (string_sp < 1 || string_sp > kStackSize) err("HCCore::PopString() Stack underflow!");
  return string_stack[--string_sp];
}

// ---------------------------------------------------------------------------------------
// Errors and locations.

void HCCore::hcerr(const char* format, ...) {
  char message[1024];
  va_list ap;
  va_start(ap, format);
  vsnprintf(message, sizeof message, format, ap);
  va_end(ap);
  std::string text = message;
  text += ": \n\n";
  LookupOffset(pc_, text);
  err_text(text.c_str());
}

void HCCore::LookupOffset(int offset, std::string& text) const {
  for (const function_t& f : functions[current_core]) {
    if (f.codeend > offset) {
      std::string file;
      int line = 0;
      // The cursor stands past the bytes the failing statement has read, which is the
      // start of the next statement once all its operands are in: the byte before it
      // belongs to the failing code, so its line is the one reported.
      SourceLocation(current_core, offset > f.codeofs ? offset - 1 : offset, file, line);
      text += va("\t%s - %s(%d)\n", f.name, file.c_str(), line);
      return;
    }
  }
  text += va("\tUNKNOWN: %d\n", offset);
}

// ---------------------------------------------------------------------------------------
// Variables.

const int_t& HCCore::IntVar(int number) {
  if (number < 0 || number >= (int)global_ints.size())
    hcerr("HC Execution error: bad global int variable number %d", number);
  return global_ints[number];
}

const string_t& HCCore::StringVar(int number) {
  if (number < 0 || number >= (int)global_strings.size())
    hcerr("HC Execution error: bad global string variable number %d", number);
  return global_strings[number];
}

// Element offset of an array access, index expressions read in order. Arithmetic wraps as
// the 32-bit machine does. Only int array reads check, and they look at each term, not at
// the running sum; string arrays and writes are checked against the storage alone.
int HCCore::ArrayOffset(const var_t& var, bool check_terms) {
  uint32_t sum = 0;
  for (int i = 0; i < var.dimcount; i++) {
    const uint32_t mult = IndexStride(var, i);
    int term = (int)((uint32_t)ResolveOperand() * mult);
    sum += (uint32_t)term;
    if (check_terms && term >= var.size) hcerr("Bad offset on reading array %s (%d/%d)", var.name, (int)sum, var.size);
  }
  return (int)sum;
}

static inline int Wrap(int64_t v) { return (int)(uint32_t)v; }

int HCCore::ReadInt(int category, int index, int arg) {
  switch (category) {
    case catHVAR0: return ReadHVar(index, false, 0);
    case catHVAR1: return ReadHVar(index, true, arg);
    case catGLOBAL:
      if (index < 0 || index >= int_storage_size) hcerr("ReadInt: bad offset to globalint (var)");
      return int_storage[index];
    case catARRAY:
      if (index < 0 || index >= int_storage_size) hcerr("ReadInt: bad offset to globalint (arr)");
      return int_storage[index];
    case catLOCAL:
      if ((unsigned)index > kMaxLocalInt) hcerr("HCCore::ReadInt() - bad offset to local ints: %d", index);
      return int_stack[int_base + index];
    default:
      hcerr("HC Execution error: Invalid ReadInt category %d", category);
  }
}

void HCCore::WriteInt(int category, int index, int arg, int value) {
  switch (category) {
    case catHVAR0: WriteHVar(index, false, 0, value); return;
    case catHVAR1: WriteHVar(index, true, arg, value); return;
    case catGLOBAL:
      if (index < 0 || index >= int_storage_size) hcerr("WriteInt: bad offset to variable globalint (%d)", index);
      int_storage[index] = value;
      return;
    case catARRAY:
      if (index < 0 || index >= int_storage_size) hcerr("WriteInt: bad offset to array globalint (%d)", index);
      int_storage[index] = value;
      return;
    case catLOCAL:
      if ((unsigned)index > kMaxLocalInt) hcerr("HCCore::WriteInt() bad offset to local ints: %d", index);
      int_stack[int_base + index] = value;
      return;
    default:
      hcerr("HC Execution error: Invalid WriteInt category %d", category);
  }
}

// ---------------------------------------------------------------------------------------
// Int expressions.

int HCCore::ResolveOperand() {
  const std::vector<int32_t>& index = xindex_[current_core];
  int id = (unsigned)pc_ < index.size() ? index[pc_] : 0;
  if (id < 0) return ResolveOperandSlow();
  id = id > 0 ? id - 1 : DecodeExpr(current_core, pc_, 0);
  if (id < 0) return ResolveOperandSlow();
  Counted active(active_);  // the decoded forms stay while they are evaluated
  return Eval(current_core, id);
}

int HCCore::ResolveOperandSlow() {
  CheckNesting();
  int acc = ProcessOperand();
  for (;;) {
    int c = GrabC();
    if (c == cmbEND) return acc;
    if (!IsCombiner(c)) hcerr("HCCore::ResolveOperand() - unknown Operand combiner (%d)", c);
    acc = Combine(c, acc, ProcessOperand());
  }
}

int HCCore::ProcessOperand() {
  int src = GrabC();
  switch (src) {
    case intIMMEDIATE: return GrabD();
    case intARRAY: {
      const int_t& var = IntVar(GrabD());
      int offset = ArrayOffset(var, true);
      return ReadInt(catARRAY, (int)((uint32_t)var.offset + (uint32_t)offset), 0);
    }
    case intLOCAL: {
      int index = GrabD();
      if ((unsigned)index > kMaxLocalInt) hcerr("ProcessOperand: bad offset to local ints %d", index);
      return int_stack[int_base + index];
    }
    case intGLOBAL: return ReadInt(catGLOBAL, IntVar(GrabD()).offset, 0);
    case intGROUP: return ResolveOperand();
    case intNOT: CheckNesting(); return ProcessOperand() == 0;
    case intBITNOT: CheckNesting(); return ~ProcessOperand();
    case intNEGATE: CheckNesting(); return (int)(0u - (uint32_t)ProcessOperand());
    case intHVAR0: return ReadHVar(GrabD(), false, 0);
    case intHVAR1: {
      int index = GrabD();
      int arg = ResolveOperand();
      return ReadHVar(index, true, arg);
    }
    case intLIBFUNC:
      GrabC();
      HandleLibFunc();
      return int_return;
    case intUSERFUNC:
      GrabC();
      HandleUserFuncCall();
      return int_return;
    case intPLUGINFUNC:
      GrabC();
      HandlePluginFunc();
      return int_return;
    case intPLUGINVAR: {
      int id = GrabD();
      PluginReadVariable(*this, id);
      return int_return;
    }
    default:
      hcerr("HCCore::ProcessOperand() - Invalid intsource %d.", src);
  }
}

// ---------------------------------------------------------------------------------------
// String expressions.

string HCCore::ResolveString() {
  string s;
  ResolveStringInto(s.std());
  return s;
}

// A string's length is an int, so a concatenation whose text would not fit is an error, and
// so is running out of memory while building one (a script that doubles a text in a loop).
void HCCore::ResolveStringInto(std::string& out) {
  CheckNesting();
  out.clear();
  try {
    ProcessString(out);
    for (;;) {
      int c = GrabC();
      if (c == sopEND) return;
      if (c != sopCONCAT) hcerr("HCCore::ResolveString() - Unknown string operator %d", c);
      ProcessString(out);
      if (__builtin_expect(out.size() > kMaxStringLength, 0))
        hcerr("HCCore::ResolveString() - string too long (more than %d characters)", kMaxStringLength);
    }
  } catch (const std::bad_alloc&) {
    hcerr("HCCore::ResolveString() - not enough memory for the string");
  }
}

// The rest of a string expression whose first operand is target, from pc_ = from (just past
// that operand), appended to target itself: what the fold gives, since none of the operands
// can read or change target (DecodeAppend made sure). A failure leaves target as it was.
void HCCore::AppendInPlace(std::string& target, int from) {
  const size_t old_size = target.size();
  pc_ = from;
  try {
    for (;;) {
      int c = GrabC();
      if (c == sopEND) return;
      if (c != sopCONCAT) hcerr("HCCore::ResolveString() - Unknown string operator %d", c);
      ProcessString(target);
      if (__builtin_expect(target.size() > kMaxStringLength, 0)) {
        target.resize(old_size);
        hcerr("HCCore::ResolveString() - string too long (more than %d characters)", kMaxStringLength);
      }
    }
  } catch (const std::bad_alloc&) {
    target.resize(old_size);
    hcerr("HCCore::ResolveString() - not enough memory for the string");
  } catch (...) {
    target.resize(old_size);
    throw;
  }
}

// Appends the value of the next string operand to out.
void HCCore::ProcessString(std::string& out) {
  int src = GrabC();
  switch (src) {
    case strLITERAL: GrabString(out); return;
    case strGLOBAL: {
      int offset = StringVar(GrabD()).offset;
      if (offset < 0 || offset >= string_storage_size) hcerr("HCCore::ProcessString() - bad offset to hcstring[]");
      out += string_storage[offset].std();
      return;
    }
    case strARRAY: {
      const string_t& var = StringVar(GrabD());
      int offset = (int)((uint32_t)var.offset + (uint32_t)ArrayOffset(var, false));
      if (offset < 0 || offset >= string_storage_size) hcerr("HCCore::ProcessString() - bad offset to hcstring[]");
      out += string_storage[offset].std();
      return;
    }
    case strLOCAL: {
      int index = GrabD();
      if ((unsigned)index > kMaxLocalString) hcerr("HCCore::ProcessString() - bad offset to local strings");
      out += string_stack[string_base + index].std();
      return;
    }
    case strLIBFUNC:
      GrabC();
      HandleLibFunc();
      out += string_return.std();
      return;
    case strUSERFUNC:
      GrabC();
      HandleUserFuncCall();
      out += string_return.std();
      return;
    case strPLUGINFUNC:
      GrabC();
      HandlePluginFunc();
      out += string_return.std();
      return;
    case strPLUGINVAR: {
      int id = GrabD();
      PluginReadVariable(*this, id);
      out += string_return.std();
      return;
    }
    case strHSTR0: ReadHStr(GrabD(), false, 0, out); return;
    case strHSTR1: {
      int index = GrabD();
      int arg = ResolveOperand();
      ReadHStr(index, true, arg, out);
      return;
    }
    case strINT: out += va("%d", ResolveOperand()); return;
    case strLEFT:
    case strRIGHT: {
      string s = ResolveString();
      int n = ResolveOperand();
      out += (src == strLEFT ? s.left(n) : s.right(n)).std();
      return;
    }
    case strMID: {
      string s = ResolveString();
      int start = ResolveOperand();
      int count = ResolveOperand();
      out += s.mid(start, count).std();
      return;
    }
    default:
      hcerr("HCCore::ProcessString() - Unknown HC string operand %d", src);
  }
}

// ---------------------------------------------------------------------------------------
// Statements.

// A string assignment whose value starts with its own target (DecodeAppend) appends the
// rest of the value to the target, from the offset append_from past that first operand.
void HCCore::HandleAssign(int append_from) {
  int category = GrabC();
  switch (category) {
    case catSTRGLOBAL: {
      int offset = StringVar(GrabD()).offset;
      if (GrabC() != asgSET) hcerr("HC execution error: Corrupt string assignment");
      if (offset < 0 || offset >= string_storage_size) hcerr("HCCore::HandleAssign() - bad offset to hc_strings (var)");
      if (append_from >= 0) return AppendInPlace(string_storage[offset].std(), append_from);
      string value = ResolveString();
      string_storage[offset] = std::move(value);
      return;
    }
    case catSTRARRAY: {
      const string_t& var = StringVar(GrabD());
      int offset = (int)((uint32_t)var.offset + (uint32_t)ArrayOffset(var, false));
      if (GrabC() != asgSET) hcerr("HC execution error: Corrupt string assignment");
      if (offset < 0 || offset >= string_storage_size) hcerr("HandleAssign: bad offset to hc_strings (arr)");
      if (append_from >= 0) return AppendInPlace(string_storage[offset].std(), append_from);
      string value = ResolveString();
      string_storage[offset] = std::move(value);
      return;
    }
    case catSTRLOCAL: {
      int index = GrabD();
      if (GrabC() != asgSET) hcerr("HCCore::HandleAssign() - Corrupt string assignment");
      if ((unsigned)index > kMaxLocalString) hcerr("HandleAssign: bad offset to local strings");
      if (append_from >= 0) {
        MarkStringSlot(string_base + index);
        return AppendInPlace(string_stack[string_base + index].std(), append_from);
      }
      string value = ResolveString();
      MarkStringSlot(string_base + index);
      string_stack[string_base + index] = std::move(value);
      return;
    }
    case catHSTR0:
    case catHSTR1: {
      int index = GrabD();
      int arg = category == catHSTR1 ? ResolveOperand() : 0;
      if (GrabC() != asgSET) hcerr("HC execution error: Corrupt string assignment");
      CheckHStrWrite(index, category == catHSTR1, arg);
      WriteHStr(index, category == catHSTR1, arg, ResolveString());
      return;
    }
    case catPLUGINSTR: {
      int id = GrabD();
      PluginWriteVariable(*this, id, true);
      return;
    }
    case catHVAR0:
    case catHVAR1:
    case catGLOBAL:
    case catARRAY:
    case catLOCAL: {
      int index = GrabD();
      int arg = 0;
      if (category == catHVAR1) arg = ResolveOperand();
      if (category == catGLOBAL) index = IntVar(index).offset;
      if (category == catARRAY) {
        const int_t& var = IntVar(index);
        index = (int)((uint32_t)var.offset + (uint32_t)ArrayOffset(var, false));
      }
      int op = GrabC();
      int value = 0;
      if (op != asgSET) value = ReadInt(category, index, arg);
      switch (op) {
        case asgSET: value = ResolveOperand(); break;
        case asgINC: value = Wrap((int64_t)value + 1); break;
        case asgDEC: value = Wrap((int64_t)value - 1); break;
        case asgADD: value = Wrap((int64_t)value + ResolveOperand()); break;
        case asgSUB: value = Wrap((int64_t)value - ResolveOperand()); break;
        default: hcerr("HC Execution error: Invalid assignment operator %d.", op);
      }
      WriteInt(category, index, arg, value);
      return;
    }
    case catPLUGININT: {
      int id = GrabD();
      PluginWriteVariable(*this, id, false);
      return;
    }
    default:
      hcerr("HC Execution error: Unknown assignment category.");
  }
}

// Returns true when a body was left by a return statement, which ends the enclosing block.
bool HCCore::HandleSwitch() {
  int value = ResolveOperand();
  bool matched = false;
  for (;;) {
    int entry = GrabC();
    int next;
    switch (entry) {
      case opCASE: {
        int case_value = ResolveOperand();
        next = GrabD();
        if (case_value != value) {
          Jump(next);
          continue;
        }
        break;
      }
      case opDEFAULT:
        next = GrabD();
        if (matched) {
          Jump(next);
          continue;
        }
        break;
      case opRETURN:
        return false;
      default:
        hcerr("HCCore::HandleSwitch() - internal error, bad switch opcode (%d)", entry);
    }
    matched = true;
    ExecuteBlock();
    if (pc_ != next) return true;
  }
}

void HCCore::HandleLibFunc() {
  int n = GrabC();
  if (n >= kNumBuiltins) hcerr("HC Execution error: Invalid STDLIB index. (%d)", n);
  SyncCursor();
  libfunc_handlers[n]();
  // A builtin may have loaded code (a map) into a core: the block may have moved.
  RefreshCode();
}

void HCCore::HandleUserFuncCall() {
  int core = GrabC();
  int index = GrabD();
  if (core >= kCores) hcerr("ExecuteUserFunc: bad core number %d", core);
  CallUserFunc(core, index, false);
}

void HCCore::HandlePluginFunc() {
  int id = GrabD();
  PluginCallFunction(*this, id);
  RefreshCode();
}

// A decoded assignment to an int array element.
void HCCore::AssignDecoded(int core, const XStmt& decoded) {
  const int number = decoded.a, op = decoded.op, expr = decoded.expr, next = decoded.next,
            oppos = decoded.oppos, list = decoded.list, count = decoded.count;
  // Index expressions summed without the reader's per-term check.
  uint32_t sum;
  if (count == 1) {
    sum = (uint32_t)Eval(core, xlists_[core][list]);
  } else {
    sum = 0;
    for (int i = 0; i < count; i++) {
      const uint32_t mult = IndexStride(global_ints[number], i);
      sum += (uint32_t)Eval(core, xlists_[core][list + i]) * mult;
    }
  }
  const int index = (int)((uint32_t)global_ints[number].offset + sum);
  int value = 0;
  if (op != asgSET) {
    pc_ = oppos;
    value = ReadInt(catARRAY, index, 0);
  }
  switch (op) {
    case asgSET: value = Eval(core, expr); break;
    case asgINC: value = Wrap((int64_t)value + 1); break;
    case asgDEC: value = Wrap((int64_t)value - 1); break;
    case asgADD: value = Wrap((int64_t)value + Eval(core, expr)); break;
    default: value = Wrap((int64_t)value - Eval(core, expr)); break;
  }
  pc_ = next;
  WriteInt(catARRAY, index, 0, value);
}

// One statement of the byte walk, at pc_; returns true when it ends the block.
bool HCCore::WalkStatement() {
  int at = pc_;
  int op = GrabC();
  switch (op) {
    case opRETURN:
      return true;
    case opASSIGN:
      HandleAssign();
      return false;
    case opIF: {
      int value = ResolveOperand();
      int target = GrabD();
      if (!value) Jump(target);
      return false;
    }
    case opGOTO:
      Jump(GrabD());
      return false;
    case opSWITCH:
      return HandleSwitch();
    case opLIBFUNC:
      HandleLibFunc();
      return false;
    case opUSERFUNC:
      HandleUserFuncCall();
      return false;
    case opRETVALUE:
      int_return = ResolveOperand();
      return false;
    case opRETSTRING: {
      // Into a temporary: the expression may itself read the register.
      std::string value;
      ResolveStringInto(value);
      string_return.std().swap(value);
      return false;
    }
    case opPLUGINFUNC:
      HandlePluginFunc();
      return false;
    default:
      hcerr("HCCore::ExecuteBlock() - Invalid opcode! (%d: %d)", at, op);
  }
}

// The statement loop over decoded statements, threaded: every handler dispatches the next
// statement itself. die can only become set inside a call, so it is looked at on entry and
// after the statements that may call; with a step limit (kLimited) before every statement.
// A call may also drop the decoded statements (code loaded): the handlers of those
// statements keep what they need in locals and look the next statement up again.
//
// Without a step limit, the script calls of flat expressions in the same core are made by the
// loop itself (L_FLAT): the caller's state waits in pending_, the callee's statements run
// here, and its end (L_EXIT) pops the frame and resumes the expression, so recursion takes no
// native stack. Every other call runs a loop of its own, which ends at its own entry depth.
template <bool kLimited>
void HCCore::RunBlock(XStmt* st) {
  // A block runs in one core: calls switch cores and switch back.
  const int core = current_core;
  static void* const kLabels[kStmtKinds] = {
      &&L_RETURN,   &&L_GOTO,      &&L_IF,        &&L_RETVALUE,  &&L_LOCALSET,  &&L_LOCALINC,
      &&L_LOCALDEC, &&L_LOCALADD,  &&L_LOCALSUB,  &&L_GLOBALSET, &&L_GLOBALINC, &&L_GLOBALDEC,
      &&L_GLOBALADD, &&L_GLOBALSUB, &&L_SETARRAY, &&L_SETARRAY1, &&L_WALK,     &&L_IFLOCALLESS, &&L_CALL,
      &&L_STRAPPEND, &&L_LEAFLOCAL, &&L_LEAFGLOBAL, &&L_LEAFCALL, &&L_LOCALINCLESS};
  uint32_t gen = cache_gen_;
  int next = 0, v;
  // The flat expression being evaluated: its next node, the value so far, the target's value.
  int fk = 0, facc = 0, fcur = 0;
  const int base = pending_depth_;
  // An error unwinding the loop (tests throw) leaves no waiting calls behind.
  struct Unwind {
    HCCore& h;
    int depth;
    const CallFrame* top;
    ~Unwind() {
      h.pending_depth_ = depth;
      h.call_top = top;
    }
  } unwind{*this, base, call_top};

#define H3_DISPATCH()                                                                                  \
  do {                                                                                                 \
    if (kLimited) {                                                                                    \
      if (die) goto L_EXIT;                                                                            \
      if (steps_left_ > 0 && --steps_left_ == 0) hcerr("HCCore::ExecuteBlock() - step limit reached"); \
    }                                                                                                  \
    goto* kLabels[st->kind];                                                                           \
  } while (0)
  // On to the statement at st's offset `to` (next or target), through the link remembered in
  // to_st/to_pc. With a step limit every statement is looked up, so that each one is counted.
#define H3_GO(to, to_st, to_pc, is_target) \
  do {                                     \
    if (kLimited) {                        \
      pc_ = st->to;                        \
      st = StmtAt(core, pc_);              \
    } else if (st->to_st) {                \
      pc_ = st->to_pc;                     \
      st = st->to_st;                      \
    } else {                               \
      st = Link(core, st, is_target);      \
    }                                      \
  } while (0)
#define H3_ADVANCE() H3_GO(next, next_st, next_pc, false)
#define H3_JUMP() H3_GO(target, target_st, target_pc, true)
  // The value of a statement that may call; next holds its next offset.
#define H3_VALUE() (next = st->next, st->flat ? EvalFlat(core, st->expr) : EvalExpr(core, st->expr))
  // After a statement that may have called: on to the statement at offset, checking die.
#define H3_AFTER_CALL(advance, offset)  \
  do {                                  \
    if (gen != cache_gen_) {            \
      gen = cache_gen_;                 \
      pc_ = (offset);                   \
      st = StmtAt(core, pc_);           \
    } else {                            \
      advance;                          \
    }                                   \
    if (die) goto L_EXIT;               \
    H3_DISPATCH();                      \
  } while (0)
#define H3_SIMPLE() (st->x.fn(*this, st->x))
  // A flat expression the loop evaluates itself, with its calls.
#define H3_FLAT()                  \
  do {                             \
    if (!kLimited && st->flat) {   \
      fk = 0;                      \
      goto L_FLAT;                 \
    }                              \
  } while (0)

  if (die) return;
  if (!st) st = StmtAt(core, pc_);
  H3_DISPATCH();

L_RETURN:
  pc_ = st->next;
  goto L_EXIT;
L_GOTO:
  H3_JUMP();
  H3_DISPATCH();
L_IF:
  if (!st->calls) {
    if (H3_SIMPLE()) H3_ADVANCE();
    else H3_JUMP();
    H3_DISPATCH();
  } else {
    H3_FLAT();
    const int target = st->target;
    v = H3_VALUE();
    if (v) H3_AFTER_CALL(H3_ADVANCE(), next);
    H3_AFTER_CALL(H3_JUMP(), target);
  }
L_IFLOCALLESS:
  if (int_stack[int_base + st->x.a0] < st->x.a1) H3_ADVANCE();
  else H3_JUMP();
  H3_DISPATCH();
L_RETVALUE:
  if (!st->calls) {
    int_return = H3_SIMPLE();
    if (!kLimited && st->op) {
      pc_ = st->next + 1;
      goto L_EXIT;
    }
    H3_ADVANCE();
    H3_DISPATCH();
  }
  H3_FLAT();
  int_return = H3_VALUE();
  if (!kLimited && st->op && gen == cache_gen_ && !die) {
    pc_ = next + 1;
    goto L_EXIT;
  }
  H3_AFTER_CALL(H3_ADVANCE(), next);

  // Locals: the slot is in the stack array, which never moves. The current value is read
  // before the operand is evaluated, as the byte walk does.
#define H3_LOCAL() int_stack[int_base + st->a]
L_LOCALSET:
  if (!st->calls) {
    H3_LOCAL() = H3_SIMPLE();
    H3_ADVANCE();
    H3_DISPATCH();
  } else {
    H3_FLAT();
    int* slot = &H3_LOCAL();
    *slot = H3_VALUE();
    H3_AFTER_CALL(H3_ADVANCE(), next);
  }
L_LOCALINC:
  H3_LOCAL() = Wrap((int64_t)H3_LOCAL() + 1);
  H3_ADVANCE();
  H3_DISPATCH();
L_LOCALINCLESS:
  H3_LOCAL() = Wrap((int64_t)H3_LOCAL() + 1);
  H3_ADVANCE();
  if (!kLimited) {
    // st is the test now (the link Link made this statement for).
    if (int_stack[int_base + st->x.a0] < st->x.a1) H3_ADVANCE();
    else H3_JUMP();
  }
  H3_DISPATCH();
L_LOCALDEC:
  H3_LOCAL() = Wrap((int64_t)H3_LOCAL() - 1);
  H3_ADVANCE();
  H3_DISPATCH();
L_LOCALADD:
  if (!st->calls) {
    int* slot = &H3_LOCAL();
    *slot = Wrap((int64_t)*slot + H3_SIMPLE());
    H3_ADVANCE();
    H3_DISPATCH();
  } else {
    fcur = H3_LOCAL();
    H3_FLAT();
    int* slot = &H3_LOCAL();
    const int cur = *slot;
    *slot = Wrap((int64_t)cur + H3_VALUE());
    H3_AFTER_CALL(H3_ADVANCE(), next);
  }
L_LOCALSUB:
  if (!st->calls) {
    int* slot = &H3_LOCAL();
    *slot = Wrap((int64_t)*slot - H3_SIMPLE());
    H3_ADVANCE();
    H3_DISPATCH();
  } else {
    fcur = H3_LOCAL();
    H3_FLAT();
    int* slot = &H3_LOCAL();
    const int cur = *slot;
    *slot = Wrap((int64_t)cur - H3_VALUE());
    H3_AFTER_CALL(H3_ADVANCE(), next);
  }

  // Globals: a call may load system code and replace the storage, so after one the value
  // goes through the checked write, as the byte walk's.
#define H3_GLOBAL() int_storage[st->a]
#define H3_STORE_GLOBAL(a, value)                                   \
  do {                                                             \
    const int value_ = (value);                                    \
    if (gen != cache_gen_) WriteInt(catGLOBAL, a, 0, value_);      \
    else int_storage[a] = value_;                                  \
  } while (0)
L_GLOBALSET:
  if (!st->calls) {
    H3_GLOBAL() = H3_SIMPLE();
    H3_ADVANCE();
    H3_DISPATCH();
  } else {
    H3_FLAT();
    const int a = st->a;
    v = H3_VALUE();
    H3_STORE_GLOBAL(a, v);
    H3_AFTER_CALL(H3_ADVANCE(), next);
  }
L_GLOBALINC:
  H3_GLOBAL() = Wrap((int64_t)H3_GLOBAL() + 1);
  H3_ADVANCE();
  H3_DISPATCH();
L_GLOBALDEC:
  H3_GLOBAL() = Wrap((int64_t)H3_GLOBAL() - 1);
  H3_ADVANCE();
  H3_DISPATCH();
L_GLOBALADD:
  if (!st->calls) {
    H3_GLOBAL() = Wrap((int64_t)H3_GLOBAL() + H3_SIMPLE());
    H3_ADVANCE();
    H3_DISPATCH();
  } else {
    fcur = H3_GLOBAL();
    H3_FLAT();
    const int a = st->a, cur = H3_GLOBAL();
    v = H3_VALUE();
    H3_STORE_GLOBAL(a, Wrap((int64_t)cur + v));
    H3_AFTER_CALL(H3_ADVANCE(), next);
  }
L_GLOBALSUB:
  if (!st->calls) {
    H3_GLOBAL() = Wrap((int64_t)H3_GLOBAL() - H3_SIMPLE());
    H3_ADVANCE();
    H3_DISPATCH();
  } else {
    fcur = H3_GLOBAL();
    H3_FLAT();
    const int a = st->a, cur = H3_GLOBAL();
    v = H3_VALUE();
    H3_STORE_GLOBAL(a, Wrap((int64_t)cur - v));
    H3_AFTER_CALL(H3_ADVANCE(), next);
  }

L_SETARRAY:
  next = st->next;
  AssignDecoded(core, *st);
  H3_AFTER_CALL(H3_ADVANCE(), next);
L_SETARRAY1: {
  // What AssignDecoded does, for plain operands: neither can fail or call.
  const XExpr& index = xexprs_[core][xlists_[core][st->list]];
  const int offset = (int)((uint32_t)st->target + (uint32_t)index.fn(*this, index));
  v = H3_SIMPLE();
  pc_ = st->next;
  if (offset < 0 || offset >= int_storage_size) hcerr("WriteInt: bad offset to array globalint (%d)", offset);
  int_storage[offset] = v;
  H3_ADVANCE();
  H3_DISPATCH();
}
L_CALL:
  next = st->next;
  if (!kLimited) {
    fk = -1;
    goto L_FLAT_CALL;
  }
  CallStatement(core, st->call);
  H3_AFTER_CALL(H3_ADVANCE(), next);
L_STRAPPEND:
  pc_ = st->oppos;
  HandleAssign(st->target);
  H3_ADVANCE();
  H3_DISPATCH();
  // A leaf's value, evaluated in its frame, where nothing else needs doing: the call was
  // decoded in this generation, its frame has room, and there is no step limit.
#define H3_LEAF(store)                                                                             \
  do {                                                                                             \
    const XNode& n = st->call;                                                                     \
    const XCall& c = *n.call;                                                                      \
    const int frame_int = int_sp, frame_string = string_sp;                                        \
    if (kLimited || n.gen != cache_gen_ || (unsigned)frame_int > (unsigned)c.limit ||              \
        (unsigned)frame_string > (unsigned)c.limit)                                                \
      goto L_LEAF_SLOW;                                                                            \
    int* frame = int_stack + frame_int;                                                            \
    for (int i = 0; i < c.count; i++) frame[i] = c.args[i].fn(*this, c.args[i]);                  \
    for (int i = c.count; i < c.numlocals; i++) frame[i] = 0;                                      \
    if (string_dirty_ > frame_string)                                                              \
      for (int i = frame_string, top = std::min(string_dirty_, frame_string + c.numlocals); i < top; \
           i++)                                                                                    \
        string_stack[i].std().clear();                                                             \
    const int saved_int_base = int_base;                                                           \
    int_base = frame_int;                                                                          \
    if (!die) int_return = c.first->x.fn(*this, c.first->x);                                       \
    int_base = saved_int_base;                                                                     \
    store;                                                                                         \
    H3_ADVANCE();                                                                                  \
    H3_DISPATCH();                                                                                 \
  } while (0)
L_LEAFLOCAL:
  next = st->next;
  H3_LEAF(int_stack[int_base + st->a] = int_return);
L_LEAFGLOBAL:
  next = st->next;
  H3_LEAF(int_storage[st->a] = int_return);
L_LEAFCALL:
  next = st->next;
  H3_LEAF((void)0);
L_LEAF_SLOW: {
  // As the statement it was: CallFlat makes the call.
  const int kind = st->kind, a = st->a;
  v = CallFlat(core, st->call);
  if (kind == sLEAFLOCAL) int_stack[int_base + a] = v;
  else if (kind == sLEAFGLOBAL) H3_STORE_GLOBAL(a, v);
  H3_AFTER_CALL(H3_ADVANCE(), next);
}
#undef H3_LEAF
L_WALK:
  if (WalkStatement()) goto L_EXIT;
  gen = cache_gen_;
  st = StmtAt(core, pc_);
  if (die) goto L_EXIT;
  H3_DISPATCH();

  // The flat expression of st, from its node fk with the value facc so far (fk 0: from the
  // start). A call node either waits here for its callee or is made by CallFlat.
L_FLAT:
  facc = 0;
L_FLAT_NODES: {
  const XExpr& e = xexprs_[core][st->expr];
  const int first = e.first, count = e.count;
  for (; fk < count; fk++) {
    const XNode* n = &xnodes_[core][first + fk];
    if (n->kind == xUCALL) goto L_FLAT_CALL;
    const int x = Load(n->kind, n->a);
    facc = fk == 0 ? x : Combine(n->cmb, facc, x);
  }
  pc_ = e.end;
  next = st->next;
  v = facc;
}
  // The statement's end, with the value v.
  switch (st->kind) {
    case sIF:
      if (v) H3_AFTER_CALL(H3_ADVANCE(), next);
      H3_AFTER_CALL(H3_JUMP(), st->target);
    case sRETVALUE:
      int_return = v;
      if (st->op && gen == cache_gen_ && !die) {
        pc_ = next + 1;
        goto L_EXIT;
      }
      break;
    // (Quicken may have made a leaf statement of it while its value was evaluated.)
    case sLOCALSET:
    case sLEAFLOCAL: H3_LOCAL() = v; break;
    case sLOCALADD: H3_LOCAL() = Wrap((int64_t)fcur + v); break;
    case sLOCALSUB: H3_LOCAL() = Wrap((int64_t)fcur - v); break;
    case sGLOBALSET:
    case sLEAFGLOBAL: H3_STORE_GLOBAL(st->a, v); break;
    case sGLOBALADD: H3_STORE_GLOBAL(st->a, Wrap((int64_t)fcur + v)); break;
    default: H3_STORE_GLOBAL(st->a, Wrap((int64_t)fcur - v)); break;
  }
  H3_AFTER_CALL(H3_ADVANCE(), next);

  // The call of node fk of st's expression, or of the call statement st (fk -1).
L_FLAT_CALL: {
  const XNode* n = fk < 0 ? &st->call : &xnodes_[core][xexprs_[core][st->expr].first + fk];
  XCall& c = *const_cast<XCall*>(n->call);
  if (!c.first) {
    Settle(c);  // decoding the callee may move the node table
    n = fk < 0 ? &st->call : &xnodes_[core][xexprs_[core][st->expr].first + fk];
  }
  const int numlocals = c.numlocals, frame_int = int_sp, frame_string = string_sp;
  if (!c.here || n->gen != cache_gen_ || std::max((unsigned)frame_int, (unsigned)frame_string) > (unsigned)c.limit) {
    if (c.leaf && fk <= 0 && n->gen == cache_gen_) Quicken(core, *st, *n);
    if (fk < 0) {
      CallStatement(core, *n);
      H3_AFTER_CALL(H3_ADVANCE(), next);
    }
    const int cmb = n->cmb;
    const int x = CallFlat(core, *n);
    facc = fk == 0 ? x : Combine(cmb, facc, x);
    fk++;
    goto L_FLAT_NODES;
  }
  // As CallFlat: each argument lands where its push would, before the next is evaluated.
  int* frame = int_stack + frame_int;
  const XExpr* arg = c.args;
  const int count = c.count;
  for (int i = 0; i < count; i++, arg++) frame[i] = arg->fn(*this, *arg);
  for (int i = count; i < numlocals; i++) frame[i] = 0;
  if (string_dirty_ > frame_string)
    for (int i = frame_string, top = std::min(string_dirty_, frame_string + numlocals); i < top; i++)
      string_stack[i].std().clear();
  if (c.pure) {
    // The callee runs to its end in RunPure; nothing there can be seen from outside, so it
    // needs no frame in call_top, and die and the decoded forms stay as they are.
    const int saved_int_base = int_base, saved_string_base = string_base;
    int_sp = frame_int + numlocals;
    string_sp = frame_string + numlocals;
    int_base = frame_int;
    string_base = frame_string;
    if (!die) RunPure(c.pure);
    PopLocals(frame_int, frame_string, numlocals);
    int_base = saved_int_base;
    string_base = saved_string_base;
    pc_ = n->end;
    if (fk < 0) H3_AFTER_CALL(H3_ADVANCE(), next);
    facc = fk == 0 ? int_return : Combine(n->cmb, facc, int_return);
    fk++;
    goto L_FLAT_NODES;
  }
  Pending& p = pending_[pending_depth_++];
  p.st = st;
  p.k = fk;
  p.acc = facc;
  p.cur = fcur;
  p.gen = gen;
  p.int_base = int_base;
  p.string_base = string_base;
  p.numlocals = numlocals;
  p.frame = {c.core, c.index, core, n->end, call_top};
  call_top = &p.frame;
  int_sp = frame_int + numlocals;
  string_sp = frame_string + numlocals;
  int_base = frame_int;
  string_base = frame_string;
  pc_ = c.start;
  st = c.first;
  gen = cache_gen_;
  if (die) goto L_EXIT;
  H3_DISPATCH();
}

  // The end of the block: of the loop, or of a callee waiting in pending_ above base, whose
  // frame is popped (as RunFrame pops it) before its caller's expression goes on.
L_EXIT:
  if (pending_depth_ == base) return;
  {
    const Pending& p = pending_[--pending_depth_];
    const int numlocals = p.numlocals;
    PopLocals(int_base, string_base, numlocals);
    call_top = p.frame.caller;
    if (p.gen != cache_gen_) RefreshCode();
    pc_ = p.frame.return_pc;
    int_base = p.int_base;
    string_base = p.string_base;
    st = p.st;
    fk = p.k;
    facc = p.acc;
    fcur = p.cur;
    gen = p.gen;
  }
  if (fk < 0) {
    next = st->next;
    H3_AFTER_CALL(H3_ADVANCE(), next);
  }
  {
    const XNode& n = xnodes_[core][xexprs_[core][st->expr].first + fk];
    facc = fk == 0 ? int_return : Combine(n.cmb, facc, int_return);
  }
  fk++;
  goto L_FLAT_NODES;

#undef H3_LOCAL
#undef H3_GLOBAL
#undef H3_STORE_GLOBAL
#undef H3_DISPATCH
#undef H3_GO
#undef H3_ADVANCE
#undef H3_JUMP
#undef H3_VALUE
#undef H3_AFTER_CALL
#undef H3_SIMPLE
#undef H3_FLAT
}

template void HCCore::RunBlock<false>(XStmt*);
template void HCCore::RunBlock<true>(XStmt*);

void HCCore::ExecuteBlock() {
  Counted active(active_);
  EnterBlock(nullptr);
}

// ---------------------------------------------------------------------------------------
// Calls.

bool HCCore::FollowRedirects(int& core, int& index) const {
  size_t hops = 0;
  for (auto it = redirects.find({core, index}); it != redirects.end(); it = redirects.find({core, index})) {
    core = it->second.first;
    index = it->second.second;
    if (++hops > redirects.size()) return false;
  }
  return true;
}

void HCCore::ExecuteUserFunc(int core, int index) { CallUserFunc(core, index, false); }

void HCCore::CallUserFunc(int core, int index, bool by_name) {
  if (core < 0 || core >= kCores) hcerr("ExecuteUserFunc: bad core number %d", core);
  if (!redirects.empty() && !FollowRedirects(core, index)) hcerr("ExecuteUserFunc: redirection loop");
  std::vector<function_t>& table = functions[core];
  if (index < 0 || index >= (int)table.size())
    hcerr("ExecuteUserFunc: HC sys script out of bounds (%d/%d)", index, (int)table.size());
  const int numargs = table[index].numargs;
  const int numlocals = table[index].numlocals;
  const int start = table[index].codeofs;
  if (by_name && numargs > 0)
    hcerr("ExecuteFunctionString: %s takes parameters and cannot be called by name", table[index].name);
  if (start < 0 || start > code[core].length())
    hcerr("ExecuteUserFunc: %s starts outside its code block (%d/%d)", table[index].name, start, code[core].length());

  const int saved_int_base = int_base, saved_string_base = string_base;
  const int frame_int = int_sp, frame_string = string_sp;
  if (numlocals > 0) {
    for (int i = 0; i < numargs; i++) {
      if (table[index].localtypes[i] == 3) {
        PushInt(0);
        // Into a temporary: calls inside the argument use the stack above string_sp.
        std::string value;
        ResolveStringInto(value);
        if (string_sp < 0 || string_sp > kStackSize - 1) err("HCCore::PushString() Stack overflow!");
        MarkStringSlot(string_sp);
        string_stack[string_sp++].std().swap(value);
      } else {
        PushInt(ResolveOperand());
        PushEmptyString();
      }
    }
    for (int i = numargs; i < numlocals; i++) {
      PushInt(0);
      PushEmptyString();
    }
  }
  Counted active(active_);
  RunFrame(core, index, numlocals, start, frame_int, frame_string, nullptr);
  int_base = saved_int_base;
  string_base = saved_string_base;
}

bool HCCore::ExecuteFunctionString(const char* name) {
  for (int core = 0; core < kCores; core++) {
    for (int i = 0; i < (int)functions[core].size(); i++) {
      if (strcasecmp(functions[core][i].name, name) != 0) continue;
      struct Nesting {
        Nesting() { inhc++; }
        ~Nesting() { inhc--; }
      } nesting;
      CallUserFunc(core, i, true);
      return true;
    }
  }
  return false;
}

bool HCCore::FunctionExists(const char* name) const {
  for (const auto& table : functions)
    for (const function_t& f : table)
      if (strcasecmp(f.name, name) == 0) return true;
  return false;
}

bool HCCore::ExecAutoexec() {
  ExecuteFunctionString("syshc_global_initializers");
  return ExecuteFunctionString("autoexec");
}

}  // namespace h3
