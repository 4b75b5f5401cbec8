// The code listener's one instance pointer.
#include "bytecode/codelistener.h"

namespace h3 {

CodeListener* code_listener = nullptr;

}  // namespace h3
