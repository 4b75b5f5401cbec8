// The seam between the interpreter and whoever keeps the source lines of the code it loads
// (the compiler, when the program has one): the interpreter reports what it loads and asks
// back for the file and line of a code offset when an execution error needs its location.
#pragma once

#include <string>

#include "bytecode/records.h"

namespace h3 {

class CodeListener {
 public:
  virtual ~CodeListener() = default;
  // A function record was loaded into a core, or every function of a core was dropped.
  virtual void PushFunction(int core, const function_t& f) = 0;
  virtual void ClearFunctionList(int core) = 0;
  // The code file `file` was loaded into a core (for a map, core 1: which map it is).
  virtual void CoreLoaded(int core, const char* file) = 0;
  // The source of the statement at a code offset of a core; false when unknown.
  virtual bool Locate(int core, int offset, std::string& file, int& line) = 0;
};

// Installed by the start-up next to the compiler; null: no source lines are known.
extern CodeListener* code_listener;

}  // namespace h3
