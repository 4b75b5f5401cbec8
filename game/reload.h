// Run-time recompilation for a development console and the reload key: compile with the
// compiler, then load the result into the interpreter `hc`.
#pragma once

namespace h3 {

class HCCompiler;

// The loaded map's file name (by default current_map's path; tests put a stand-in here);
// reloading the current map and "(Current Map HC)" need it.
extern const char* (*hcc_map_path)();

// Recompiles the current map's script and restarts the map with it. False on a compile
// error (the text is in cc.errmsg), when the map keeps the code it had.
bool ReloadMap(HCCompiler& cc);
// The reload key (F5): ReloadMap with the program's compiler `hcc`; a compile error is
// logged and written to standard error, and the game goes on.
void ReloadKey();
// Compiles a file and adds its functions to a loaded core ("(Current Map HC)": the map's).
void RunReload(HCCompiler& cc, const char* text);
// Compiles a piece of code into a temporary function and runs it at once.
void RunEval(HCCompiler& cc, const char* code);

}  // namespace h3
