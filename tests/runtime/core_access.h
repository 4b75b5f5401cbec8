// What the tests read of the interpreter's decoded forms.
#pragma once

#include "runtime/decoded.h"

namespace h3 {
struct HCCoreTestAccess {
  // The statements decoded to append in place.
  static int Appends(const HCCore& core) {
    int n = 0;
    for (const auto& stmts : core.xstmts_)
      for (const XStmt& st : stmts) n += st.kind == sSTRAPPEND;
    return n;
  }
  // The names of the functions found to compute with ints only.
  static std::vector<std::string> PureFunctions(const HCCore& core) {
    std::vector<std::string> names;
    for (const auto& fns : core.pures_)
      for (const PureFn& fn : fns)
        if (fn.state > 0) names.push_back(core.functions[fn.core][fn.index].name);
    return names;
  }
};
}  // namespace h3
