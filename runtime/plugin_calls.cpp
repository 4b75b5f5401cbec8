// The interpreter's side of the plug-in codes: operands read at the cursor, contexts built
// for the registry's native functions, results through the return registers.
#include "bytecode/opcodes.h"
#include "bytecode/plugins.h"
#include "runtime/HCCore.h"

namespace h3 {

namespace {
// Adapters with the plain signatures the plug-in contexts expect. GetInt and GetString consume
// code at the cursor on every call, so a native function must fetch its arguments once each and in
// order.
int GetInt(HCCore& c) { return c.ResolveOperand(); }
string GetString(HCCore& c) { return c.ResolveString(); }
void SetInt(HCCore& c, int v) { c.int_return = v; }
void SetString(HCCore& c, const string& v) { c.string_return = v; }
int PopInt(HCCore& c) { return c.PopInt(); }
string PopString(HCCore& c) { return c.PopString(); }

// Evaluates one operand per index, in order, which moves the cursor past them. It must therefore
// run before the assignment operator or value is read.
HCPlugins::VariableContext VariableContextFor(HCCore& core, const HCPlugins::VariableRecord& v) {
  HCPlugins::VariableContext context{&core, SetInt, SetString, PopInt, PopString, {}};
  for (int i = 0; i < v.numindexes; i++) context.indexes.push_back(core.ResolveOperand());
  return context;
}
}  // namespace

void PluginCallFunction(HCCore& core, int id) {
  if (!HCPlugins::functionByIndex(id)) core.hcerr("HC Execution error: no plug-in function %d", id);
  HCPlugins::FunctionContext context{&core, GetInt, GetString, SetInt, SetString};
  HCPlugins::execFunction(id, context);
}

void PluginReadVariable(HCCore& core, int id) {
  const HCPlugins::VariableRecord* v = HCPlugins::variableByIndex(id);
  if (!v) core.hcerr("HC Execution error: no plug-in variable %d", id);
  HCPlugins::VariableContext context = VariableContextFor(core, *v);
  HCPlugins::executeVariable(id, context, 0);
}

// The code holds the indexes, then the operator byte, then the value if the operator takes one.
// The result is pushed on the stack, from which the plug-in's write handler can pop it through the
// context.
void PluginWriteVariable(HCCore& core, int id, bool is_string) {
  const HCPlugins::VariableRecord* v = HCPlugins::variableByIndex(id);
  if (!v) core.hcerr("HC Execution error: no plug-in variable %d", id);
  HCPlugins::VariableContext context = VariableContextFor(core, *v);
  int op = core.GrabC();
  if (is_string) {
    if (op != asgSET) core.hcerr("HC execution error: Corrupt string assignment");
    core.PushString(core.ResolveString());
  } else {
    int value = 0;
    // Operators other than plain set need the old value. The copied context reuses the indexes
    // already evaluated, as resolving them again would eat the following code. The register is
    // saved in value before the right-hand operand is resolved, which might overwrite it.
    if (op != asgSET) {
      // The current value is what the plug-in's read operation leaves in the register.
      HCPlugins::VariableContext read = context;
      HCPlugins::executeVariable(id, read, 0);
      value = core.int_return;
    }
    switch (op) {
      case asgSET: value = core.ResolveOperand(); break;
      // Unsigned arithmetic makes overflow wrap instead of being undefined: 2147483647 plus 1
      // becomes -2147483648.
      case asgINC: value = (int)((unsigned)value + 1u); break;
      case asgDEC: value = (int)((unsigned)value - 1u); break;
      case asgADD: value = (int)((unsigned)value + (unsigned)core.ResolveOperand()); break;
      case asgSUB: value = (int)((unsigned)value - (unsigned)core.ResolveOperand()); break;
      default: core.hcerr("HC Execution error: Invalid assignment operator %d.", op);
    }
    core.PushInt(value);
  }
  HCPlugins::executeVariable(id, context, 1);
}

}  // namespace h3
