// The compile driver: the compiler's tables, the system, map and other compilations, the
// compiled-code files they write, the verbose trace and the source lookup of code offsets.
#include "compiler/HCCompiler.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

#include "bytecode/tables.h"
#include "core/log.h"
#include "core/text.h"
#include "files/replacefile.h"
#include "files/vfile.h"

namespace h3 {

// Runs each compilation through the same steps: setup_core picks the target core, PreProcess
// builds the source stream, ScanPass and a compile pass follow, and the results are then kept in
// memory or written to a file. A CompileError thrown on the way is caught in the entry point,
// where catch_error turns it into errmsg, errfile and errline. While the passes run, lines_ points
// at the SourceMap that receives the statement locations, and it is null again afterwards. The
// GetDebug lookups read those kept maps and, for system and map code that has none, compile the
// script with a second, quiet compiler. ExportSystemXHC writes the tables CompileAll left, so it
// has to come after it.
HCCompiler* hcc = nullptr;
int verbose = 0;

namespace {

const char kVerboseFile[] = "hcc_verbose.txt";
const char kSignature[8] = {'H', 'A', 'L', 'D', 'A', '3', '0', 0};
const int kCodeOffsetEnd = 14;  // a map file's code offset is the 4 bytes from byte 10

// Folds only ASCII A to Z, whatever the locale. The keys of map_lines go through it, so "Town" and
// "TOWN" share one record.
std::string Lower(const char* s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = (char)(c + 32);
  return r;
}

// Writes the number of records from position `from` on, then the records: with 12 in the list and
// from 9, a 3 and records 9, 10 and 11. After the first failed write nothing more is written.
bool WriteFunctions(ByteSink& out, const FunctionList& list, int from) {
  bool ok = WriteD(out, list.size() - from);
  for (int i = from; i < list.size(); i++) ok = ok && list[i]->write(out);
  return ok;
}

}  // namespace

HCCompiler::HCCompiler(bool quiet) : quiet_(quiet) {
  if (!quiet_) remove(kVerboseFile);
  vprint("Constructing HCCompiler object... ");
  for (const libfunc_row& row : libfuncs) {
    Builtin* b = new Builtin();
    b->returntype = (unsigned char)(row.returntype[0] - '0');
    b->name = row.name;
    // The codes are stored as raw bytes, not characters: "13" becomes the bytes 1 and 3, and
    // numargs 2.
    for (const char* a = row.argtypes; *a; a++) b->argtypes += (char)(*a - '0');
    b->numargs = (unsigned char)b->argtypes.size();
    Symbol& sym = symbols_.entry(b->name.c_str());
    // The index is taken before the push_back below, so it is the position b is about to get. A
    // name that occurs twice keeps its first row.
    if (sym.builtin < 0) sym.builtin = (int)builtins.size();
    builtins.push_back(b);
  }
  for (const libvar_row& row : libvars) {
    HVar* v = new HVar();
    v->name = row.name;
    v->dimcount = (int)strlen(row.dims);
    Symbol& sym = symbols_.entry(v->name.c_str());
    if (sym.hvar < 0) sym.hvar = (int)hvars.size();
    hvars.push_back(v);
  }
  for (const hdef_row& row : hdefs) AddDefine(row.name, row.value);
  compiling_system = false;
  Init_pptbl();
  Init_Lexical();
  vprint("Done.\n");
}

HCCompiler::~HCCompiler() {
  vprint("Deconstructing HCCompiler object... ");
  for (Define* d : defines) delete d;
  for (Builtin* b : builtins) delete b;
  for (HVar* v : hvars) delete v;
  for (int_t* v : global_ints) delete v;
  for (string_t* v : global_strings) delete v;
  for (struct_definition* s : structs) delete s;
  for (struct_instance* s : struct_instances) delete s;
  for (int core = 0; core < 3; core++) FreeFunctions(core, 0);
  vprint("Done.");
}

// Opens and closes the file for each message, so what was traced before a crash is already in the
// file.
void HCCompiler::vprint(const char* format, ...) {
  if (verbose == 0 || quiet_) return;
  char buf[1024];  // longer trace lines are cut
  va_list ap;
  va_start(ap, format);
  vsnprintf(buf, sizeof buf, format, ap);
  va_end(ap);
  if (FILE* f = fopen(kVerboseFile, "a")) {
    fputs(buf, f);
    fclose(f);
  }
}

void HCCompiler::raise(const char* format, ...) {
  char buf[4096];
  va_list ap;
  va_start(ap, format);
  vsnprintf(buf, sizeof buf, format, ap);
  va_end(ap);
  throw CompileError(buf);
}

// While preprocessing, the position comes from pp_file_ and pp_line_, otherwise from the lexer's
// curfile and linenum. The flags are reset here because the throw skipped the code that would have
// ended those phases, and the next compilation must not start inside them.
void HCCompiler::catch_error(const CompileError& e) {
  snprintf(errmsg, sizeof errmsg, "%s", e.what());
  if (preprocessing_) {
    snprintf(errfile, sizeof errfile, "%s", pp_file_.c_str());
    errline = pp_line_;
  } else {
    snprintf(errfile, sizeof errfile, "%s", curfile);
    errline = linenum;
  }
  preprocessing_ = false;
  in_initializers_ = false;
  step_line_ = 0;
  bind_source();
}

// Records the list's current size as the start of the new functions, so a caller that replaces a
// core's code must free the old records before calling this. The new cores_gen_ marks name lookups
// remembered for the previous set of cores as stale.
void HCCompiler::setup_core(int core, const std::vector<int>& visible, bool own_only) {
  target_core = core;
  visible_cores = visible;
  cores_gen_++;
  own_core_only = own_only;
  first_new_function = functions[core].size();
  debug_stop = false;
  current_function = nullptr;
  warnings.clear();
}

// The records are deleted first because truncate only forgets the pointers.
void HCCompiler::FreeFunctions(int core, int from) {
  FunctionList& list = functions[core];
  for (int i = from; i < list.size(); i++) delete list[i];
  list.truncate(from);
}

bool HCCompiler::CompileAll() {
  FreeFunctions(0, 0);
  setup_core(0, {0}, false);
  compiling_system = true;
  system_lines.clear();
  lines_ = &system_lines;
  // The cached file number must be dropped even though lines_ may be the same object as last time:
  // clear() has emptied its file table, so an old number would point at nothing.
  file_map_ = nullptr;
  bool ok = true;
  try {
    PreProcess("system.hc");
    ScanPass(scan_system);
    CompilePass();
  } catch (const CompileError& e) {
    catch_error(e);
    ok = false;
  }
  compiling_system = false;
  lines_ = nullptr;
  if (!quiet_)
    log("HC System Compilation stats: \n%d ints (%d expanded), %d strings (%d expanded), %d functions, %d total "
        "lines\n",
        (int)global_ints.size(), next_int_offset, (int)global_strings.size(), next_string_offset,
        functions[0].size(), total_lines);
  return ok;
}

void HCCompiler::ExportSystemXHC() {
  ReplaceFile file("system.xhc");
  if (!file.file()) err("HCCompiler::ExportSystemXHC - Could not open system.xhc for writing!");
  FileSink out(file.file());
  bool ok = out.write(kSignature, 8) && WriteD(out, 1) && WriteD(out, (int)global_ints.size());
  for (const int_t* v : global_ints) ok = ok && v->write(out);
  ok = ok && WriteD(out, (int)global_strings.size());
  for (const string_t* v : global_strings) ok = ok && v->write(out);
  ok = ok && WriteFunctions(out, functions[0], 0) && output.SaveChunk(out);
  if (!file.commit(ok)) err("HCCompiler::ExportSystemXHC - Could not open system.xhc for writing!");
}

// Maps without a script are skipped and do not count as failures; the first script that fails ends
// the loop, leaving its message in errmsg.
bool HCCompiler::CompileMaps() {
  for (const string& file : listFilePattern("*.map")) {
    std::string name = stripext(file.c_str());
    if (Exist(va("%s.hc", name.c_str())) && !CompileMap(name.c_str())) return false;
  }
  return true;
}

bool HCCompiler::CompileMap(const char* name) {
  vprint("Compiling %s.map", name);
  return CompileMapCode(name, true);
}

bool HCCompiler::CheckMap(const char* name, std::vector<std::string>* names) {
  return CompileMapCode(name, false, names);
}

bool HCCompiler::CompileMapCode(const char* name, bool write, std::vector<std::string>* names) {
  // The map is compiled with a list of its own for core 1; the loaded map's list is set
  // aside meanwhile and the records made here are freed afterwards.
  FunctionList loaded;
  loaded.swap(functions[1]);
  struct Restore {
    HCCompiler& c;
    FunctionList& loaded;
    // Runs on every way out, the error return included, so the loaded map's functions always come
    // back and lines_ never keeps pointing at the local map below.
    ~Restore() {
      c.FreeFunctions(1, 0);
      c.functions[1].swap(loaded);
      c.lines_ = nullptr;
    }
  } restore{*this, loaded};
  setup_core(1, {1, 0}, false);
  SourceMap lines;
  lines_ = &lines;
  file_map_ = nullptr;
  try {
    PreProcess(va("%s.hc", name));
    ScanPass(scan_map);
    CompileMapPass();
    if (write) WriteMapCode(name);
    if (names)
      for (int i = 0; i < functions[1].size(); i++) names->push_back(functions[1][i]->name());
  } catch (const CompileError& e) {
    catch_error(e);
    return false;
  }
  // Reached only on success, so a failed compilation leaves the map's earlier record in place. A
  // check that writes nothing still updates it.
  map_lines[Lower(name)] = lines;
  return true;
}

// Keeps the map's bytes before its code offset and replaces everything after them. With a
// 5000-byte map and offset 4200, the first 4200 bytes stay and the old 800 give way to the new
// functions and code. An offset equal to the file size is accepted: the whole file is kept and the
// code is added at its end.
void HCCompiler::WriteMapCode(const char* name) {
  std::string map = std::string(name) + ".map";
  VFILE* f = vopen(map.c_str());
  if (!f) err("unable to open %s.map", name);
  int size = filesize(f);
  int32_t codeofs = -1;
  vseek(f, 10, 0);
  if (vread(&codeofs, 4, f) != 4) codeofs = -1;
  if (codeofs < 0 || codeofs > size) {
    vclose(f);
    raise("%s.map: the code offset %d lies outside the file (%d bytes)", name, codeofs, size);
  }
  // The bytes kept must at least hold the header up to the offset itself: an offset left
  // at 0 would otherwise replace the whole map with its code.
  if (codeofs < kCodeOffsetEnd) {
    vclose(f);
    raise("%s.map: the code offset %d lies inside the map's header", name, codeofs);
  }
  std::vector<unsigned char> head((size_t)codeofs);
  vseek(f, 0, 0);
  int got = vread(head.data(), codeofs, f);
  vclose(f);
  if (got != codeofs) raise("%s.map: the file ends before its code offset %d", name, codeofs);

  ReplaceFile file(map);
  if (!file.file()) err("couldn't open map for writing");
  FileSink out(file.file());
  bool ok = out.write(head.data(), codeofs) && WriteFunctions(out, functions[1], 0);
  log("compiled %s.map, (%d lines)  number of funcs is %d", name, total_lines, functions[1].size());
  ok = ok && output.SaveChunk(out);
  if (!file.commit(ok)) err("couldn't open map for writing");
}

bool HCCompiler::CompileOther(const char* source_name, int core, bool append, bool own_only,
                              const std::vector<int>& cores, const Chunk* existing) {
  // The target core comes first and is not repeated: core 2 with cores {2, 0} gives {2, 0}.
  std::vector<int> visible{core};
  for (int c : cores)
    if (c != core) visible.push_back(c);
  if (!append) FreeFunctions(core, 0);
  setup_core(core, visible, own_only);
  int first = first_new_function;
  SourceMap lines;
  lines_ = &lines;
  file_map_ = nullptr;
  bool ok = true;
  try {
    PreProcess(source_name);
    ScanPass(scan_other);
    CompileOtherPass(append ? existing : nullptr);
    // When appending, only the new tail goes to the file: with 300 bytes of existing code and 420
    // in output, the 120 bytes from 300 on.
    int from = append && existing ? existing->length() : 0;
    ReplaceFile file(std::string(source_name) + ".out");
    if (!file.file()) err("Couldn't open output file for temp compilation");
    FileSink out(file.file());
    bool written = WriteFunctions(out, functions[core], first);
    log("compiled %s, (%d lines)  number of funcs is %d", source_name, total_lines, functions[core].size() - first);
    written = written && WriteD(out, output.length() - from) &&
              out.write(output.data() + from, output.length() - from);
    if (!file.commit(written)) err("Couldn't open output file for temp compilation");
  } catch (const CompileError& e) {
    catch_error(e);
    ok = false;
  }
  lines_ = nullptr;
  if (ok) {
    SourceMap& into = core == 0 ? system_lines : other_lines[core];
    // Without append the old offsets describe code that has been replaced, so they must go before
    // the new ones are merged in.
    if (!append) into.clear();
    into.merge(lines);
  }
  // The interpreter adds its own copies of the new records when it loads the file.
  FreeFunctions(core, first);
  return ok;
}

// When no statement starts at or before offset, the line stays 0, which callers take as "not
// found". Long file names are cut to fit loc.file.
debug_location HCCompiler::locate(const SourceMap& map, int offset) {
  debug_location loc;
  std::string file;
  int line = 0;
  if (map.find(offset, file, line)) {
    snprintf(loc.file, sizeof loc.file, "%s", file.c_str());
    loc.line = line;
  }
  return loc;
}

debug_location HCCompiler::GetDebugForOffset(int offset) {
  if (system_lines.empty() && !system_lines_tried_) {
    // Nothing compiled yet in this run (release mode): compile the system script quietly,
    // only for its statement record.
    system_lines_tried_ = true;
    HCCompiler quiet(true);
    quiet.CompileAll();
    system_lines = quiet.system_lines;
  }
  return locate(system_lines, offset);
}

debug_location HCCompiler::GetDebugForMapOffset(const char* mapname, int offset) {
  std::string key = Lower(mapname);
  auto it = map_lines.find(key);
  if (it == map_lines.end()) {
    HCCompiler quiet(true);
    // The system script goes first because the map's code is compiled with core 0 visible.
    if (quiet.CompileAll()) quiet.CheckMap(mapname);
    // If the compilation failed, operator[] supplies an empty map, and storing that keeps later
    // lookups from compiling again.
    it = map_lines.emplace(key, quiet.map_lines[key]).first;
  }
  debug_location loc = locate(it->second, offset);
  return loc.line ? loc : locate(other_lines[1], offset);
}

void HCCompiler::CoreLoaded(int core, const char* file) {
  if (core == 1) loaded_map_ = stripext(file);
}

debug_location HCCompiler::GetDebugForCore(int core, int offset) {
  if (core == 0) return GetDebugForOffset(offset);
  if (core == 1 && !loaded_map_.empty()) return GetDebugForMapOffset(loaded_map_.c_str(), offset);
  // Core 1 gets here only while no map is loaded; a core outside 0 to 2, such as 7, uses the slot
  // of core 2.
  return locate(other_lines[core < 0 || core > 2 ? 2 : core], offset);
}

// file and line are overwritten even when the result is false, with an empty name and 0.
bool HCCompiler::Locate(int core, int offset, std::string& file, int& line) {
  debug_location at = GetDebugForCore(core, offset);
  file = at.file;
  line = at.line;
  return at.line != 0;
}

}  // namespace h3
