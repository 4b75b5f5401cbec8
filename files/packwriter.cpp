// The packfile writer: header, the directory scrambled with the same key the reader
// undoes, then every member's bytes in directory order.
#include "files/packwriter.h"

#include <cstdint>
#include <cstdio>

#include "core/log.h"
#include "files/vfile.h"

namespace h3 {

// Assembles the whole packfile in one string and writes it out in a single call, with put32
// storing the directory's numbers low byte first into space already allocated.
static void put32(std::string& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; i++) out[at + i] = (char)(v >> (8 * i));
}

std::string pack_Build(const std::vector<PackMember>& members) {
  size_t count = members.size(), dirSize = (size_t)kPackEntrySize * count;
  // The zero fill ends and pads each name, as names stop at least one byte short of their field.
  std::string out(kPackHeaderSize + dirSize, '\0');
  out.replace(0, 6, kPackMagic, 6);
  out[6] = (char)kPackVersion;
  put32(out, 7, (uint32_t)count);
  // Offsets count from the start of the member data, not of the file: members of 10 and 20 bytes
  // get 0 and 10.
  uint64_t offset = 0;
  for (size_t i = 0; i < count; i++) {
    const PackMember& m = members[i];
    if (m.name.empty() || m.name.size() >= (size_t)kPackNameSize)
      err("pack: member name \"%s\" must have 1 to %d characters", m.name.c_str(), kPackNameSize - 1);
    if (offset + m.data.size() > INT32_MAX) err("pack: members exceed 2 GB at %s", m.name.c_str());
    size_t at = kPackHeaderSize + (size_t)kPackEntrySize * i;
    for (size_t k = 0; k < m.name.size(); k++) out[at + k] = m.name[k] == '\\' ? '/' : m.name[k];
    put32(out, at + 256, (uint32_t)m.data.size());
    put32(out, at + 260, (uint32_t)offset);
    out[at + 264] = (char)m.flag;
    out[at + 265] = m.override_flag ? 1 : 0;
    offset += m.data.size();
  }
  // Must run before the data is appended, because it goes up to out.size(); the header and the
  // members stay unscrambled.
  for (size_t k = kPackHeaderSize; k < out.size(); k++) out[k] = (char)(out[k] ^ kPackDirectoryKey);
  out.reserve(out.size() + offset);
  for (const PackMember& m : members) out += m.data;
  return out;
}

void pack_Write(const char* path, const std::vector<PackMember>& members) {
  std::string bytes = pack_Build(members);
  FILE* f = fopen(path, "wb");
  if (!f) err("pack: could not create %s", path);
  bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose comes first in the expression so that it runs even after a short write; it also reports
  // errors in flushing buffered bytes.
  ok = fclose(f) == 0 && ok;
  if (!ok) err("pack: could not write %s", path);
}

}  // namespace h3
