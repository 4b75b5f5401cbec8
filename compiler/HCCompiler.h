// The HC compiler: preprocessor, lexer, declarations, expressions and statements, and the
// compile driver that writes system.xhc and the code blocks of map files. Global `hcc`.
#pragma once

#include <array>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "bytecode/Chunk.h"
#include "bytecode/codelistener.h"
#include "bytecode/records.h"
#include "bytecode/sourcemap.h"
#include "compiler/names.h"

namespace h3 {

class HCCompiler;
extern HCCompiler* hcc;
// The compiler trace level (halda.cfg key hcverbose): non-zero writes hcc_verbose.txt.
extern int verbose;
// The file name of the loaded map (its path), set by the map engine; null: none known.

// Every compile error is thrown as one of these, carrying the formatted message; the compile
// driver's entry points catch it and keep the text in errmsg.
class CompileError : public std::exception {
 public:
  explicit CompileError(const char* text) : text_(text) {}
  const char* what() const noexcept override { return text_.c_str(); }

 private:
  std::string text_;
};

// One macro: compared case-sensitively and exactly, emitted byte for byte.
struct Define {
  Define(const char* n, const char* v) : name(n), value(v) {}
  std::string name;
  std::string value;
};

// A builtin function, from one row of libfuncs.
struct Builtin {
  unsigned char returntype;  // the digit of the row's return text
  std::string argtypes;      // each argument code minus '0'
  std::string name;
  unsigned char numargs;
};

// An engine variable, from one row of libvars.
struct HVar {
  std::string name;
  int dimcount;  // 0, or 1 when it takes an index
};

struct struct_definition {
  struct_definition() = default;
  struct_definition(const struct_definition&) = delete;
  struct_definition& operator=(const struct_definition&) = delete;
  ~struct_definition() {
    for (struct_element* e : elements) delete e;
  }
  char name[NAME_LEN] = {};
  std::vector<struct_element*> elements;  // owned
};

struct struct_instance {
  char name[NAME_LEN] = {};
  struct_definition* definition = nullptr;
  int arraysize = 0;  // 0 when the instance is not an array
  // The global each member was found as (-2: not looked up yet), while the globals are
  // those of generation `globals`.
  std::vector<int> member_globals;
  unsigned globals = 0;
};

enum scan_t { scan_system = 0, scan_other = 1, scan_map = 2 };

// What GetDebugForOffset answers: the source file and line of a code offset.
struct debug_location {
  char file[NAME_LEN] = {};
  char text[NAME_LEN] = {};  // stays empty
  int line = 0;
};

// A function as the compiler keeps it: the fields of function_t in a few dozen bytes instead
// of its 8 KB (the names of the function and of its locals in one string, a type byte per
// local), which adds up in big scripts. write() puts out the function_t the code files carry.
struct script_function {
  script_function() = default;
  explicit script_function(const function_t& f);
  const char* name() const { return names_.c_str(); }
  void set_name(const char* name);  // at most MAX_NAME characters; before the first local
  // The i-th local's name and type code, parameters first (type 0 beyond the locals).
  const char* localname(int i) const;
  unsigned char localtype(int i) const { return i >= 0 && i < numlocals ? (unsigned char)types_[(size_t)i] : 0; }
  // The first local of that name (of n characters), case ignored; -1: none.
  int find_local(const char* name, int n) const;
  int find_local(const char* name) const;  // the same, the length not known
  void add_local(unsigned char type, const char* name);  // numlocals grows by one
  void drop_locals_from(int n);                          // numlocals becomes n
  function_t record() const;
  bool write(ByteSink& out) const { return record().write(out); }

  int numargs = 0;
  int numlocals = 0;
  int returntype = 0;
  int codeofs = 0;
  int codeend = 0;
  unsigned char core = 0;

