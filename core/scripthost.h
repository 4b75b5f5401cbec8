// The seam through which the layers below the interpreter run script functions (key and
// button hooks, the timer and render hooks, map start-up functions, zone and entity events)
// and load a map's code block. The interpreter installs it when it is created; until then
// nothing runs and no script counts as running.
#pragma once

namespace h3 {

struct VFILE;

struct ScriptHost {
  bool (*call)(const char* name) = nullptr;  // runs the named function; false when none has it
  int (*depth)() = nullptr;                  // nesting of calls by name; 0: no script is running
  void (*loadMapCode)(VFILE* f) = nullptr;   // loads a map's code block into the map-code slot
};

extern ScriptHost script_host;

// Runs the script function of that name if a loaded one has it; false otherwise.
inline bool RunScript(const char* name) { return script_host.call && script_host.call(name); }
// Whether a script called by name is running (the map engine's inhc > 0 test).
inline bool ScriptRunning() { return script_host.depth && script_host.depth() > 0; }

}  // namespace h3
