// Run-time recompilation for a development console: recompiling the current map, adding
// a file's functions to a loaded core, and running a piece of code at once.
#include <cstdio>
#include <string>

#include "game/reload.h"

#include "compiler/HCCompiler.h"
#include "core/log.h"
#include "core/text.h"
#include "engine/globals.h"
#include "engine/map.h"
#include "files/replacefile.h"
#include "files/vfile.h"
#include "game/startup.h"
#include "runtime/HCCore.h"

namespace h3 {

static const char* LoadedMapPath() { return current_map ? current_map->path : ""; }
const char* (*hcc_map_path)() = LoadedMapPath;

namespace {

// The loaded map's file name without extension; empty when no map is loaded.
std::string CurrentMapName() {
  if (!current_map || !hcc_map_path) return std::string();
  return stripext(hcc_map_path());
}

// Loads a temporary code file into a core, patching calls of same-named functions.
void LoadTempCode(const std::string& file, int core, bool append) {
  VFILE* f = vopen(file.c_str());
  if (!f) err("RunString: Couldn't open temp compiled code file.");
  hc->LoadCore(f, core, append, true);
  vclose(f);
}

}  // namespace

bool ReloadMap(HCCompiler& cc) {
  if (releasemode) err("Can't reload map in release mode!");
  std::string name = CurrentMapName();
  if (name.empty()) return true;
  if (Exist((name + ".hc").c_str()) && !cc.CompileMap(name.c_str())) {
    showMessageBox(cc.errmsg);
    return false;
  }
  // The frame loop ends and loads the map again, with its new code.
  die = true;
  done = true;
  return true;
}

void ReloadKey() {
  if (!hcc) return;
  if (CurrentMapName().empty()) {
    log("F5: no map is loaded, nothing to reload");
    return;
  }
  log("F5: reloading %s", CurrentMapName().c_str());
  if (ReloadMap(*hcc)) return;
  log("F5: the map keeps its old code: %s", hcc->errmsg);
  fprintf(stderr, "%s\n", hcc->errmsg);
  fflush(stderr);
}

void RunReload(HCCompiler& cc, const char* text) {
  if (releasemode) err("Can't reload code in release mode!");
  std::string source = text;
  int core = 0;
  if (source == "(Current Map HC)") {
    std::string name = CurrentMapName();
    source = name + ".hc";
    core = 1;
    if (name.empty() || !Exist(source.c_str())) return;
  }
  if (!cc.CompileOther(source.c_str(), core, true, core == 0, {0}, &hc->GetCore(core))) {
    showMessageBox(cc.errmsg);
    return;
  }
  std::string out = source + ".out";
  LoadTempCode(out, core, true);
  remove(out.c_str());
}

void RunEval(HCCompiler& cc, const char* code) {
  if (releasemode) err("Can't eval code in release mode!");
  const char* source = "__temp_eval.hc";
  ReplaceFile file(source);
  if (!file.commit(file.file() && fprintf(file.file(), "void __temp_eval(){%s\n}", code) >= 0)) {
    // An older file of that name must not be compiled in its place.
    remove(source);
    showMessageBox("RunEval: couldn't write __temp_eval.hc");
    return;
  }
  if (!cc.CompileOther(source, 2, false, true, {1, 0})) {
    showMessageBox(cc.errmsg);
    remove(source);
    return;
  }
  LoadTempCode("__temp_eval.hc.out", 2, false);
  remove(source);
  remove("__temp_eval.hc.out");
  hc->ExecuteFunctionString("__temp_eval");
  hc->UnloadCore(2);
}

}  // namespace h3