 private:
  const char* first_local() const { return names_.c_str() + name_size_; }
  std::string names_{'\0'};  // the function's name and NUL, then each local (see localname)
  std::string types_;        // the type code of each local
  size_t name_size_ = 1;     // the function's name with its NUL
};

// The functions of one core with a by-name index of the last one of each name, which is
// what every lookup wants (a later definition hides an earlier one).
class FunctionList {
 public:
  int size() const { return (int)items_.size(); }
  script_function* operator[](int i) const { return items_[i]; }
  void push(script_function* f);
  void clear();               // forgets the records; the owner frees them
  void truncate(int n);       // forgets every record from position n on
  int last(const char* name) const { return by_name_.find(name); }  // the last of that name, or -1
  int last(const NameIndex::Key& key) const { return by_name_.find(key); }
  void swap(FunctionList& other);
  unsigned version() const { return version_; }  // changes with every change of the list

 private:
  std::vector<script_function*> items_;
  NameIndex by_name_;
  unsigned version_ = 0;
};

class HCCompiler : public CodeListener {
 public:
  // quiet: a compiler for lookups and tools that neither deletes nor writes the trace file.
  explicit HCCompiler(bool quiet = false);
  ~HCCompiler();
  HCCompiler(const HCCompiler&) = delete;
  HCCompiler& operator=(const HCCompiler&) = delete;

  // --- Compile driver (the results are true on success; on false errmsg holds the text)
  bool CompileAll();       // system.hc into core 0, in memory
  void ExportSystemXHC();  // writes system.xhc from the tables of CompileAll
  bool CompileMaps();      // the script of every map that has one, into its map file
  bool CompileMap(const char* name);  // name.hc into the code block of name.map
  // Compiles a map's script without writing anything (the checker tools); `names`, if
  // given, receives the names of the functions the script defines.
  bool CheckMap(const char* name, std::vector<std::string>* names = nullptr);
  // existing: the interpreter's code of the core, which appended code continues.
  bool CompileOther(const char* source_name, int core, bool append, bool own_core_only,
                    const std::vector<int>& cores, const Chunk* existing = nullptr);

  // The file and line of the statement at a code offset of core 0, from the record kept by
  // the last system compilation; a compiler that has none compiles system.hc quietly first.
  debug_location GetDebugForOffset(int offset);
  // The same for the code of a map (core 1), by the map's name without extension.
  debug_location GetDebugForMapOffset(const char* mapname, int offset);
  // The location of an offset in the code of any core: core 0 as GetDebugForOffset, core 1
  // the map last loaded (CoreLoaded), core 2 the code CompileOther compiled for it.
  debug_location GetDebugForCore(int core, int offset);

  void InitEditCode() {}

  // The interpreter mirrors what it loads into cores 1 and 2. The compiler keeps copies of
  // its own, so either side may store its records as it likes.
  void PushFunction(int core, const function_t& f) override;
  void ClearFunctionList(int core) override;
  // The interpreter loaded the code file `file` into a core; for a map (core 1) this says
  // which map's record GetDebugForCore consults.
  void CoreLoaded(int core, const char* file) override;
  bool Locate(int core, int offset, std::string& file, int& line) override;

  void vprint(const char* format, ...) __attribute__((format(printf, 2, 3)));

  char errmsg[2048] = {};
  // Warnings of the last compilation (macro redefinitions), also written to the log.
  std::vector<std::string> warnings;
  // Where the last compile error was raised (for messages that carry no location).
  char errfile[256] = {};
  int errline = 0;

  // --- State visible to tests and the checker
  int total_lines = 0;
  Chunk source;  // the preprocessed stream
  Chunk output;  // the code being compiled
  std::vector<Define*> defines;
  std::vector<std::string> include_stack;
  std::vector<Builtin*> builtins;
  std::vector<HVar*> hvars;
  std::vector<int_t*> global_ints;
  std::vector<string_t*> global_strings;
  std::vector<struct_definition*> structs;
  std::vector<struct_instance*> struct_instances;
  FunctionList functions[3];
  int next_int_offset = 0, next_string_offset = 0;
  bool compiling_system = false;

