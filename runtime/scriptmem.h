// Raw memory for scripts (malloc, MemFree, MemCopy, the dma. variables): blocks we own,
// addressed by 32-bit script addresses in a range of our own. Scripts never reach memory
// they did not allocate: every access outside a live block is an execution error.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

namespace h3 {

class ScriptMemory {
 public:
  // Addresses start here, so 0 (a failed malloc) and small numbers are never valid.
  static constexpr uint32_t kBase = 0x10000000u;
  static constexpr uint32_t kLimit = 0x7FFFFFF0u;
  // Live blocks may hold at most this many bytes together.
  static constexpr int64_t kMaxTotal = 256ll << 20;

  // Address of a new zero-filled block of size bytes; 0 when it cannot be had.
  int Allocate(int size);
  void Free(int address);
  void Copy(int source, int dest, int count);
  // Reads and writes of width 1, 2 or 4 bytes, little-endian.
  uint32_t Read(int address, int width);
  void Write(int address, int width, uint32_t value);
  void Reset();

 private:
  // The block holding [address, address + count), or an execution error.
  uint8_t* Find(int address, int count, const char* what);

  std::map<uint32_t, std::vector<uint8_t>> blocks_;  // by start address
  uint32_t next_ = kBase;
  int64_t total_ = 0;
};

extern ScriptMemory script_memory;

}  // namespace h3
