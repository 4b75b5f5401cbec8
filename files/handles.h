// Handle tables: small integers under which script-visible objects (images, dictionaries)
// are kept, handed out in blocks of 16 and reused last freed first.
#pragma once

namespace h3 {

class image;
class dict;

namespace Handle {

enum Kind { kNone = 0, kImage = 1, kDict = 2, kKinds = 3 };

// Creates the three empty tables (also empties them again, for tests).
void init();
// Makes handles 0 .. n-1 exist, empty and reserved: alloc never hands them out.
void forceAlloc(int kind, int n);
// Takes a free handle (the last one freed, else the lowest of a fresh block's top) and
// stores the pointer under it.
int alloc(int kind, void* pointer);
// Makes the handle free again; the object is not touched. Out-of-range, reserved and
// already-free handles are ignored, so no handle ever goes to two owners.
void free(int kind, int handle);
// The stored pointer; null for a handle outside the table.
void* getPointer(int kind, int handle);
// Replaces the stored pointer; ignored for a handle outside the table.
void setPointer(int kind, int handle, void* pointer);
int getHandleCount(int kind);

}  // namespace Handle

int HandleForImage(image* img);
void SetHandleImage(int handle, image* img);
void FreeImageHandle(int handle);
// The image of a script's handle; a bad handle is a script error.
image* ImageForHandle(int handle);

int HandleForDict(dict* d);
void SetHandleDict(int handle, dict* d);
void FreeDictHandle(int handle);
dict* DictForHandle(int handle);

}  // namespace h3
