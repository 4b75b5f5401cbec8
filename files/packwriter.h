// Writing packfiles: the members' names, flags and bytes in, one "H3PAK" file out.
// Used by the packfile tool and by tests that need packs as fixtures.
#pragma once

#include <string>
#include <vector>

namespace h3 {

struct PackMember {
  std::string name;  // relative path; backslashes are stored as slashes
  std::string data;
  bool override_flag = false;
  unsigned char flag = 0;
};

// Builds the whole packfile image. A name that is empty or longer than 255 characters is fatal.
std::string pack_Build(const std::vector<PackMember>& members);
// Writes pack_Build's result to path; a file that cannot be written is fatal.
void pack_Write(const char* path, const std::vector<PackMember>& members);

}  // namespace h3
