// The scan pass, which declares every global, struct type, struct instance and function
// signature before any code is made, and the symbol-table lookups the code generators use.
#include <cstdint>
#include <cstring>
#include <memory>

#include "bytecode/plugins.h"
#include "compiler/HCCompiler.h"

namespace h3 {

namespace {

// The record's text field of one global initializer statement ("name=value;") is 1023
// characters; name, value and ';' must fit it.
constexpr int kMaxInitializerText = 1023;

}  // namespace

// --- Function records

namespace {

// Folds ASCII letters only, whatever the locale, and returns unsigned char, so name bytes above
// 127 pass through unchanged and compare as positive values.
unsigned char Lowered(char c) { return c >= 'A' && c <= 'Z' ? (unsigned char)(c + 32) : (unsigned char)c; }

}  // namespace

// Unpacks a fixed-size record into the packed form. numlocals is not assigned here because
// add_local counts it up, and set_name has to come first because it replaces the whole name
// buffer.
script_function::script_function(const function_t& f) {
  set_name(f.name);
  numargs = f.numargs;
  returntype = f.returntype;
  codeofs = f.codeofs;
  codeend = f.codeend;
  core = f.core;
  // The count comes from the record, so it is clamped before it indexes the record's arrays: -1
  // gives 0, and anything above MAX_LOCALS gives MAX_LOCALS.
  int n = f.numlocals < 0 ? 0 : f.numlocals > MAX_LOCALS ? MAX_LOCALS : f.numlocals;
  for (int i = 0; i < n; i++) add_local(f.localtypes[i], f.localnames[i]);
}

// The function's own name and its NUL sit at the front of names_, and name_size_ marks where they
// end and the packed locals begin. The assign drops any locals already packed there, while types_
// and numlocals stay as they are, so call this before add_local.
void script_function::set_name(const char* text) {
  names_.assign(text, strnlen(text, MAX_NAME));
  names_ += '\0';
  name_size_ = names_.size();
}

// Each local is kept as a length byte, the name and a NUL, so that a search steps from one
// to the next and compares only names of the right length.
const char* script_function::localname(int i) const {
  // A step is the length byte plus 2, for that byte itself and the NUL. A local "ab" is stored as
  // 2, 'a', 'b', 0 and takes 4 bytes. The result points into names_, so adding or dropping locals
  // may invalidate it.
  const char* p = first_local();
  for (int k = 0; k < i; k++) p += (unsigned char)*p + 2;
  return p + 1;
}

// Comparing the lowercased first letters first spares most full comparisons. Returns the lowest
// matching index, or -1.
int script_function::find_local(const char* text) const {
  const char* p = first_local();
  unsigned char first = Lowered(text[0]);
  for (int i = 0; i < numlocals; i++, p += (unsigned char)*p + 2)
    if (Lowered(p[1]) == first && HCCompiler::streq(p + 1, text)) return i;
  return -1;
}

// For callers that already know the length: n must be the length of text. The stored length and
// first letter are tested first, so a one-letter name is settled without calling streq, and longer
// names are compared from their second letter.
int script_function::find_local(const char* text, int n) const {
  const char* p = first_local();
  unsigned char first = Lowered(text[0]);
  for (int i = 0; i < numlocals; i++, p += (unsigned char)*p + 2)
    if ((unsigned char)*p == n && Lowered(p[1]) == first && (n <= 1 || HCCompiler::streq(p + 2, text + 1))) return i;
  return -1;
}

// Does not check MAX_LOCALS. Callers must do so, because record() copies numlocals entries into
// fixed arrays. The length has to fit one byte, which readers take back as unsigned char.
void script_function::add_local(unsigned char type, const char* local) {
  size_t n = strnlen(local, MAX_NAME);
  types_ += (char)type;
  names_ += (char)n;
  names_.append(local, n);
  names_ += '\0';
  numlocals++;
}

// Makes the count n in either direction. With 5 locals, n = 3 keeps locals 0 to 2. With 2 locals,
// n = 4 appends two unnamed locals of type 0, though never beyond MAX_LOCALS, and then returns.
void script_function::drop_locals_from(int n) {
  if (n < 0) n = 0;
  while (numlocals < n && numlocals < MAX_LOCALS) add_local(0, "");
  if (n >= numlocals) return;
  // Cuts at the length byte of local n, one before its name. This must run while local n still
  // exists, so numlocals is lowered last.
  names_.resize((size_t)(localname(n) - 1 - names_.c_str()));
  types_.resize((size_t)n);
  numlocals = n;
}

// The reverse of the constructor: the packed names are walked once and spread over the record's
// fixed-size fields.
function_t script_function::record() const {
  function_t r;
  SetName(r.name, name());
  memcpy(r.localtypes, types_.data(), (size_t)numlocals);
  const char* p = localname(0) - 1;
  for (int i = 0; i < numlocals; i++, p += (unsigned char)*p + 2) SetName(r.localnames[i], p + 1);
  r.numargs = numargs;
  r.numlocals = numlocals;
  r.returntype = returntype;
  r.codeofs = codeofs;
  r.codeend = codeend;
  r.core = core;
  return r;
}

// --- Function lists

void FunctionList::push(script_function* f) {
  // Each change of the list moves the version on. FoundEntry compares versions to notice that
  // remembered function indexes may be stale.
  version_++;
  items_.push_back(f);
  by_name_.add_last(f->name(), (int)items_.size() - 1);
}

// Drops the pointers without deleting the functions they point to; freeing them is up to the
// caller.
void FunctionList::clear() {
  version_++;
  items_.clear();
  by_name_.clear();
}

// Keeps the first n functions and, like clear, deletes none of the others. The name index is
// rebuilt from the survivors, since a dropped function may have shared a name with an earlier one
// that must be found again. When nothing is dropped the version stays the same.
void FunctionList::truncate(int n) {
  if (n >= (int)items_.size()) return;
  version_++;
  items_.resize((size_t)n);
  by_name_.clear();
  for (int i = 0; i < n; i++) by_name_.add_last(items_[i]->name(), i);
}

// Swapping the versions along with the items would not do: two lists both at version 3 would look
// unchanged after the swap. Versions 4 and 7 both become 8 instead.
void FunctionList::swap(FunctionList& other) {
  items_.swap(other.items_);
  std::swap(by_name_, other.by_name_);
  // Both lists now hold what neither held before: a version neither had.
  version_ = other.version_ = std::max(version_, other.version_) + 1;
}

void HCCompiler::PushFunction(int core, const function_t& f) { functions[core].push(new script_function(f)); }

void HCCompiler::ClearFunctionList(int core) { FreeFunctions(core, 0); }

// Searches the target core alone, not the other visible cores, and returns nullptr if the name is
// not there. The list keeps the pointer.
script_function* HCCompiler::FetchFunction(const char* name) {
  int i = functions[target_core].last(name);
  return i < 0 ? nullptr : functions[target_core][i];
}

// --- Lookups

int HCCompiler::FindGlobal(bool is_string, const char* name) const {
  // A name can have an entry for some other kind of symbol, in which case the field read here is
  // still negative and the caller sees "not found" just the same.
  const Symbol* sym = symbols_.find(name);
  return !sym ? -1 : is_string ? sym->gstring : sym->gint;
}

struct_definition* HCCompiler::FindStruct(const char* name) const {
  const Symbol* sym = symbols_.find(name);
  return sym && sym->structdef >= 0 ? structs[sym->structdef] : nullptr;
}

void HCCompiler::CheckNameDup(const char* name) {
  if (IsKeyword(name))
    raise("%s(%d) : syntax error: expecting identifier; keyword not allowed here: %s", curfile, linenum, name);
  NameIndex::Key key(name);
  if (key.length > MAX_NAME)
    raise("%s(%d): identifier name %s is too long. (max: %d characters)", curfile, linenum, name, MAX_NAME);
  const Symbol* sym = symbols_.find(key);
  // In the target core, a function below first_new_function does not block the name, so it can be
  // declared again; one at or after that index is a duplicate. In the other visible cores a
  // function of that name blocks it at any index, unless own_core_only is set.
  bool taken = (sym && sym->any()) || functions[target_core].last(key) >= first_new_function;
  if (!taken && !own_core_only)
    for (int c : visible_cores)
      if (c != target_core && functions[c].last(key) >= 0) taken = true;
  if (taken) raise("%s(%d): %s is already defined. Please choose a unique name.", curfile, linenum, name);
}

// Works out, for locals from the given index on, whether CheckIdentifier would find another symbol
// of that name first. Flags below from are kept. Call it again after the function gains locals:
// CheckIdentifier trusts the flags only while there is one for each local.
void HCCompiler::NoteLocals(int from) {
  script_function* f = current_function;
  locals_of_ = f;
  local_hidden_.resize((size_t)from);
  for (int i = from; i < f->numlocals; i++) {
    NameIndex::Key key(f->localname(i));
    const Symbol* sym = symbols_.find(key);
    // These are the kinds that CheckIdentifier searches before locals. Struct instances are left
    // out because they come after locals and so cannot hide one.
    bool hidden = sym && (sym->builtin >= 0 || sym->hvar >= 0 || sym->gint >= 0 || sym->gstring >= 0);
    for (int c : visible_cores) hidden = hidden || functions[c].last(key) >= 0;
    local_hidden_.push_back(hidden);
  }
}

// Picks the slot in which the result for this name may be remembered. Returns nullptr for a name
// too long for the slot's text fields, which is then searched for every time.
HCCompiler::Found* HCCompiler::FoundEntry(const NameIndex::Key& key) {
  if (key.length >= (int)sizeof found_[0].lowered) return nullptr;
  // Remembered results hold indexes into these tables, so a change in any of the versions throws
  // the whole table away.
  unsigned stamp[5] = {symbols_.version(), functions[0].version(), functions[1].version(), functions[2].version(),
                       cores_gen_};
  if (memcmp(stamp, found_stamp_, sizeof stamp) != 0 || found_.empty()) {
    found_.assign(kFound, Found());
    memcpy(found_stamp_, stamp, sizeof stamp);
  }
  // The mask needs kFound to be a power of two. Names whose hashes agree in the low bits share a
  // slot, and the later one replaces the earlier.
  return &found_[key.hash & (kFound - 1)];
}

// Saves the id_ fields as the search has just set them, so call it after they are filled in. The
// name is kept both as written, for a quick exact match, and lowercased, for a match in other
// letter case.
void HCCompiler::Remember(Found* f, const NameIndex::Key& key) {
  if (!f) return;
  f->hash = key.hash;
  f->length = key.length;
  for (int n = 0; n < key.length; n++) f->lowered[n] = Lowered(key.name[n]);
  memcpy(f->text, key.name, (size_t)key.length);
  f->type = id_type, f->subtype = id_subtype, f->index = id_index, f->dims = id_dims, f->core = id_core;
}

// Classifies a name into the id_ fields, with id_type 0 if nothing matches. The order sets which
// meaning wins: builtins, functions of the visible cores, engine variables, int globals, string
// globals, locals, struct instances, plugin names and last the dotted engine variables. Keep
// NoteLocals in step when changing this order.
void HCCompiler::CheckIdentifier(const char* name) {
  int i;
  id_read_on_ = false;
  // Most names in a body are its locals: one that no name of the tables hides is found in the
  // function alone, as the search below would find it.
  bool locals_known = current_function && locals_of_ == current_function &&
                      (int)local_hidden_.size() == current_function->numlocals;
  if (locals_known && (i = current_function->find_local(name)) >= 0 && !local_hidden_[(size_t)i]) {
    id_type = 3, id_subtype = current_function->localtype(i) == typeINT ? 7 : 8;
    id_index = i, id_dims = 0;
    return;
  }
  NameIndex::Key key(name);
  // Only with the function's locals known may what is remembered be taken: a name found
  // after the locals (an instance) was then no local.
  Found* found = locals_known ? FoundEntry(key) : nullptr;
  // Length and hash are cheap rejections; the text still has to agree, as different names can
  // share a hash. After "Health" was remembered, "health" fails the memcmp but passes the
  // lowercase loop.
  if (found && found->length == key.length && found->hash == key.hash) {
    int n = 0;
    if (memcmp(found->text, name, (size_t)key.length) == 0)
      n = key.length;
    else
      while (n < key.length && found->lowered[n] == Lowered(name[n])) n++;
    if (n == key.length) {
      id_type = found->type, id_subtype = found->subtype, id_index = found->index;
      id_dims = found->dims, id_core = found->core;
      return;
    }
  }
  const Symbol* sym = symbols_.find(key);
  if (sym && (i = sym->builtin) >= 0) {
    id_type = 1, id_subtype = 1, id_index = i;
    return Remember(found, key);
  }
  // The order of visible_cores decides between cores that have a function of the same name: the
  // first one wins.
  for (int c : visible_cores) {
    if ((i = functions[c].last(key)) >= 0) {
      id_type = 2, id_subtype = 2, id_core = c, id_index = i;
      return Remember(found, key);
    }
  }
  if (sym && (i = sym->hvar) >= 0) {
    id_type = 3, id_subtype = 4, id_index = i, id_dims = hvars[i]->dimcount != 0;
    return Remember(found, key);
  }
  if (sym && (i = sym->gint) >= 0) {
    id_type = 3, id_subtype = 5, id_index = i, id_dims = global_ints[i]->size > 0;
    return Remember(found, key);
  }
  if (sym && (i = sym->gstring) >= 0) {
    id_type = 3, id_subtype = 6, id_index = i, id_dims = global_strings[i]->size > 0;
    return Remember(found, key);
  }
  // (A local found above was hidden by one of the names before; one not found there is no local.)
  if (current_function && !locals_known && (i = current_function->find_local(name, key.length)) >= 0) {
    id_type = 3, id_subtype = current_function->localtype(i) == typeINT ? 7 : 8;
    id_index = i, id_dims = 0;
    return;
  }
  if (sym && (i = sym->instance) >= 0) {
    id_type = 9, id_subtype = 9, id_index = i, id_dims = struct_instances[i]->arraysize;
    return Remember(found, key);
  }
  // Plugin results are not remembered: the stamp in FoundEntry does not cover the plugins, and a
  // slot has no place for id_access.
  HCPlugins::Lookup plugin;
  if (HCPlugins::checkIdentifier(name, plugin) && plugin.kind != HCPlugins::kNone) {
    id_index = plugin.id;
    if (plugin.kind == HCPlugins::kFunction) {
      id_type = 10;
      id_subtype = plugin.type == typeINT ? 1 : plugin.type == typeSTRING ? 2 : 0;
    } else {
      id_type = 11;
      id_subtype = plugin.type == typeINT ? 1 : 2;
      id_dims = plugin.numindexes;
      // Bit 0 means readable and bit 1 writable, so a variable that is both gives 3.
      id_access = (plugin.readable ? 1 : 0) | (plugin.writable ? 2 : 0);
    }
    return;
  }
  // Dotted engine variables (entity.x) reach the compiler as three tokens.
  if (NextIs(".")) {
    // The name is copied before GetToken overwrites token, to which it may point. From here on the
    // tokens after the name are used up even if the lookup fails; id_read_on_ tells the caller so,
    // and unresolved_ keeps the first part of the name.
    std::string dotted = name;
    unresolved_ = name;
    id_read_on_ = true;
    GetToken(2);
    dotted += '.';
    dotted += token;
    const Symbol* dot = symbols_.find(dotted.c_str());
    if (dot && (i = dot->hvar) >= 0) {
      id_type = 3, id_subtype = 4, id_index = i, id_dims = hvars[i]->dimcount != 0;
      return;
    }
  }
  id_type = 0;
}

// --- The scan pass

void HCCompiler::ScanPass(scan_t mode) {
  Init_Lexical();
  if (mode == scan_system) {
    // A system scan starts the globals afresh. The vectors, their symbol entries, the declaration
    // places and the storage offsets have to be reset together, since symbols hold indexes into
    // the vectors and new offsets count from 0.
    for (int_t* v : global_ints) delete v;
    for (string_t* v : global_strings) delete v;
    global_ints.clear();
    global_strings.clear();
    symbols_.forget_globals();
    globals_gen_++;
    int_decl_at_.clear();
    string_decl_at_.clear();
    next_int_offset = next_string_offset = 0;
  }
  for (;;) {
    ParseWhitespace();
    if (at(srcofs) == 0) return;
    int start = srcofs;
    GetToken();
    if (TokenIs("int") || TokenIs("string")) {
      // Variables and functions begin alike, so the scan reads past the name to look for '('. It
      // then goes back to the start and reads the type again for the parser to see.
      GetIdentifierToken();
      ParseWhitespace();
      bool is_function = at(srcofs) == '(';
      srcofs = start;
      GetToken();
      if (is_function)
        ParseFuncDecl(mode);
      else
        ParseIntDecl(mode, TokenIs("string"));
    } else if (TokenIs("void")) {
      ParseFuncDecl(mode);
    } else if (TokenIs("struct")) {
      ParseStructDecl(mode);
    } else if (FindStruct(token)) {
      ParseStructInstance(mode);
    } else {
      raise("%s(%d): Expecting a variable or function declaration - do you have a missing brace? (%s)", curfile,
            linenum, token);
    }
  }
}

// The caller passes size 1 and dimcount 0. For "[3][4]" size goes from 1 to 3 to 12 and dims
// becomes {3, 4}; with no brackets nothing changes.
void HCCompiler::ParseDims(const char* name, int& size, int& dimcount, int* dims, int max_dims) {
  while (NextIs("[")) {
    GetToken(2);
    if (dimcount >= max_dims)
      raise("%s(%d): %s has more than %d dimensions", curfile, linenum, name, max_dims);
    // Sizes multiply with 32-bit wrap-around, as the records store them.
    size = (int)((uint32_t)size * (uint32_t)token_value);
    dims[dimcount++] = token_value;
    Expect("]");
  }
}

// Joins the tokens up to, but not including, the ';' or ',' that ends the initializer. Commas
// inside parentheses do not end it: "= f(1, 2), b" yields "=f(1,2)" and leaves ", b" to be read.
// The '=' is part of the text.
void HCCompiler::CollectInitializer(std::string& text) {
  int depth = 0;
  for (;;) {
    // A declaration whose parentheses never balance would otherwise read on forever.
    if (AtEnd()) raise("%s(%d): Variable declaration doesn't end!", curfile, linenum);
    GetToken();
    if (TokenIs("\"")) {
      text += '"';
      // String contents are copied byte by byte, not as tokens, so spaces survive and a quoted
      // parenthesis or comma has no effect on depth or on the end of the initializer.
      for (; at(srcofs) != '"'; srcofs++) {
        if (srcofs >= srclen_)
          raise("%s(%d): Reached unexpected end of file, probable missing end-quote (\")", curfile, linenum);
        text += (char)at(srcofs);
      }
      text += '"';
      srcofs++;
    } else {
      text += token;
      if (TokenIs("("))
        depth++;
      else if (TokenIs(")"))
        depth--;
    }
    if (depth == 0) {
      const char* next = Peek();
      if (streq(next, ";") || streq(next, ",")) return;
    }
  }
}

void HCCompiler::AddGlobal(bool is_string, const char* name, int size, int dimcount, const int* dims,
                           const std::string& initializer, bool trace) {
  globals_gen_++;
  int& next = is_string ? next_string_offset : next_int_offset;
  // The sizes of the records wrap; the storage the interpreter gives the globals does not.
  int64_t elements = 1;
  // Stopping once the product passes INT32_MAX keeps the next multiplication within 64 bits.
  for (int i = 0; i < dimcount && elements <= INT32_MAX; i++) elements *= dims[i];
  const int limit = is_string ? MAX_STRING_STORAGE : MAX_INT_STORAGE;
  // Compares against the room left. If the limit were 1000 and next 990, 10 elements would fit and
  // 11 would raise. The message leaves out the leading byte 1 of a flattened struct member.
  if (elements > limit - (int64_t)next)
    raise("%s(%d): %s is too large: the global %s would need more than %d elements", curfile, linenum,
          name[0] == '\x01' ? name + 1 : name, is_string ? "strings" : "ints", limit);
  var_t* v = is_string ? (var_t*)new string_t() : (var_t*)new int_t();
  SetName(v->name, name);
  v->offset = next;
  v->size = size;
  v->dimcount = dimcount;
  for (int i = 0; i < dimcount; i++) v->dims[i] = dims[i];
  v->initializer = initializer;
  if (is_string) {
    Symbol& sym = symbols_.entry(name);
    // The symbol keeps the index of the first global of that name; a later one is appended without
    // taking over the lookup.
    if (sym.gstring < 0) sym.gstring = (int)global_strings.size();
    global_strings.push_back((string_t*)v);
    // string_decl_at_ runs parallel to global_strings, as int_decl_at_ does to global_ints: the
    // same index gives the place of declaration.
    string_decl_at_.push_back({curfile, linenum});
    if (trace)
      vprint("string %15s: offset %8d, size %6d, initializer: %s \n", v->name, v->offset, v->size,
             initializer.c_str());
  } else {
    Symbol& sym = symbols_.entry(name);
    if (sym.gint < 0) sym.gint = (int)global_ints.size();
    global_ints.push_back((int_t*)v);
    int_decl_at_.push_back({curfile, linenum});
    if (trace)
      vprint("int    %15s: offset %8d, size %6d, initializer: %s\n", v->name, v->offset, v->size,
             initializer.c_str());
  }
  next = (int)((uint32_t)next + (uint32_t)size);
}

// Handles a whole comma-separated list, such as "int a, b[2];". In scan_other mode the declaration
// is stepped over, and in scan_map mode it is an error.
void HCCompiler::ParseIntDecl(scan_t mode, bool is_string) {
  if (mode == scan_other) {
    SkipDeclare();
    return;
  }
  if (mode == scan_map) raise("%s(%d): Cannot declare global variables in map HC!", curfile, linenum);
  for (;;) {
    if (is_string)
      GetToken();
    else
      GetIdentifierToken();
    CheckNameDup(token);
    std::string name = token;
    int size = 1, dimcount = 0, dims[MAX_DIMS] = {};
    ParseDims(name.c_str(), size, dimcount, dims, MAX_DIMS);
    std::string initializer;
    if (NextIs("=")) {
      CollectInitializer(initializer);
      // The initializer already begins with '=', so the 1 stands for the ';'. For "hp" and "=100"
      // the sum is 2 + 4 + 1 = 7.
      if (name.size() + initializer.size() + 1 > (size_t)kMaxInitializerText)
        raise("%s(%d): the initializer of %s is too long. (max: %d characters with the name)", curfile,
              linenum, name.c_str(), kMaxInitializerText - 1);
    }
    AddGlobal(is_string, name.c_str(), size, dimcount, dims, initializer, true);
    if (NextIs(";")) break;
    Expect(",");
  }
  Expect(";");
}

// Turns the current token into a type code. The error format must take file, line and token in
// that order. raise does not return, so there is no value for the failing case.
unsigned char HCCompiler::VarType(const char* error) {
  if (TokenIs("int")) return typeINT;
  if (TokenIs("string")) return typeSTRING;
  raise(error, curfile, linenum, token);
}

// Records the return type, name and arguments of a function. The body is skipped unparsed, so
// errors inside it are not noticed here.
void HCCompiler::ParseFuncDecl(scan_t mode) {
  std::unique_ptr<script_function> f(new script_function());
  if (TokenIs("void"))
    f->returntype = typeVOID;
  else if (TokenIs("int"))
    f->returntype = typeINT;
  else if (TokenIs("string"))
    f->returntype = typeSTRING;
  else
    raise("%s(%d) : error: invalid return type: %s", curfile, linenum, token);
  f->core = (unsigned char)target_core;
  GetIdentifierToken();
  CheckNameDup(token);
  f->set_name(token);
  Expect("(");
  int n = 0;
  while (!NextIs(")")) {
    GetToken();
    unsigned char type = VarType("%s(%d): invalid argument type '%s'");
    if (n >= MAX_LOCALS)
      raise("%s(%d): %s has more than %d local variables", curfile, linenum, f->name(), MAX_LOCALS);
    GetIdentifierToken();
    CheckNameDup(token);
    // The function is not in the list until the end, so CheckNameDup cannot catch an argument that
    // has the function's own name; the same goes for an argument repeated in this list.
    if (streq(token, f->name()))
      raise("%s(%d) : error: '%s' : variable has same name as function", curfile, linenum, token);
    if (f->find_local(token) >= 0) raise("%s(%d) : error: '%s' : redefinition", curfile, linenum, token);
    f->add_local(type, token);
    n++;
    if (NextIs(",")) {
      // After a comma another argument must follow, so "(int a,)" is refused here, while "()"
      // never enters the loop.
      GetToken();
      if (NextIs(")")) raise("%s(%d) : syntax error: trailing comma not allowed in argument list", curfile, linenum);
    } else if (!NextIs(")")) {
      GetToken();
      raise("%s(%d) : syntax error: arguments must be separated by commas. found: %s", curfile, linenum, token);
    }
  }
  f->numargs = n;
  Expect(")");
  Expect("{");
  SkipBrackets();
  vprint("func %s found with %d args and shit.\n", f->name(), n);
  // The list takes over the function only now, so a declaration that fails on the way leaves no
  // entry behind.
  functions[target_core].push(f.release());
}

// Reads the member layout of a struct type without giving it any storage; that happens for each
// instance. One type word covers a comma list, as in "int a, b[3];". Member names must also pass
// CheckNameDup, so they cannot repeat a global's name. The ';' after the closing brace is
// optional.
void HCCompiler::ParseStructDecl(scan_t mode) {
  if (mode == scan_other) {
    SkipDeclare();
    return;
  }
  if (mode == scan_map) raise("%s(%d): Cannot declare new structs in map HC!", curfile, linenum);
  GetToken();
  CheckNameDup(token);
  std::unique_ptr<struct_definition> def(new struct_definition());
  SetName(def->name, token);
  Expect("{");
  while (!NextIs("}")) {
    GetToken();
    unsigned char type = VarType("%s(%d): %s is not a valid variable type");
    for (;;) {
      GetToken();
      CheckNameDup(token);
      std::unique_ptr<struct_element> e(new struct_element());
      e->type = type;
      SetName(e->name, token);
      e->size = 1;
      ParseDims(e->name, e->size, e->dimcount, e->dims, MAX_DIMS);
      def->elements.push_back(e.release());
      if (!NextIs(",")) break;
      GetToken();
    }
    Expect(";");
  }
  vprint("struct type declare %s: %d elements \n", def->name, (int)def->elements.size());
  Symbol& sym = symbols_.entry(def->name);
  if (sym.structdef < 0) sym.structdef = (int)structs.size();
  structs.push_back(def.release());
  Expect("}");
  if (NextIs(";")) GetToken();
}

// Declares an instance by flattening it into one global for each member. Member x of instance foo
// becomes byte 1 followed by "foo_x", and that byte keeps it distinct from a global declared as
// foo_x.
void HCCompiler::ParseStructInstance(scan_t mode) {
  if (mode == scan_other) {
    SkipDeclare();
    return;
  }
  if (mode == scan_map) raise("%s(%d): Cannot declare global variables in map HC!", curfile, linenum);
  struct_definition* def = FindStruct(token);
  GetToken();
  CheckNameDup(token);
  std::unique_ptr<struct_instance> inst(new struct_instance());
  SetName(inst->name, token);
  inst->definition = def;
  if (NextIs("[")) {
    Expect("[");
    GetToken();
    // Zero stands for "not an array", so an instance written with [0] is treated like one without
    // brackets.
    inst->arraysize = token_value;
    Expect("]");
  }
  // All members are checked before the instance is registered, so a name that is too long or a
  // member with too many dimensions leaves nothing half declared. An array instance puts its own
  // dimension in front of the member's, which is why such a member must have one to spare.
  for (struct_element* e : def->elements) {
    // The flattened name is byte 1, the instance, '_' and the member, in an 80-byte field.
    if (1 + strlen(inst->name) + 1 + strlen(e->name) > MAX_NAME)
      raise("%s(%d): identifier name %s_%s is too long. (max: %d characters)", curfile, linenum, inst->name,
            e->name, MAX_NAME - 1);
    if (inst->arraysize != 0 && e->dimcount >= MAX_DIMS)
      raise("%s(%d): %s.%s has more than %d dimensions", curfile, linenum, inst->name, e->name, MAX_DIMS);
  }
  struct_instance* in = inst.release();
  Symbol& sym = symbols_.entry(in->name);
  if (sym.instance < 0) sym.instance = (int)struct_instances.size();
  struct_instances.push_back(in);
  vprint("struct instance declared %s of type %s (%d arraysize) \n", in->name, def->name, in->arraysize);
  for (struct_element* e : def->elements) {
    std::string name = std::string(1, '\x01') + in->name + "_" + e->name;
    if (in->arraysize == 0) {
      AddGlobal(e->type == typeSTRING, name.c_str(), e->size, e->dimcount, e->dims, std::string(), false);
    } else {
      // The instance index comes first. For 5 instances with a member m[3], dims is {5, 3} and
      // size is 3 * 5 = 15, so each member's values for all instances lie together.
      int dims[MAX_DIMS] = {in->arraysize};
      for (int i = 0; i < e->dimcount; i++) dims[i + 1] = e->dims[i];
      int size = (int)((uint32_t)e->size * (uint32_t)in->arraysize);
      AddGlobal(e->type == typeSTRING, name.c_str(), size, e->dimcount + 1, dims, std::string(), false);
    }
  }
  Expect(";");
}

// --- Skipping

void HCCompiler::SkipRawString() {
  while (srcofs < srclen_ && at(srcofs) != '"') srcofs++;
  srcofs++;
}

// Expects the type as the current token and declares nothing. For a struct it reads the name and
// the '{' before SkipBrackets, which ParseFuncDecl also calls with the brace already read.
void HCCompiler::SkipDeclare() {
  if (TokenIs("struct")) {
    GetToken(2);
    SkipBrackets();
    if (NextIs(";")) GetToken();
    return;
  }
  while (!TokenIs(";")) {
    if (AtEnd()) raise("%s(%d): Variable declaration doesn't end!", curfile, linenum);
    GetToken();
    // The text of a string is passed over raw, so a ';' inside quotes does not end the
    // declaration.
    if (TokenIs("\"")) SkipRawString();
  }
}

// Unlike SkipDeclare, this reads the type token itself and follows the declaration's syntax name
// by name, so a malformed list raises an error. It ends just after the ';'.
void HCCompiler::SkipVariables() {
  GetToken();
  if (TokenIs("struct")) {
    GetToken(2);
    SkipBrackets();
    if (NextIs(";")) GetToken();
    return;
  }
  for (;;) {
    GetToken();
    while (NextIs("[")) {
      // Reads the '[' and the size; the size is ignored.
      GetToken(2);
      Expect("]");
    }
    if (NextIs("=")) {
      // CollectInitializer is used for where it stops, just before the ',' or ';'; its text is
      // thrown away.
      std::string skipped;
      CollectInitializer(skipped);
    }
    if (NextIs(";")) {
      GetToken();
      return;
    }
    Expect(",");
  }
}

}  // namespace h3
