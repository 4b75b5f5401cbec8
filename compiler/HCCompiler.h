// The HC compiler: preprocessor, lexer, declarations, expressions and statements, and the
// compile driver that writes system.xhc and the code blocks of map files. Global `hcc`.
#pragma once

#include <exception>
#include <string>
#include <unordered_map>
#include <vector>

#include "compiler/Chunk.h"
#include "compiler/names.h"
#include "compiler/records.h"
#include "compiler/sourcemap.h"

namespace h3 {

class HCCompiler;
extern HCCompiler* hcc;  // defined with the other start-up globals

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
  char name[NAME_LEN] = {};
  std::vector<struct_element*> elements;
};

struct struct_instance {
  char name[NAME_LEN] = {};
  struct_definition* definition = nullptr;
  int arraysize = 0;  // 0 when the instance is not an array
};

enum scan_t { scan_system = 0, scan_other = 1, scan_map = 2 };

// What GetDebugForOffset answers: the source file and line of a code offset.
struct debug_location {
  char file[NAME_LEN] = {};
  char text[NAME_LEN] = {};  // stays empty
  int line = 0;
};

// The functions of one core with a by-name index of the last one of each name, which is
// what every lookup wants (a later definition hides an earlier one).
class FunctionList {
 public:
  int size() const { return (int)items_.size(); }
  function_t* operator[](int i) const { return items_[i]; }
  void push(function_t* f);
  void clear();               // forgets the records; the owner frees them
  void truncate(int n);       // forgets every record from position n on
  int last(const char* name) const;  // position of the last of that name, or -1
  std::vector<function_t*>& items() { return items_; }
  void swap(FunctionList& other);

 private:
  std::vector<function_t*> items_;
  NameIndex by_name_;
};

class HCCompiler {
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
  // Compiles a map's script without writing anything (the checker tool).
  bool CheckMap(const char* name);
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

  // Run-time recompilation for a development console; nothing in this system calls them.
  void reloadMap();
  void runReload(const char* text);
  void runEval(const char* code);
  void InitEditCode() {}

  // The interpreter mirrors what it loads into cores 1 and 2. The compiler keeps copies of
  // its own, so either side may store its records as it likes.
  void PushFunction(int core, const function_t& f);
  void ClearFunctionList(int core);
  // The interpreter loaded the code file `file` into a core; for a map (core 1) this says
  // which map's record GetDebugForCore consults.
  void CoreLoaded(int core, const char* file);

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
  bool TokenIs(const char* text) const;
  bool NextIs(const char* text);
  bool NextIs(int n, const char* text);
  bool Expect(const char* text);
  void GetIdentifierToken();
  static bool IsKeyword(const char* text);
  static bool streq(const char* a, const char* b);
  int hextoi(char* text);
  bool IsNumberChar(unsigned char c) const { return chr_table[c] == 2; }
  bool IsHexNumberChar(unsigned char c) const;

  char token[2051] = {};
  int token_value = 0;
  int srcofs = 0;
  int linenum = 0;
  char curfile[256] = {};

  // --- Declarations and symbol tables
  void ScanPass(scan_t mode);
  void CheckNameDup(const char* name);
  void CheckIdentifier(const char* name);
  function_t* FetchFunction(const char* name);

  int id_type = 0, id_subtype = 0, id_dims = 0, id_index = 0, id_core = 0, id_access = 0;
  int target_core = 0;
  std::vector<int> visible_cores;
  int first_new_function = 0;
  bool own_core_only = false;
  function_t* current_function = nullptr;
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
  std::unordered_map<std::string, int> define_index_;
  std::string pp_file_;  // file and line being preprocessed, for errline
  int pp_line_ = 0;
  bool preprocessing_ = false;

  // Lexer
  unsigned char at(int ofs) const { return ofs >= 0 && ofs < srclen_ ? src_[ofs] : 0; }
  bool AtEnd();
  // The next token's text, read as NextIs reads it; valid until the next lexer call.
  const char* Peek();
  std::string peek_, peek_save_;
  void ParseIdentifier();
  void ParseNumber();
  void ParsePunc();
  void SetToken(int start, int n);
  void bind_source();
  unsigned char pptbl[256] = {};
  unsigned char chr_table[256] = {};
  const unsigned char* src_ = nullptr;
  int srclen_ = 0;

  // Declarations
  void ParseIntDecl(scan_t mode, bool is_string);
  void ParseFuncDecl(scan_t mode);
  void ParseStructDecl(scan_t mode);
  void ParseStructInstance(scan_t mode);
  void ParseDims(const char* name, int& size, int& dimcount, int* dims, int max_dims);
  void CollectInitializer(std::string& text);
  void SkipRawString();
  void SkipBrackets();
  void SkipDeclare();
  void SkipVariables();
  void AddGlobal(bool is_string, const char* name, int size, int dimcount, const int* dims,
                 const std::string& initializer, bool trace);
  int FindGlobal(bool is_string, const char* name) const;
  struct_definition* FindStruct(const char* name) const;
  NameIndex builtin_index_, hvar_index_, int_index_, string_index_, struct_index_,
      instance_index_;
  // Where each global's initializer was declared, for the statement record.
  std::vector<std::pair<std::string, int>> int_decl_at_, string_decl_at_;

  // Expressions
  void CompileTerm();
  void CompileSubTerm();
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
  bool in_initializers_ = false;
  std::string step_file_;  // while a for's step compiles: where it stands in the source
  int step_line_ = 0;

  // Driver
  bool CompileMapCode(const char* name, bool write);
  void WriteMapCode(const char* name);
  void FreeFunctions(int core, int from);
  static debug_location locate(const SourceMap& map, int offset);
  bool system_lines_tried_ = false;
  std::string loaded_map_;
  bool quiet_ = false;
};

}  // namespace h3
