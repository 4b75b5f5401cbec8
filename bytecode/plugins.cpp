// The plug-in registry: two name maps into one id table, empty unless native code registers
// something. Bad ids and operations are execution errors rather than crashes.
#include "bytecode/plugins.h"

#include <cctype>
#include <map>

#include "core/log.h"

namespace h3 {
namespace HCPlugins {

namespace {
// Functions and variables share one id space; each id names exactly one entry.
struct Entry {
  // Tells which of the two records below is meaningful; Add leaves the other one
  // default-initialised apart from its id.
  int kind;
  std::string name;
  FunctionRecord function;
  VariableRecord variable;
};
std::map<std::string, int> functions;  // lower-case name -> id
std::map<std::string, int> variables;
// Entries are only appended, or dropped all together by reset, so an id stays equal to its index
// here. Growth may move the entries, so a record pointer from functionByIndex or variableByIndex
// holds only until the next registration.
std::vector<Entry> plugins;            // by id
int _currId = 0;

std::string Lower(const char* name) {
  std::string s = name ? name : "";
  // The cast keeps characters above 127 from reaching tolower as negative values, which it does
  // not accept.
  for (char& c : s) c = (char)tolower((unsigned char)c);
  return s;
}

int Add(const char* name, int kind, const FunctionRecord* f, const VariableRecord* v) {
  std::string key = Lower(name);
  // The key leaves both maps, so a name is never a function and a variable at once. Registering
  // "Foo" as a function (id 0) and then "FOO" as a variable (id 1) makes "foo" find the variable,
  // while id 0 still reaches the old function.
  functions.erase(key);
  variables.erase(key);
  Entry e{kind, key, f ? *f : FunctionRecord{}, v ? *v : VariableRecord{}};
  e.function.id = e.variable.id = _currId;
  plugins.push_back(e);
  (kind == kFunction ? functions : variables)[key] = _currId;
  return _currId++;
}
}  // namespace

int registerFunction(const char* name, const FunctionRecord& record) {
  return Add(name, kFunction, &record, nullptr);
}

int registerVariable(const char* name, const VariableRecord& record) {
  return Add(name, kVariable, nullptr, &record);
}

// Table and counter must be reset together, since the next entry goes to index 0 and has to get id
// 0.
void reset() {
  functions.clear();
  variables.clear();
  plugins.clear();
  _currId = 0;
}

bool checkIdentifier(const char* name, Lookup& lookup) {
  lookup = Lookup{};
  if (functions.empty() && variables.empty()) return false;
  std::string key = Lower(name);
  if (auto it = functions.find(key); it != functions.end()) {
    const FunctionRecord& f = plugins[it->second].function;
    lookup.kind = kFunction;
    lookup.id = f.id;
    lookup.type = f.returntype;
    lookup.argtypes = f.argtypes;
    return true;
  }
  if (auto it = variables.find(key); it != variables.end()) {
    const VariableRecord& v = plugins[it->second].variable;
    lookup.kind = kVariable;
    lookup.id = v.id;
    lookup.type = v.type;
    lookup.numindexes = v.numindexes;
    lookup.readable = v.readable;
    lookup.writable = v.writable;
    return true;
  }
  return false;
}

const FunctionRecord* functionByIndex(int id) {
  // The kind test matters because ids are shared: a variable's id is in range here but yields
  // null.
  if (id < 0 || id >= (int)plugins.size() || plugins[id].kind != kFunction) return nullptr;
  return &plugins[id].function;
}

const VariableRecord* variableByIndex(int id) {
  if (id < 0 || id >= (int)plugins.size() || plugins[id].kind != kVariable) return nullptr;
  return &plugins[id].variable;
}

std::string nameOf(int id) {
  if (id < 0 || id >= (int)plugins.size()) return "";
  return plugins[id].name;
}

void execFunction(int id, FunctionContext& context) {
  const FunctionRecord* f = functionByIndex(id);
  // The next line dereferences f, so this relies on script_err not returning.
  if (!f || !f->function) script_err("HCPlugins: no plug-in function with id %d", id);
  f->function(context);
}

void executeVariable(int id, VariableContext& context, int operation) {
  if (operation != 0 && operation != 1)
    script_err("Unexpected operation %d in HCPlugins::readVariable", operation);
  const VariableRecord* v = variableByIndex(id);
  if (!v) script_err("HCPlugins: no plug-in variable with id %d", id);
  // The choice rests on the function pointers alone; the readable and writable flags are only
  // passed on by checkIdentifier.
  auto fn = operation == 0 ? v->read : v->write;
  if (!fn) script_err("HCPlugins: plug-in variable %d cannot be %s", id, operation == 0 ? "read" : "written");
  fn(context);
}

}  // namespace HCPlugins
}  // namespace h3
