// The script seam's one instance; empty until the interpreter installs itself.
#include "core/scripthost.h"

namespace h3 {

ScriptHost script_host;

}  // namespace h3
