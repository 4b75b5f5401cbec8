// The plug-in registry: two name maps and one id table, empty unless native code registers
// something. Bad ids and operations are execution errors rather than crashes.
#include "runtime/plugins.h"

#include <cctype>

#include "core/log.h"

namespace h3 {
namespace HCPlugins {

// These four variables are one shared state. The maps own the records under lower-case names, and
// plugins, indexed by id, points into them. That works because std::map nodes keep their address
// while other entries come and go; an erased node's id slot must be rewritten.
std::map<std::string, FunctionRecord> functions;
std::map<std::string, VariableRecord> variables;
std::vector<PluginRecord> plugins;
int _currId = 0;

static std::string lower(const std::string& name) {
  std::string s = name;
  // The cast matters because tolower is undefined for negative values other than EOF, which a
  // signed char can hold.
  for (char& c : s) c = (char)tolower((unsigned char)c);
  return s;
}

// Adds an empty slot and returns its index. _currId equals the size of plugins before the push, so
// the first id is 0 and the caller can fill plugins[id] at once.
static int take_id() {
  plugins.push_back(PluginRecord{});
  return _currId++;
}

// A name lives in only one of the two maps and keeps its id when registered again. If "Foo" was
// variable 4, registering it as a function removes the variable, reuses id 4 and makes plugins[4]
// point to the function alone, so code holding id 4 now reaches the function.
int registerFunction(const std::string& name, const std::string& argtypes, int returntype,
                     NativeFunction call) {
  std::string key = lower(name);
  auto old = variables.find(key);
  int id;
  if (old != variables.end()) {
    // The id is copied out first, because erase invalidates old.
    id = old->second.id;
    variables.erase(old);
  } else if (functions.count(key)) {
    id = functions[key].id;
  } else {
    id = take_id();
  }
  FunctionRecord& r = functions[key];
  r = FunctionRecord{id, argtypes, returntype, std::move(call)};
  plugins[id] = PluginRecord{&r, nullptr};
  return id;
}

// Mirrors registerFunction: a function of the same name is removed and its id passes to the
// variable.
int registerVariable(const std::string& name, int type, int indexcount, bool readable,
                     bool writable, NativeVariable read, NativeVariable write) {
  std::string key = lower(name);
  auto old = functions.find(key);
  int id;
  if (old != functions.end()) {
    id = old->second.id;
    functions.erase(old);
  } else if (variables.count(key)) {
    id = variables[key].id;
  } else {
    id = take_id();
  }
  VariableRecord& r = variables[key];
  r = VariableRecord{id, type, indexcount, readable, writable, std::move(read), std::move(write)};
  plugins[id] = PluginRecord{nullptr, &r};
  return id;
}

// Numbering restarts at 0, so ids handed out earlier must not be used afterwards; they may later
// name something else.
void clear() {
  functions.clear();
  variables.clear();
  plugins.clear();
  _currId = 0;
}

// Resets lookup first, so a miss leaves no stale fields. An empty registry returns before the name
// is lowered, and a null name is treated as an empty one.
bool checkIdentifier(const char* name, Lookup& lookup) {
  lookup = Lookup{};
  if (functions.empty() && variables.empty()) return false;
  std::string key = lower(name ? name : "");
  auto f = functions.find(key);
  if (f != functions.end()) {
    lookup.kind = kFunction;
    lookup.id = f->second.id;
    lookup.type = f->second.returntype;
    lookup.argtypes = f->second.argtypes;
    return true;
  }
  auto v = variables.find(key);
  if (v != variables.end()) {
    lookup.kind = kVariable;
    lookup.id = v->second.id;
    lookup.type = v->second.type;
    lookup.indexcount = v->second.indexcount;
    lookup.readable = v->second.readable;
    lookup.writable = v->second.writable;
    return true;
  }
  return false;
}

// Null covers both an id out of range and an id that belongs to a variable, since each slot has
// just one of its pointers set.
const FunctionRecord* functionByIndex(int id) {
  if (id < 0 || id >= (int)plugins.size()) return nullptr;
  return plugins[id].function;
}

const VariableRecord* variableByIndex(int id) {
  if (id < 0 || id >= (int)plugins.size()) return nullptr;
  return plugins[id].variable;
}

// Searches both maps linearly and returns the lower-case key, not the spelling used at
// registration; an unknown id gives an empty string.
std::string nameOf(int id) {
  for (const auto& f : functions)
    if (f.second.id == id) return f.first;
  for (const auto& v : variables)
    if (v.second.id == id) return v.first;
  return "";
}

void execFunction(int id, FunctionContext& context) {
  const FunctionRecord* f = functionByIndex(id);
  if (!f || !f->call) script_err("HCPlugins: no plug-in function with id %d", id);
  f->call(context);
}

// Operation 0 runs the read handler and 1 the write handler. Whether the access is possible is
// decided by the handler being set, so a variable registered without a write handler raises a
// script error when assigned.
void executeVariable(int id, VariableContext& context, int operation) {
  if (operation != 0 && operation != 1)
    script_err("Unexpected operation %d in HCPlugins::readVariable", operation);
  const VariableRecord* v = variableByIndex(id);
  if (!v) script_err("HCPlugins: no plug-in variable with id %d", id);
  const NativeVariable& fn = operation == 0 ? v->read : v->write;
  if (!fn) script_err("HCPlugins: plug-in variable %d cannot be %s", id, operation == 0 ? "read" : "written");
  fn(context);
}

}  // namespace HCPlugins
}  // namespace h3
