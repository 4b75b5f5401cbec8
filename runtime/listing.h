// The code listing system.hcd: global variables, then every function of every core with its
// signature, locals and a disassembly of its body as HC-like text (HCCore::Decompile).
#pragma once

#include <string>

namespace h3 {

class HCCore;
struct function_t;

// The body of one function of a core as listing lines (each ending in "\n"), indented one
// level: statements in HC form, jumps as "goto @offset;" with "@offset:" label lines at
// their targets. False when the body holds bytes that are no valid code; out then ends
// with the last line before them (Decompile makes that its fatal error).
bool ListFunctionBody(const HCCore& core, int coreindex, const function_t& f, std::string& out);

// The complete text of one function: signature, locals, body, closing brace, blank line.
bool ListFunction(const HCCore& core, int coreindex, const function_t& f, std::string& out);

}  // namespace h3
