// The plug-in registry: native functions and variables added to HC without builtin-table
// rows. The compiler asks it about identifiers; the interpreter calls back through contexts.
#pragma once

#include <string>
#include <vector>

#include "core/string.h"

namespace h3 {

class HCCore;

namespace HCPlugins {

// Built for each plug-in function call: the native function reads its arguments from the
// code stream in its declared order and stores its result in the return registers.
struct FunctionContext {
  HCCore* hc;
  int (*getInt)(HCCore&);                     // the next int argument
  string (*getString)(HCCore&);               // the next string argument
  void (*setInt)(HCCore&, int);               // int_return
  void (*setString)(HCCore&, const string&);  // string_return
};

// Built for each plug-in variable access: the index values are evaluated already; a write
// takes the new value off the matching stack with popInt or popString.
struct VariableContext {
  HCCore* hc;
  void (*setInt)(HCCore&, int);
  void (*setString)(HCCore&, const string&);
  int (*popInt)(HCCore&);
  string (*popString)(HCCore&);
  std::vector<int> indexes;
};

// Type codes as in the builtin table: 1 int, 3 string, 5 void.
struct FunctionRecord {
  int id;
  std::string argtypes;  // one code per argument
  int returntype;
  void (*function)(FunctionContext&);
};

struct VariableRecord {
  int id;
  int type;  // 1 int, 3 string
  int numindexes;
  bool readable, writable;
  void (*read)(VariableContext&);
  void (*write)(VariableContext&);
};

enum LookupKind { kNone = 0, kFunction = 1, kVariable = 2 };

// What the compiler learns about an identifier.
struct Lookup {
  int kind = kNone;
  int id = 0;
  int type = 0;          // return type of a function, type of a variable (1 int, 3 string, 5 void)
  std::string argtypes;  // functions
  int numindexes = 0;    // variables
  bool readable = false, writable = false;
};

// Nothing in this system registers plug-ins; these exist for native code that wants to.
// The name is matched ignoring case; the record's id is assigned here. Registering a name
// again replaces the old entry under a new id.
int registerFunction(const char* name, const FunctionRecord& record);
int registerVariable(const char* name, const VariableRecord& record);
// Empties the registry (tests).
void reset();

// Kind 0 when the name is no plug-in (always, while nothing is registered).
bool checkIdentifier(const char* name, Lookup& lookup);
const FunctionRecord* functionByIndex(int id);  // null for an unknown id
const VariableRecord* variableByIndex(int id);
// The registered (lower-case) name of an id, for the code listing; empty when unknown.
std::string nameOf(int id);

// Unknown ids and missing native functions are execution errors.
void execFunction(int id, FunctionContext& context);
// operation 0 reads, 1 writes; anything else is an error.
void executeVariable(int id, VariableContext& context, int operation);

}  // namespace HCPlugins

// The interpreter's side of the plug-in codes: read the operands at the cursor and call the
// registry (defined with the interpreter).
void PluginCallFunction(HCCore& core, int id);
void PluginReadVariable(HCCore& core, int id);
void PluginWriteVariable(HCCore& core, int id, bool is_string);

}  // namespace h3
