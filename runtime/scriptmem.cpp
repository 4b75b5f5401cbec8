// Script memory blocks: a bump allocator over our own address range with a gap after every
// block, so that an access one past a block's end never lands in the next one.
#include "runtime/scriptmem.h"

#include <cstring>
#include <new>

#include "runtime/HCCore.h"

namespace h3 {

ScriptMemory script_memory;

static constexpr uint32_t kGap = 16;

static uint32_t Span(int size) { return ((uint32_t)size + kGap + 15) & ~15u; }

int ScriptMemory::Allocate(int size) {
  if (size < 0) hc->hcerr("malloc: negative size %d", size);
  if (total_ + size > kMaxTotal) return 0;
  uint32_t span = Span(size);
  uint32_t at = next_;
  if ((uint64_t)at + span > kLimit) {
    // The range is used up: take the first gap between live blocks that is large enough.
    at = kBase;
    for (const auto& [start, bytes] : blocks_) {
      if ((uint64_t)at + span <= start) break;
      at = start + Span((int)bytes.size());
    }
    if ((uint64_t)at + span > kLimit) return 0;
  }
  try {
    blocks_[at].assign((size_t)size, 0);
  } catch (const std::bad_alloc&) {
    blocks_.erase(at);
    return 0;
  }
  total_ += size;
  if (at + span > next_) next_ = at + span;
  return (int)at;
}

void ScriptMemory::Free(int address) {
  auto it = blocks_.find((uint32_t)address);
  if (it == blocks_.end()) hc->hcerr("MemFree: %d is not the address of an allocated block", address);
  total_ -= (int64_t)it->second.size();
  blocks_.erase(it);
}

uint8_t* ScriptMemory::Find(int address, int count, const char* what) {
  uint32_t a = (uint32_t)address;
  auto it = blocks_.upper_bound(a);
  if (it != blocks_.begin()) {
    --it;
    uint64_t offset = a - it->first;
    if (offset + (uint64_t)count <= it->second.size()) return it->second.data() + offset;
  }
  hc->hcerr("%s: %d bytes at %d are outside any allocated block", what, count, address);
}

void ScriptMemory::Copy(int source, int dest, int count) {
  if (count < 0) hc->hcerr("MemCopy: negative byte count %d", count);
  if (count == 0) return;
  uint8_t* from = Find(source, count, "MemCopy");
  uint8_t* to = Find(dest, count, "MemCopy");
  memmove(to, from, (size_t)count);
}

uint32_t ScriptMemory::Read(int address, int width) {
  const uint8_t* p = Find(address, width, "dma");
  uint32_t v = 0;
  for (int i = width - 1; i >= 0; i--) v = v << 8 | p[i];
  return v;
}

void ScriptMemory::Write(int address, int width, uint32_t value) {
  uint8_t* p = Find(address, width, "dma");
  for (int i = 0; i < width; i++) p[i] = (uint8_t)(value >> (8 * i));
}

void ScriptMemory::Reset() {
  blocks_.clear();
  next_ = kBase;
  total_ = 0;
}

}  // namespace h3
