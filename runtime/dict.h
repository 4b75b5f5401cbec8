// dict: the scripts' dictionary, text keys to text values ordered by byte-wise key
// comparison (so keys are case-sensitive). Scripts hold one through a handle of kind 2.
#pragma once

#include <map>
#include <string>

namespace h3 {

class dict {
 public:
  int Size() const { return (int)entries_.size(); }
  // A missing key is the execution error "dict::GetString: No such key (%s)".
  const std::string& GetString(const std::string& key) const;
  bool ContainsString(const std::string& key) const { return entries_.count(key) != 0; }
  // A missing key is the execution error "dict::RemoveString: No such key (%s)".
  void RemoveString(const std::string& key);
  void SetString(const std::string& key, const std::string& value) { entries_[key] = value; }

 private:
  std::map<std::string, std::string> entries_;
};

}  // namespace h3
