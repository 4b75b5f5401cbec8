// The plug-in registry: native functions and variables added to HC without builtin-table
// rows. The compiler asks it about identifiers; the interpreter calls back through contexts.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/string.h"

namespace h3 {

class HCCore;

namespace HCPlugins {

// Built for each plug-in function call: reads the arguments from the code stream in the
// declared order and stores the result in the interpreter's return registers.
struct FunctionContext {
  HCCore* core = nullptr;
  std::function<int()> getInt;
  std::function<string()> getString;
  std::function<void(int)> setInt;
  std::function<void(const string&)> setString;
};

// Built for each plug-in variable access: the index values are evaluated already; a write
// takes the new value off the matching stack with popInt or popString.
struct VariableContext {
  HCCore* core = nullptr;
  std::function<void(int)> setInt;
  std::function<void(const string&)> setString;
  std::function<int()> popInt;
  std::function<string()> popString;
  std::vector<int> indexes;
};

using NativeFunction = std::function<void(FunctionContext&)>;
using NativeVariable = std::function<void(VariableContext&)>;

// Type codes as in the builtin table: 1 int, 3 string, 5 void.
struct FunctionRecord {
  int id = 0;
  std::string argtypes;
  int returntype = 5;
  NativeFunction call;
};

struct VariableRecord {
  int id = 0;
  int type = 1;
  int indexcount = 0;
  bool readable = true;
  bool writable = true;
  NativeVariable read;
  NativeVariable write;
};

enum LookupKind { kNone = 0, kFunction = 1, kVariable = 2 };

struct Lookup {
  int kind = kNone;
  int id = 0;
  int type = 0;          // return type of a function, type of a variable
  std::string argtypes;  // functions
  int indexcount = 0;    // variables
  bool readable = false, writable = false;
};

// Functions and variables share one id space; each id names exactly one record.
struct PluginRecord {
  FunctionRecord* function = nullptr;
  VariableRecord* variable = nullptr;
};

extern std::map<std::string, FunctionRecord> functions;  // by lower-case name
extern std::map<std::string, VariableRecord> variables;  // by lower-case name
extern std::vector<PluginRecord> plugins;                // by id
extern int _currId;

// Nothing in this system registers plug-ins; these exist for native code that wants to.
// A name already registered (either kind) is replaced in place and keeps its id.
int registerFunction(const std::string& name, const std::string& argtypes, int returntype,
                     NativeFunction call);
int registerVariable(const std::string& name, int type, int indexcount, bool readable,
                     bool writable, NativeVariable read, NativeVariable write);
void clear();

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
}  // namespace h3