  // --- Preprocessor
  bool PreProcess(const char* name);
  bool Process(const char* name);
  void Init_pptbl();
  void pp_filetag(const char* name);
  void pp_linetag(int line);
  static void stripdefinevalue(std::string& text);
  static int zstrcmp(const char* a, const char* b);
  void AddSourceFile(const char*) {}

  // --- Lexer
  void Init_Lexical();
  void ParseWhitespace();
  void GetToken();
  void GetToken(int n);
  bool TokenIs(const char* text) const { return streq(token, text); }
  bool NextIs(const char* text) { return streq(Peek(), text); }
  bool NextIs(int n, const char* text);
  bool Expect(const char* text) {
    GetToken();
    if (!TokenIs(text)) ExpectFailed(text);
    return true;
  }
  [[noreturn]] void ExpectFailed(const char* text);
  void GetIdentifierToken();
  static bool IsKeyword(const char* text);
  static bool streq(const char* a, const char* b) {
    // Most comparisons fail at the first character; most that do not are of one-character
    // texts (punctuation).
    unsigned char x = (unsigned char)a[0], y = (unsigned char)b[0];
    if (x != y && (x | 32) != (y | 32)) return false;
    if (x == y && (!x || !a[1])) return !x || !b[1];
    return streq_rest(a, b);
  }
  static bool streq_rest(const char* a, const char* b);
  int hextoi(char* text);
  bool IsNumberChar(unsigned char c) const { return chr_table[c] == 2; }
  bool IsHexNumberChar(unsigned char c) const;

  // The current token's text, NUL-terminated: one of two buffers of 2051 bytes, so that a
  // peek can read the next token beside it (see Peek).
  char* token = token_buf_[0];
  int token_value = 0;
  int srcofs = 0;
  int linenum = 0;
  char curfile[256] = {};

  // --- Declarations and symbol tables
  void ScanPass(scan_t mode);
  void CheckNameDup(const char* name);
  void CheckIdentifier(const char* name);
  script_function* FetchFunction(const char* name);

  int id_type = 0, id_subtype = 0, id_dims = 0, id_index = 0, id_core = 0, id_access = 0;
  // The name CheckIdentifier was given last, when that was the token: the lookup of a dotted
  // engine variable reads on over the name, so the text is kept for the messages then.
  const char* id_name() const { return id_read_on_ ? unresolved_.c_str() : token; }
  bool id_read_on_ = false;
  std::string unresolved_;
  int target_core = 0;
  std::vector<int> visible_cores;
  int first_new_function = 0;
  bool own_core_only = false;
  script_function* current_function = nullptr;
  int current_return_type = 0;

  // --- Expressions and statements
  void CompileOperand();
  void CompileString();
  void CompileFunction();
  void CompileStatement();
  void CompileGlobalInitializers();
  void CompilePass();
  void CompileMapPass();
  void CompileOtherPass(const Chunk* existing);  // existing: the core's code to append to
  void CompileFunctions();

  bool debug_stop = false;
  int debug_offset = 0;

  // The statement locations of the last compilation of each kind.
  SourceMap system_lines;
  std::unordered_map<std::string, SourceMap> map_lines;  // by lower-case map name
  SourceMap other_lines[3];

