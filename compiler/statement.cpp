// Function bodies: locals, assignments, calls, if/else, while, for, switch and return, and
// the generated function syshc_global_initializers. Forward jumps are patched placeholders.
#include <cstring>
#include <memory>
#include <string>

#include "bytecode/opcodes.h"
#include "bytecode/tables.h"
#include "compiler/HCCompiler.h"

namespace h3 {

namespace {

// Statements compile to at least one byte each, so this also bounds the work of sources
// that compile the same text again and again (a for step that holds another for).
constexpr int kMaxCodeBytes = 16 << 20;

}  // namespace

void HCCompiler::record_line(int offset) {
  if (!lines_ || in_initializers_) return;
  if (step_line_) {
    lines_->add(offset, step_file_.c_str(), step_line_);
    return;
  }
  // Statements follow one another in one file: its name is looked up once for all of them.
  if (file_map_ != lines_ || file_gen_ != curfile_gen_ || file_at_ < 0) {
    file_at_ = lines_->here(curfile, 0).file;
    file_map_ = lines_;
    file_gen_ = curfile_gen_;
  }
  SourceMap::Location at;
  at.file = file_at_;
  at.line = linenum;
  lines_->add(offset, at);
}

void HCCompiler::CompileFunction() {
  GetToken(2);
  script_function* f = FetchFunction(token);
  if (!f) raise("%s(%d): Could not resolve identifier %s!", curfile, linenum, token);
  current_function = f;
  vprint("compiling function %s ->>>>\n", token);
  int name_line = linenum;
  std::string name_file = curfile;
  Expect("(");
  while (!TokenIs(")")) {
    if (AtEnd()) Expect(")");
    GetToken();
  }
  Expect("{");
  current_return_type = f->returntype;
  f->codeofs = output.curpos();
  f->drop_locals_from(f->numargs);
  NoteLocals(0);
  if (lines_) lines_->add(f->codeofs, name_file.c_str(), name_line);
  for (;;) {
    if (NextIs("}")) {
      GetToken();
      output.EmitC(opRETURN);
      f->codeend = output.curpos();
      vprint("Finished compiling function %s\n", f->name());
      current_function = nullptr;
      return;
    }
    DeclareLocals();
    if (!NextIs("}")) CompileStatement();
  }
}

void HCCompiler::DeclareLocals() {
  script_function* f = current_function;
  for (;;) {
    const char* next = Peek();
    bool is_int = streq(next, "int");
    if (!is_int && !streq(next, "string")) return;
    GetToken();
    for (;;) {
      GetToken();
      CheckNameDup(token);
      if (f->find_local(token) >= 0) raise("%s(%d) : error: '%s' : redefinition", curfile, linenum, token);
      if (f->numlocals >= MAX_LOCALS)
        raise("%s(%d): %s has more than %d local variables", curfile, linenum, f->name(), MAX_LOCALS);
      f->add_local(is_int ? typeINT : typeSTRING, token);
      // A name CheckNameDup let through is hidden by nothing, when it looked at every
      // function of the cores that CheckIdentifier searches.
      if (first_new_function == 0 && !own_core_only && locals_of_ == f && (int)local_hidden_.size() == f->numlocals - 1)
        local_hidden_.push_back(false);
      else
        NoteLocals(f->numlocals - 1);
      if (NextIs("=")) {
        record_line(output.curpos());
        std::string name = token;
        CheckIdentifier(name.c_str());
        HandleAssign(name.c_str());
      }
      if (!NextIs(",")) break;
      GetToken();
    }
    Expect(";");
  }
}

void HCCompiler::CompileStatement() {
  Nest nest(*this);
  if (debug_stop && output.curpos() >= debug_offset) throw CompileError("debug offset hit");
  if (output.length() > kMaxCodeBytes)
    raise("%s(%d): the compiled code is larger than %d bytes", curfile, linenum, kMaxCodeBytes);
  GetToken();
  record_line(output.curpos());
  switch (token[0] | 32) {  // the statement words, ignoring case
    case 'r':
      if (TokenIs("return")) return HandleReturn();
      break;
    case 'i':
      if (TokenIs("if")) return HandleIf();
      break;
    case 'w':
      if (TokenIs("while")) return HandleWhile();
      break;
    case 'f':
      if (TokenIs("for")) return HandleFor();
      break;
    case 's':
      if (TokenIs("switch")) return HandleSwitch();
      break;
  }
  std::string name = token;
  CheckIdentifier(token);
  switch (id_type) {
    case 1:
      HandleLibraryFunc(id_index);
      Expect(";");
      return;
    case 2:
      HandleUserFunc(id_core, id_index);
      Expect(";");
      return;
    case 10:
      HandlePluginFunc(id_index);
      Expect(";");
      return;
    case 3:
    case 9:
    case 11:
      HandleAssign(name.c_str());
      // A for's step ends with its closing parenthesis instead of a semicolon.
      if (NextIs(")"))
        Expect(")");
      else
        Expect(";");
      return;
    default:
      raise("%s(%d): \"%s\" is not a recognized keyword or identifier!", curfile, linenum, name.c_str());
  }
}

void HCCompiler::HandleAssign(const char* name) {
  int type = id_type, sub = id_subtype, index = id_index, dims = id_dims, access = id_access;
  bool is_string = false;
  output.EmitC(opASSIGN);
  if (type == 11) {
    if (!(access & 2)) raise("%s(%d): plugin variable %s is not writeable!", curfile, linenum, name);
    is_string = sub != 1;
    output.EmitC(is_string ? catPLUGINSTR : catPLUGININT);
    output.EmitD(index);
    CompileIndexes(dims);
  } else if (type == 9) {
    is_string = MemberAccess(index, false, true) == typeSTRING;
  } else {
    switch (sub) {
      case 4: {
        is_string = strcmp(libvars[index].type, "3") == 0;
        output.EmitC(is_string ? (dims ? catHSTR1 : catHSTR0) : (dims ? catHVAR1 : catHVAR0));
        output.EmitD(index);
        CompileIndexes(dims ? 1 : 0);
        break;
      }
      case 5:
        output.EmitC(dims ? catARRAY : catGLOBAL);
        output.EmitD(index);
        if (dims) CompileIndexes(global_ints[index]->dimcount);
        break;
      case 6:
        is_string = true;
        output.EmitC(dims ? catSTRARRAY : catSTRGLOBAL);
        output.EmitD(index);
        if (dims) CompileIndexes(global_strings[index]->dimcount);
        break;
      case 7:
        output.EmitC(catLOCAL);
        output.EmitD(index);
        break;
      default:
        is_string = true;
        output.EmitC(catSTRLOCAL);
        output.EmitD(index);
        break;
    }
  }
  GetToken();
  if (type == 11 && !(access & 1) && !TokenIs("="))
    raise("%s(%d): plugin variable %s is not readable!", curfile, linenum, name);
  // Every operator is accepted for strings; the interpreter refuses all but asgSET there.
  // The operators are punctuation, which has no case: the text itself is compared.
  char op0 = token[0], op1 = op0 ? token[1] : 0;
  bool two = op1 && !token[2];
  if (two && op0 == '+' && op1 == '+') {
    output.EmitC(asgINC);
    return;
  }
  if (two && op0 == '-' && op1 == '-') {
    output.EmitC(asgDEC);
    return;
  }
  if (two && op0 == '+' && op1 == '=')
    output.EmitC(asgADD);
  else if (two && op0 == '-' && op1 == '=')
    output.EmitC(asgSUB);
  else if (op0 == '=' && !op1)
    output.EmitC(asgSET);
  else
    raise("%s(%d) Unknown variable assignment operator: %s", curfile, linenum, token);
  if (is_string)
    CompileString();
  else
    CompileOperand();
}

void HCCompiler::HandleReturn() {
  if (current_return_type == typeSTRING) {
    output.EmitC(opRETSTRING);
    CompileString();
    Expect(";");
  } else if (current_return_type == typeVOID) {
    Expect(";");
  } else {
    output.EmitC(opRETVALUE);
    CompileOperand();
    Expect(";");
  }
  output.EmitC(opRETURN);
}

void HCCompiler::CompileBody() {
  if (!NextIs("{")) {
    CompileStatement();
    return;
  }
  GetToken();
  while (!NextIs("}")) CompileStatement();
  GetToken();
}

void HCCompiler::HandleIf() {
  output.EmitC(opIF);
  Expect("(");
  CompileOperand();
  Expect(")");
  int skip = output.curpos();
  output.EmitD(0);
  CompileBody();
  int jump = -1;
  if (NextIs("else")) {
    output.EmitC(opGOTO);
    jump = output.curpos();
    output.EmitD(0);
  }
  output.SetD(skip, output.curpos());
  if (jump >= 0) {
    GetToken();
    CompileBody();
    output.SetD(jump, output.curpos());
  }
}

void HCCompiler::HandleWhile() {
  int top = output.curpos();
  output.EmitC(opIF);
  Expect("(");
  CompileOperand();
  Expect(")");
  int exit = output.curpos();
  output.EmitD(0);
  CompileBody();
  output.EmitC(opGOTO);
  output.EmitD(top);
  output.SetD(exit, output.curpos());
}

void HCCompiler::HandleFor() {
  Expect("(");
  do CompileStatement();
  while (!TokenIs(";"));
  // The condition and the step are found by their ends first; the step is compiled after
  // the body, where it runs.
  // The lexer's line is not set back with its position, so the line of each part is taken
  // where its first token stands as it is passed, and given back on every jump. A for
  // header lies in one file, and so does the body's end.
  struct Place {
    int ofs;
    int line;
  };
  auto here = [this]() {
    ParseWhitespace();
    return Place{srcofs, linenum};
  };
  auto go = [this](const Place& p) {
    srcofs = p.ofs;
    linenum = p.line;
  };
  Place condition = here();
  if (!SkipToToken(';')) {
    while (!NextIs(";")) {
      if (AtEnd()) Expect(";");
      GetToken();
    }
    GetToken();
  }
  Place step = here();
  std::string step_file = curfile;
  int step_line = step.line;
  if (!SkipToToken(')')) {
    while (!NextIs(")")) {
      if (AtEnd()) Expect(")");
      GetToken();
    }
    GetToken();
  }
  Place body{srcofs, linenum};
  int top = output.curpos();
  go(condition);
  record_line(top);
  output.EmitC(opIF);
  CompileOperand();
  int exit = output.curpos();
  output.EmitD(-1);
  go(body);
  CompileBody();
  Place body_end{srcofs, linenum};
  go(step);
  if (!NextIs(")")) {
    std::string outer_file = step_file_;
    int outer_line = step_line_;
    step_file_ = step_file;
    step_line_ = step_line;
    do CompileStatement();
    while (!TokenIs(")"));
    step_file_ = outer_file;
    step_line_ = outer_line;
  }
  go(body_end);
  output.EmitC(opGOTO);
  output.EmitD(top);
  output.SetD(exit, output.curpos());
}

void HCCompiler::HandleSwitch() {
  output.EmitC(opSWITCH);
  Expect("(");
  CompileOperand();
  Expect(")");
  Expect("{");
  while (!NextIs("}")) {
    if (NextIs("default")) {
      GetToken();
      record_line(output.curpos());
      output.EmitC(opDEFAULT);
    } else {
      Expect("case");
      record_line(output.curpos());
      output.EmitC(opCASE);
      CompileOperand();
    }
    Expect(":");
    int next = output.curpos();
    output.EmitD(0);
    for (;;) {
      const char* t = Peek();
      if (streq(t, "case") || streq(t, "default") || streq(t, "}")) break;
      CompileStatement();
    }
    output.EmitC(opRETURN);
    output.SetD(next, output.curpos());
  }
  Expect("}");
  output.EmitC(opRETURN);
}

void HCCompiler::CompileGlobalInitializers() {
  vprint("Compiling syshc_global_initializers ->>>>\n");
  std::unique_ptr<script_function> f(new script_function());
  f->set_name("syshc_global_initializers");
  f->returntype = typeVOID;
  f->core = 0;
  f->codeofs = output.curpos();
  current_function = f.get();
  int saved_ofs = srcofs;
  // Each initializer is compiled as the statement "name=value;" from a text of its own;
  // those texts carry no tags, so errors name the file and line the lexer saw last.
  std::string text;
  for (int pass = 0; pass < 2; pass++) {
    bool strings = pass == 1;
    int count = strings ? (int)global_strings.size() : (int)global_ints.size();
    for (int i = 0; i < count; i++) {
      const var_t* v = strings ? (const var_t*)global_strings[i] : (const var_t*)global_ints[i];
      if (v->initializer.empty()) continue;
      text = std::string(v->name) + v->initializer + ";";
      set_text((const unsigned char*)text.data(), (int)text.size());
      srcofs = 0;
      const auto& at = strings ? string_decl_at_[i] : int_decl_at_[i];
      if (lines_) lines_->add(output.curpos(), at.first.c_str(), at.second);
      in_initializers_ = true;
      CompileStatement();
      in_initializers_ = false;
    }
  }
  output.EmitC(opRETURN);
  f->codeend = output.curpos();
  bind_source();
  srcofs = saved_ofs;
  functions[0].push(f.release());
  current_function = nullptr;
  vprint("finished compiling globalinitializers\n");
}

void HCCompiler::CompilePass() {
  output.clear();
  srcofs = 0;
  current_function = nullptr;
  CompileGlobalInitializers();
  CompileFunctions();
}

void HCCompiler::CompileMapPass() {
  output.clear();
  srcofs = 0;
  current_function = nullptr;
  CompileFunctions();
}

void HCCompiler::CompileOtherPass(const Chunk* existing) {
  if (existing)
    output.become(*existing);
  else
    output.clear();
  output.setpos(output.length());
  srcofs = 0;
  current_function = nullptr;
  CompileFunctions();
}

void HCCompiler::CompileFunctions() {
  ParseWhitespace();
  while (at(srcofs) != 0) {
    // Nothing before the declaration at hand is read again: the stream behind it goes.
    source.Discard(srcofs);
    // type, name, parenthesis
    if (NextIs(3, "("))
      CompileFunction();
    else
      SkipVariables();
    ParseWhitespace();
  }
}

}  // namespace h3
