// Handle tables of images and dictionaries, and their validated look-ups for scripts.
// Handle 0 of every kind is "no object"; the low handles of a kind may be reserved.
#include "files/handles.h"

#include <vector>

#include "core/log.h"

namespace h3 {
namespace Handle {

namespace {

// Handles are created sixteen at a time; the free stack then hands a block out from its
// highest number downwards.
const int kBlock = 16;

struct HandleSet {
  std::vector<int> freeHandles;  // last in, first out
  std::vector<void*> pointers;   // one slot per existing handle
  std::vector<bool> isFree;      // whether the handle is on freeHandles
  int reserved = 0;              // handles below this are never handed out or freed
  int count() const { return (int)pointers.size(); }
};

HandleSet handleTypes[kKinds];

HandleSet* set_of(int kind) { return kind >= 0 && kind < kKinds ? &handleTypes[kind] : nullptr; }

}  // namespace

void init() {
  for (HandleSet& set : handleTypes) set = HandleSet();
}

void forceAlloc(int kind, int n) {
  HandleSet* set = set_of(kind);
  if (!set || n <= set->count()) return;
  set->pointers.resize(n, nullptr);
  set->isFree.resize(n, false);
  set->reserved = n;
}

int alloc(int kind, void* pointer) {
  HandleSet* set = set_of(kind);
  if (!set) return 0;
  if (set->freeHandles.empty()) {
    for (int i = 0; i < kBlock; i++) {
      set->freeHandles.push_back(set->count());
      set->pointers.push_back(nullptr);
      set->isFree.push_back(true);
    }
  }
  int handle = set->freeHandles.back();
  set->freeHandles.pop_back();
  set->isFree[handle] = false;
  set->pointers[handle] = pointer;
  return handle;
}

void free(int kind, int handle) {
  HandleSet* set = set_of(kind);
  if (!set || handle < set->reserved || handle >= set->count() || set->isFree[handle]) return;
  set->pointers[handle] = nullptr;
  set->isFree[handle] = true;
  set->freeHandles.push_back(handle);
}

void* getPointer(int kind, int handle) {
  HandleSet* set = set_of(kind);
  if (!set || handle < 0 || handle >= set->count()) return nullptr;
  return set->pointers[handle];
}

void setPointer(int kind, int handle, void* pointer) {
  HandleSet* set = set_of(kind);
  if (!set || handle < 0 || handle >= set->count()) return;
  set->pointers[handle] = pointer;
}

int getHandleCount(int kind) {
  HandleSet* set = set_of(kind);
  return set ? set->count() : 0;
}

}  // namespace Handle

// The three failures of a script's handle look-up, in the kind's own words.
static void* checked_pointer(int kind, int handle, const char* fn, const char* noun, const char* Noun) {
  if (handle == 0)
    script_err("%s() - Null %s reference, probably an uninitialized %s handle", fn, noun, noun);
  if (handle < 0 || handle >= Handle::getHandleCount(kind))
    script_err("%s() - %s reference is bogus! (%d)", fn, Noun, handle);
  void* pointer = Handle::getPointer(kind, handle);
  if (!pointer)
    script_err(
        "%s() - %s reference is valid but no %s is allocated for this handle. You may have "
        "mistakenly freed it and continued to use it.",
        fn, Noun, noun);
  return pointer;
}

int HandleForImage(image* img) { return Handle::alloc(Handle::kImage, img); }
void SetHandleImage(int handle, image* img) { Handle::setPointer(Handle::kImage, handle, img); }
void FreeImageHandle(int handle) { Handle::free(Handle::kImage, handle); }
image* ImageForHandle(int handle) {
  return static_cast<image*>(checked_pointer(Handle::kImage, handle, "ImageForHandle", "image", "Image"));
}

int HandleForDict(dict* d) { return Handle::alloc(Handle::kDict, d); }
void SetHandleDict(int handle, dict* d) { Handle::setPointer(Handle::kDict, handle, d); }
void FreeDictHandle(int handle) { Handle::free(Handle::kDict, handle); }
dict* DictForHandle(int handle) {
  return static_cast<dict*>(checked_pointer(Handle::kDict, handle, "DictForHandle", "dict", "Dict"));
}

}  // namespace h3