 private:
  [[noreturn]] void raise(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void catch_error(const CompileError& e);
  void setup_core(int core, const std::vector<int>& visible, bool own_only);

  // Preprocessor
  void pp_include(const char*& p);
  void pp_define(const char*& p);
  void pp_emit(const void* bytes, int n);
  // Views of the names in `defines`, whose records never move or change their name.
  std::unordered_map<std::string_view, int> define_index_;
  // For each first character, the lengths of the macro names that start with it (bit 63:
  // 63 or more), so that most identifiers are known to be no macro without a lookup.
  uint64_t macro_lengths_[256] = {};
  static uint64_t LengthBit(int n) { return uint64_t(1) << (n < 63 ? n : 63); }
  void AddDefine(const char* name, const char* value);
  bool MacroMayBe(const char* name, int n) const;
  unsigned char* pp_room(int n);  // n more bytes at the end of the stream
  std::string pp_file_;  // file and line being preprocessed, for errline
  int pp_line_ = 0;
  bool preprocessing_ = false;

  // Lexer
  unsigned char at(int ofs) const { return (unsigned)ofs < (unsigned)srclen_ ? src_[ofs] : 0; }  // srclen_ >= 0
  bool AtEnd();
  // ParseWhitespace for the common cases inline: nothing, or one space, before the token.
  void SkipBlank() {
    if (srcofs >= 0 && srcofs + 1 < srclen_) {
      unsigned char c = src_[srcofs];
      if (c > 32) return;
      if (c == ' ' && src_[srcofs + 1] > 32) {
        srcofs++;
        return;
      }
      if (srcofs == ws_from_) {  // read before (by a peek): as ParseWhitespace takes it
        srcofs = ws_to_;
        if (ws_line_ >= 0) {
          linenum = ws_line_;
          line_tags_++;
        }
        return;
      }
    }
    ParseWhitespace();
  }
  // The next token's text, read as NextIs reads it; valid until the next lexer call.
  const char* Peek() {
    if (TakeKept()) return cache_text_;
    int save = srcofs;
    SkipBlank();
    if (cache_at_ == srcofs) {
      srcofs = save;
      return cache_text_;
    }
    return PeekUncached(save);
  }
  // The token kept was read from here: the blanks before it need no reading again, only the
  // line their last tag gave. False when it was read from elsewhere.
  bool TakeKept() {
    if (srcofs != cache_from_ || cache_at_ < 0) return false;
    if (cache_line_ >= 0) {
      linenum = cache_line_;
      line_tags_++;
    }
    return true;
  }
  // Notes where the token just kept was read from: `from`, before the blanks that SkipBlank
  // has just passed up to `to`, when those held no file tag.
  void KeepFrom(int from, int to) {
    cache_line_ = -1;
    if (from < 0 || to - from <= 1) {
      cache_from_ = from;  // no blank or one: no tag
    } else if (ws_from_ == from && ws_to_ == to) {
      cache_from_ = from;
      cache_line_ = ws_line_;
    } else {
      cache_from_ = -1;
    }
  }
  const char* PeekUncached(int save);
  void set_text(const unsigned char* text, int length);
  // The token read last (by GetToken or Peek) is kept: its start, end, value and buffer.
  // Every token but the byte that starts none depends only on the bytes from its start, so
  // reading at that start again takes it as it is.
  void claim_token();  // the current buffer is about to be written
  char token_buf_[2][2051] = {};
  char* cache_text_ = nullptr;
  int cache_at_ = -1, cache_end_ = 0, cache_value_ = 0;
  int cache_from_ = -1, cache_line_ = -1;  // see TakeKept
  int ws_from_ = -1, ws_to_ = 0, ws_line_ = -1;  // the blanks and tags read last
  unsigned line_tags_ = 0, file_tags_ = 0;  // how many tags have set linenum and curfile
  unsigned curfile_gen_ = 0;  // counts every change of curfile
  void ParseIdentifier();
  void ParseNumber();
  bool FastWord(char* to, int& value);
  void ParsePunc();
  void SetToken(int start, int n);
  void bind_source();
  unsigned char pptbl[256] = {};
  // From pptbl: bytes copied as they are (punctuation but /, digits, $), bytes of a word.
  bool pp_plain_[256] = {}, pp_word_[256] = {};
  unsigned char chr_table[256] = {};
  const unsigned char* src_ = nullptr;
  int srclen_ = 0;

  // Declarations
  void ParseIntDecl(scan_t mode, bool is_string);
  void ParseFuncDecl(scan_t mode);
  // The type word just read, int or string; anything else raises `error` (file, line, word).
  unsigned char VarType(const char* error);
  void ParseStructDecl(scan_t mode);
  void ParseStructInstance(scan_t mode);
  void ParseDims(const char* name, int& size, int& dimcount, int* dims, int max_dims);
  void CollectInitializer(std::string& text);
  void SkipRawString();
  void SkipBrackets();
  std::vector<std::pair<std::string, int>> open_blocks_;  // SkipBrackets: file and line of each
  // Reads on to just past the next token that is the one-character punctuation `target`,
  // as "read tokens until the next is target, then read it" does; false, with nothing
  // read, when that needs the token reader itself.
  bool SkipToToken(unsigned char target);
  void SkipDeclare();
  void SkipVariables();
  void AddGlobal(bool is_string, const char* name, int size, int dimcount, const int* dims,
                 const std::string& initializer, bool trace);
  int FindGlobal(bool is_string, const char* name) const;
  unsigned globals_gen_ = 1;  // changes with every change of the globals
  struct_definition* FindStruct(const char* name) const;
  SymbolIndex symbols_;  // builtins, engine variables, globals, struct types and instances
  // What CheckIdentifier found for a name of the tables when it was no local of the function:
  // a small table by hash, good while the tables, the function lists and the cores searched
  // are as they were (the stamp).
  struct Found {
    uint32_t hash = 0;
    int length = -1;
    unsigned char lowered[24];
    char text[24];  // as it was written the first time (most names keep their spelling)
    int type, subtype, index, dims, core;
  };
  static constexpr int kFound = 256;
  std::vector<Found> found_;  // kFound of them once used (compilers also live on stacks)
  unsigned found_stamp_[5] = {~0u, 0, 0, 0, 0};
  unsigned cores_gen_ = 0;  // changes whenever the cores searched are set
  Found* FoundEntry(const NameIndex::Key& key);
  void Remember(Found* f, const NameIndex::Key& key);
  // For each local of locals_of_ (the function being compiled): whether a builtin, function,
  // engine variable or global of its name comes first in CheckIdentifier's search.
  void NoteLocals(int from);
  const script_function* locals_of_ = nullptr;
  std::vector<bool> local_hidden_;
  // Where each global's initializer was declared, for the statement record.
  std::vector<std::pair<std::string, int>> int_decl_at_, string_decl_at_;

  // Expressions
  const char* CompileTerm();
  const char* CompileSubTerm();
  void CompileAtom();
  void ProcessString();
  void EmitStringLiteral();
  void HandleLibraryFunc(int index);
  void HandleUserFunc(int core, int index);
  void HandlePluginFunc(int index);
  void CompileIndexes(int count);
  // Member access of a struct instance; emits the source (or category) code and operands.
  // want_string: the member must be a string (string expressions), else an int.
  // Returns the member's type when either kind is allowed (assignments).
  int MemberAccess(int instance, bool want_string, bool any_type);
  int nest_ = 0;
  struct Nest {
    explicit Nest(HCCompiler& c);
    ~Nest() { c_.nest_--; }
    HCCompiler& c_;
  };

  // Statements
  void HandleAssign(const char* name);
  void HandleIf();
  void HandleWhile();
  void HandleFor();
  void HandleSwitch();
  void HandleReturn();
  void CompileBody();
  void DeclareLocals();
  void record_line(int offset);
  SourceMap* lines_ = nullptr;  // where statement locations go during this compilation
  // curfile as interned in lines_, while curfile_gen_ is still file_gen_.
  const SourceMap* file_map_ = nullptr;
  unsigned file_gen_ = 0;
  int file_at_ = -1;
  bool in_initializers_ = false;
  std::string step_file_;  // while a for's step compiles: where it stands in the source
  int step_line_ = 0;

  // Driver
  bool CompileMapCode(const char* name, bool write, std::vector<std::string>* names = nullptr);
  void WriteMapCode(const char* name);
  void FreeFunctions(int core, int from);
  static debug_location locate(const SourceMap& map, int offset);
  bool system_lines_tried_ = false;
  std::string loaded_map_;
  bool quiet_ = false;
};

}  // namespace h3
