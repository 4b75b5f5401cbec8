// Int and string expressions by recursive descent, straight into the output code; the
// interpreter folds left to right, so the operator levels are made here with intGROUP.
#include <cstring>

#include "bytecode/opcodes.h"
#include "bytecode/plugins.h"
#include "bytecode/tables.h"
#include "compiler/HCCompiler.h"

namespace h3 {

namespace {

// Parentheses, unary operators, call arguments and statement bodies each take a level.
constexpr int kMaxNesting = 256;

// The combiner of a level-1 (arithmetic and bitwise) operator token, or 0.
int Level1(const char* t) {
  switch (t[0]) {
    case '+': return t[1] ? 0 : cmbADD;
    case '-': return t[1] ? 0 : cmbSUB;
    case '/': return t[1] ? 0 : cmbDIV;
    case '*': return t[1] ? 0 : cmbMULT;
    case '%': return t[1] ? 0 : cmbMOD;
    case '<': return t[1] == '<' && !t[2] ? cmbSHL : 0;
    case '>': return t[1] == '>' && !t[2] ? cmbSHR : 0;
    case '&': return t[1] ? 0 : cmbAND;
    case '|': return t[1] ? 0 : cmbOR;
    case '^': return t[1] ? 0 : cmbXOR;
    default: return 0;
  }
}

// Level 2, comparisons; = stands for == as well.
int Level2(const char* t) {
  bool eq = t[1] == '=' && !t[2];
  switch (t[0]) {
    case '=': return t[1] ? 0 : cmbEQUAL;
    case '!': return eq ? cmbNOTEQUAL : 0;
    case '>': return !t[1] ? cmbGREATER : eq ? cmbGREATEREQUAL : 0;
    case '<': return !t[1] ? cmbLESS : eq ? cmbLESSEQUAL : 0;
    default: return 0;
  }
}

// Level 3, logical, of equal rank.
int Level3(const char* t) {
  if (t[0] == '&' && t[1] == '&' && !t[2]) return cmbLOGAND;
  if (t[0] == '|' && t[1] == '|' && !t[2]) return cmbLOGOR;
  return 0;
}

}  // namespace

HCCompiler::Nest::Nest(HCCompiler& c) : c_(c) {
  if (c_.nest_ >= kMaxNesting)
    c_.raise("%s(%d): statements or expressions nested more than %d deep", c_.curfile, c_.linenum, kMaxNesting);
  c_.nest_++;
}

// Each level returns the token that ended it, as Peek gave it: nothing reads on before the
// level above looks at it, so it need not be peeked again.
void HCCompiler::CompileOperand() {
  const char* next = CompileTerm();
  while (int cmb = Level3(next)) {
    output.EmitC((unsigned char)cmb);
    GetToken();
    output.EmitC(intGROUP);
    next = CompileTerm();
    output.EmitC(cmbEND);
  }
  output.EmitC(cmbEND);
}

const char* HCCompiler::CompileTerm() {
  const char* next = CompileSubTerm();
  while (int cmb = Level2(next)) {
    output.EmitC((unsigned char)cmb);
    GetToken();
    output.EmitC(intGROUP);
    next = CompileSubTerm();
    output.EmitC(cmbEND);
  }
  return next;
}

const char* HCCompiler::CompileSubTerm() {
  CompileAtom();
  const char* next = Peek();
  while (int cmb = Level1(next)) {
    output.EmitC((unsigned char)cmb);
    GetToken();
    CompileAtom();
    next = Peek();
  }
  return next;
}

void HCCompiler::CompileIndexes(int count) {
  for (int i = 0; i < count; i++) {
    Expect("[");
    CompileOperand();
    Expect("]");
  }
}

void HCCompiler::CompileAtom() {
  Nest nest(*this);
  const char* next = Peek();
  bool one = next[0] && !next[1];  // a one-character token
  if (one && next[0] == '(') {
    output.EmitC(intGROUP);
    GetToken();
    CompileOperand();
    Expect(")");
    return;
  }
  int unary = !one ? 0 : next[0] == '!' ? intNOT : next[0] == '~' ? intBITNOT : next[0] == '-' ? intNEGATE : 0;
  if (unary) {
    output.EmitC((unsigned char)unary);
    GetToken();
    CompileAtom();
    return;
  }
  GetToken();
  if (IsNumberChar((unsigned char)token[0])) {
    output.EmitC(intIMMEDIATE);
    output.EmitD(token_value);
    return;
  }
  CheckIdentifier(token);
  const char* name = id_name();  // the token, unless the lookup read on (see id_name)
  int index = id_index, dims = id_dims;
  switch (id_type) {
    case 11:
      if (!(id_access & 1))
        raise("%s(%d): plugin variable %s is not readable!", curfile, linenum, name);
      if (id_subtype != 1) raise("%s(%d): plugin variable %s is not an int!", curfile, linenum, name);
      output.EmitC(intPLUGINVAR);
      output.EmitD(index);
      CompileIndexes(dims);
      return;
    case 10:
      if (id_subtype != 1)
        raise("%s(%d): plugin function %s does not return an int!", curfile, linenum, name);
      output.EmitC(intPLUGINFUNC);
      HandlePluginFunc(index);
      return;
    case 1:
      if (strcmp(libfuncs[index].returntype, "1") != 0)
        raise("%s(%d): %s does not return an int", curfile, linenum, name);
      output.EmitC(intLIBFUNC);
      HandleLibraryFunc(index);
      return;
    case 2: {
      int core = id_core;
      if (functions[core][index]->returntype != typeINT)
        raise("%s(%d): %s does not return an int", curfile, linenum, name);
      output.EmitC(intUSERFUNC);
      HandleUserFunc(core, index);
      return;
    }
    case 9:
      MemberAccess(index, false, false);
      return;
    case 3:
      switch (id_subtype) {
        case 4:
          if (strcmp(libvars[index].type, "1") != 0)
            raise("%s(%d): %s is not an int!", curfile, linenum, hvars[index]->name.c_str());
          output.EmitC(dims ? intHVAR1 : intHVAR0);
          output.EmitD(index);
          CompileIndexes(dims ? 1 : 0);
          return;
        case 5:
          // Every variable with storage is addressed as an array; a scalar simply has no
          // index expressions. Only a variable of size 0 uses intGLOBAL.
          output.EmitC(dims ? intARRAY : intGLOBAL);
          output.EmitD(index);
          if (dims) CompileIndexes(global_ints[index]->dimcount);
          return;
        case 7:
          output.EmitC(intLOCAL);
          output.EmitD(index);
          return;
        default:
          raise("%s(%d): %s is not an int", curfile, linenum, name);
      }
    default:
      raise("%s(%d): Could not resolve identifier %s!", curfile, linenum, name);
  }
}

int HCCompiler::MemberAccess(int instance, bool want_string, bool any_type) {
  struct_instance* inst = struct_instances[instance];
  bool is_array = inst->arraysize != 0;
  // The instance's index comes first in the source and after the member's variable in the
  // code: it is compiled where it stands and its bytes are moved behind the variable.
  std::string index_code;
  bool index_lines = false, index_files = false;  // the index held line or file tags
  int index_line = 0;
  char index_file[sizeof curfile];
  if (is_array) {
    Expect("[");
    int out_at = output.curpos();
    unsigned lines = line_tags_, files = file_tags_;
    CompileOperand();
    index_code.assign((const char*)output.data() + out_at, (size_t)(output.curpos() - out_at));
    index_lines = line_tags_ != lines;
    index_files = file_tags_ != files;
    index_line = linenum;
    if (index_files) memcpy(index_file, curfile, sizeof curfile);
    output.setpos(out_at);
    Expect("]");
  }
  Expect(".");
  GetToken();
  struct_element* member = nullptr;
  size_t member_at = 0;
  for (struct_element* e : inst->definition->elements) {
    if (streq(e->name, token)) {
      member = e;
      break;
    }
    member_at++;
  }
  if (!member) raise("%s(%d): %s is not a member of %s", curfile, linenum, token, inst->definition->name);
  bool is_string = member->type == typeSTRING;
  if (!any_type && want_string && !is_string)
    raise("%s(%d): %s.%s is not a string!", curfile, linenum, inst->name, token);
  if (!any_type && !want_string && is_string)
    raise("%s(%d): %s.%s is not an int", curfile, linenum, inst->name, token);
  if (inst->globals != globals_gen_) {
    inst->member_globals.assign(inst->definition->elements.size(), -2);
    inst->globals = globals_gen_;
  }
  int pos = inst->member_globals[member_at];
  if (pos == -2) {
    char flat[2 * NAME_LEN + 2];  // byte 1, the instance, _ and the member
    size_t in = strlen(inst->name), mn = strlen(member->name);
    flat[0] = '\x01';
    memcpy(flat + 1, inst->name, in);
    flat[1 + in] = '_';
    memcpy(flat + 2 + in, member->name, mn + 1);
    pos = inst->member_globals[member_at] = FindGlobal(is_string, flat);
  }
  if (pos < 0) raise("%s(%d): Could not resolve identifier %s.%s!", curfile, linenum, inst->name, token);
  const var_t* v = is_string ? (const var_t*)global_strings[pos] : (const var_t*)global_ints[pos];
  if (member->size == 1 && !is_array) {
    output.EmitC(is_string ? (unsigned char)strGLOBAL : (unsigned char)intGLOBAL);
    output.EmitD(pos);
    return member->type;
  }
  output.EmitC(is_string ? (unsigned char)strARRAY : (unsigned char)intARRAY);
  output.EmitD(pos);
  int dimcount = v->dimcount;
  if (is_array) {
    output.EmitBytes(index_code.data(), (int)index_code.size());
    // The index used to be compiled a second time here, from its place in the source back
    // to the member: the line and file stay as that reading of it left them.
    if (index_lines) linenum = index_line;
    if (index_files) {
      memcpy(curfile, index_file, sizeof curfile);
      curfile_gen_++;
    }
    dimcount--;
  }
  CompileIndexes(dimcount);
  return member->type;
}

void HCCompiler::CompileString() {
  ProcessString();
  for (const char* t = Peek(); t[0] == '+' && !t[1]; t = Peek()) {
    output.EmitC(sopCONCAT);
    GetToken();
    ProcessString();
  }
  output.EmitC(sopEND);
}

void HCCompiler::ProcessString() {
  Nest nest(*this);
  if (NextIs("\"")) {
    output.EmitC(strLITERAL);
    EmitStringLiteral();
    return;
  }
  GetToken();
  // The intrinsics are known by their text, whatever the name resolved to (left and right
  // are engine variables too), so they need no lookup, unless a . follows: the lookup of a
  // dotted engine variable reads on over the . and the name after it.
  bool str = streq(token, "str"), left = streq(token, "left"), right = streq(token, "right"),
       mid = streq(token, "mid");
  id_read_on_ = false;
  if (!(str || left || right || mid) || NextIs(".")) CheckIdentifier(token);
  const char* name = id_name();  // the token, unless the lookup read on (see id_name)
  int index = id_index, dims = id_dims;
  if (str) {
    Expect("(");
    output.EmitC(strINT);
    CompileOperand();
    Expect(")");
    return;
  }
  if (left || right) {
    Expect("(");
    output.EmitC(left ? strLEFT : strRIGHT);
    CompileString();
    Expect(",");
    CompileOperand();
    Expect(")");
    return;
  }
  if (mid) {
    Expect("(");
    output.EmitC(strMID);
    CompileString();
    Expect(",");
    CompileOperand();
    Expect(",");
    CompileOperand();
    Expect(")");
    return;
  }
  switch (id_type) {
    case 11:
      if (!(id_access & 1))
        raise("%s(%d): plugin variable %s is not readable!", curfile, linenum, name);
      if (id_subtype != 2) raise("%s(%d): plugin variable %s is not a string!", curfile, linenum, name);
      output.EmitC(strPLUGINVAR);
      output.EmitD(index);
      CompileIndexes(dims);
      return;
    case 10:
      if (id_subtype != 2)
        raise("%s(%d): plugin variable %s does not return a string!", curfile, linenum, name);
      output.EmitC(strPLUGINFUNC);
      HandlePluginFunc(index);
      return;
    case 1:
      if (strcmp(libfuncs[index].returntype, "3") != 0)
        raise("%s(%d): %s does not return a string", curfile, linenum, name);
      output.EmitC(strLIBFUNC);
      HandleLibraryFunc(index);
      return;
    case 2: {
      int core = id_core;
      if (functions[core][index]->returntype != typeSTRING)
        raise("%s(%d): %s does not return a string", curfile, linenum, name);
      output.EmitC(strUSERFUNC);
      HandleUserFunc(core, index);
      return;
    }
    case 9:
      MemberAccess(index, true, false);
      return;
    case 3:
      switch (id_subtype) {
        case 4:
          if (strcmp(libvars[index].type, "3") != 0)
            raise("%s(%d): %s is not a string!", curfile, linenum, hvars[index]->name.c_str());
          output.EmitC(dims ? strHSTR1 : strHSTR0);
          output.EmitD(index);
          CompileIndexes(dims ? 1 : 0);
          return;
        case 6:
          output.EmitC(dims ? strARRAY : strGLOBAL);
          output.EmitD(index);
          if (dims) CompileIndexes(global_strings[index]->dimcount);
          return;
        case 8:
          output.EmitC(strLOCAL);
          output.EmitD(index);
          return;
        default:
          raise("%s(%d): %s is not a string operator!", curfile, linenum, name);
      }
    default:
      raise("%s(%d): %s is not a known string identifier", curfile, linenum, name);
  }
}

void HCCompiler::EmitStringLiteral() {
  Expect("\"");
  // No escapes: the bytes between the quotes are the text. A NUL cannot be part of one (it
  // would end the text early in the code and desynchronise the rest).
  for (;; srcofs++) {
    unsigned char c = at(srcofs);
    if (c == '"') break;
    if (c == '\n' || c == 0) raise("%s(%d): Unterminated string literal.", curfile, linenum);
    output.EmitC(c);
  }
  output.EmitC(0);
  Expect("\"");
}

void HCCompiler::HandleLibraryFunc(int index) {
  Expect("(");
  output.EmitC(opLIBFUNC);
  output.EmitC((unsigned char)index);
  for (char type : builtins[index]->argtypes) {
    if (type == typeINT)
      CompileOperand();
    else if (type == typeSTRING)
      CompileString();
    else
      raise("HCCompiler::HandleLibraryFunc() - Internal error, no such identifier type for libfunc %d", index);
    if (NextIs(",")) GetToken();
  }
  Expect(")");
}

void HCCompiler::HandleUserFunc(int core, int index) {
  const script_function* f = functions[core][index];
  int numargs = f->numargs < 0 ? 0 : f->numargs > MAX_LOCALS ? MAX_LOCALS : f->numargs;
  unsigned char types[MAX_LOCALS];
  for (int i = 0; i < numargs; i++) types[i] = f->localtype(i);
  output.EmitC(opUSERFUNC);
  output.EmitC((unsigned char)core);
  output.EmitD(index);
  Expect("(");
  for (int i = 0; i < numargs; i++) {
    if (types[i] == typeINT)
      CompileOperand();
    else if (types[i] == typeSTRING)
      CompileString();
    if (NextIs(",")) GetToken();
  }
  Expect(")");
}

void HCCompiler::HandlePluginFunc(int index) {
  Expect("(");
  output.EmitC(opPLUGINFUNC);
  output.EmitD(index);
  const HCPlugins::FunctionRecord* f = HCPlugins::functionByIndex(index);
  std::string types = f ? f->argtypes : std::string();
  for (char type : types) {
    if (type == '1')
      CompileOperand();
    else if (type == '3')
      CompileString();
    if (NextIs(",")) GetToken();
  }
  Expect(")");
}

}  // namespace h3
