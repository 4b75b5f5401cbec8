// The records of global variables and functions shared by the compiler, the compiled-code
// files and the interpreter, with their exact file layouts (little-endian, no padding).
#pragma once

#include <cstdio>
#include <string>

#include "bytecode/Chunk.h"

namespace h3 {

// Type codes of variables, locals, members and function results.
enum hc_type : int { typeINT = 1, typeFLOAT = 2, typeSTRING = 3, typeVOID = 5 };

// The name fields are 80 bytes with a NUL, so names hold at most 79 characters.
constexpr int NAME_LEN = 80;
constexpr int MAX_NAME = NAME_LEN - 1;
constexpr int MAX_DIMS = 8;
// localtypes is 60 bytes, so a function has at most 60 locals, parameters included.
constexpr int MAX_LOCALS = 60;
// localnames keeps 100 slots, one per local int index the interpreter accepts.
constexpr int LOCALNAME_SLOTS = 100;
// The most elements the global int and string storages hold. The console this runs on has
// 64 MB, so no real game comes near these; the compiler refuses more, the loader too.
constexpr int MAX_INT_STORAGE = 1 << 24;
constexpr int MAX_STRING_STORAGE = 1 << 22;

// Copies at most MAX_NAME characters of src into a name field and ends it with a NUL.
void SetName(char (&dst)[NAME_LEN], const char* src);

// A global int or string variable. File layout:
//   0 name (the whole 80-byte field)  80 offset  84 size  88 dimcount  92 dims[0..dimcount-1]
struct var_t {
  char name[NAME_LEN] = {};
  int offset = 0;         // first slot in the int (or string) storage
  int size = 0;           // element count: product of the dims, 1 for a scalar
  int dimcount = 0;       // 0..MAX_DIMS
  int dims[MAX_DIMS] = {};
  std::string initializer;  // source text starting with '=', or empty; never written to files

  bool write(ByteSink& out) const;
  bool write(FILE* f) const;
  bool write(Chunk& c) const;  // at the cursor
  // Replaces the record by the next one of the source; the initializer becomes empty.
  // False when the bytes end early or dimcount is outside 0..MAX_DIMS (the record is then
  // left zeroed up to what was read; the stream cannot be trusted beyond that point).
  bool read(ByteSource& in);
  bool read(FILE* f);
  bool read(VFILE* f);
  bool read(Chunk& c);  // from the cursor
};

struct int_t : var_t {};
struct string_t : var_t {};

// A script function. File layout:
//   0 numargs  4 numlocals  8 returntype  12 codeofs  16 codeend  20 core (1 byte)  21 name (80)
//   101 localtypes[0..numlocals-1] (1 byte each)  101+numlocals localnames (80 bytes each)
struct function_t {
  char name[NAME_LEN] = {};
  unsigned char localtypes[MAX_LOCALS] = {};         // type code of each local, params first
  char localnames[LOCALNAME_SLOTS][NAME_LEN] = {};  // name of each local, same order
  int numargs = 0;
  int numlocals = 0;   // parameters included
  int returntype = 0;  // typeINT, typeSTRING or typeVOID
  int codeofs = 0;     // first byte of the body in its core's code block
  int codeend = 0;     // just past the body's final opRETURN
  unsigned char core = 0;

  bool write(ByteSink& out) const;
  bool write(FILE* f) const;
  bool write(Chunk& c) const;
  // False when the bytes end early or numlocals is outside 0..MAX_LOCALS.
  bool read(ByteSource& in);
  bool read(FILE* f);
  bool read(VFILE* f);
  bool read(Chunk& c);
};

// A member of a struct type; flattened into one global per instance member by the compiler.
struct struct_element {
  unsigned char type = 0;  // typeINT or typeSTRING
  char name[NAME_LEN] = {};
  int size = 0;
  int dimcount = 0;
  int dims[MAX_DIMS] = {};
};

}  // namespace h3
