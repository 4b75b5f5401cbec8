// dict's two failing operations; everything else is the ordered map itself.
// Missing keys are script errors, which carry the running function's location.
#include "runtime/dict.h"

#include "core/log.h"

namespace h3 {

const std::string& dict::GetString(const std::string& key) const {
  auto it = entries_.find(key);
  if (it == entries_.end()) script_err("dict::GetString: No such key (%s)", key.c_str());
  return it->second;
}

void dict::RemoveString(const std::string& key) {
  auto it = entries_.find(key);
  if (it == entries_.end()) script_err("dict::RemoveString: No such key (%s)", key.c_str());
  entries_.erase(it);
}

}  // namespace h3
