// Shell bookkeeping for the images scripts hold. A shell of an ordinary image keeps its
// owner's pixels alive; a shell of the screen is re-aimed whenever the back buffer changed.
#include "graphics/scriptimages.h"

#include <algorithm>
#include <cstdint>
#include <map>

#include "files/handles.h"
#include "graphics/image.h"

namespace h3 {

namespace {

// Images created here but still shared by shells: freeing the owner while shells exist
// only drops its handle, and the last shell to go takes the owner with it.
std::map<image*, image*>& ShellOwners() {  // shell -> the image that owns its pixels
  static std::map<image*, image*> m;
  return m;
}
std::map<image*, int>& ShellCounts() {  // owner -> live shells
  static std::map<image*, int> m;
  return m;
}
std::map<image*, bool>& OrphanedOwners() {  // owners freed by scripts while shells remain
  static std::map<image*, bool> m;
  return m;
}

// A shell of the screen: its rectangle in screen pixels, and the screen layout it was last
// aimed at. Any mode change frees the back buffer, so the layout is compared before use.
struct ScreenShell {
  int x, y, w, h;
  void* data = nullptr;
  int pitch = 0, width = 0, height = 0, bpp = 0;
};
std::map<image*, ScreenShell>& ScreenShells() {
  static std::map<image*, ScreenShell> m;
  return m;
}

bool Stale(const ScreenShell& s) {
  return s.data != screen->data || s.pitch != screen->pitch || s.width != screen->width ||
         s.height != screen->height || s.bpp != screen->bpp;
}

// Points the shell at its rectangle of the current screen. A screen too small for it now
// leaves the part that still fits (possibly nothing); the clip becomes the whole shell, as
// the screen's own does at a mode change.
void Aim(image* shell, ScreenShell& s) {
  int w = std::clamp(s.w, 0, std::max(0, screen->width - s.x));
  int h = std::clamp(s.h, 0, std::max(0, screen->height - s.y));
  int bytes = screen->bpp == 32 ? 4 : 2;
  shell->width = w;
  shell->height = h;
  shell->pitch = screen->pitch;
  shell->bpp = screen->bpp;
  shell->shell = true;
  shell->data = w && h ? (unsigned char*)screen->data + ((int64_t)s.y * screen->pitch + s.x) * bytes : screen->data;
  shell->SetClip(0, 0, w - 1, h - 1);
  s.data = screen->data;
  s.pitch = screen->pitch;
  s.width = screen->width;
  s.height = screen->height;
  s.bpp = screen->bpp;
}

}  // namespace

image* ScriptImage(int handle) {
  image* img = ImageForHandle(handle);
  auto& shells = ScreenShells();
  if (!shells.empty() && screen) {
    auto it = shells.find(img);
    if (it != shells.end() && Stale(it->second)) Aim(img, it->second);
  }
  return img;
}

image* MakeShell(int x, int y, int w, int h, image* src) {
  image* shell = new image();
  auto& screen_shells = ScreenShells();
  auto parent = screen_shells.find(src);
  if (src == screen || parent != screen_shells.end()) {
    ScreenShell s{x, y, w, h};
    if (parent != screen_shells.end()) {
      s.x += parent->second.x;
      s.y += parent->second.y;
    }
    Aim(shell, s);
    screen_shells[shell] = s;
    return shell;
  }
  shell->width = w;
  shell->height = h;
  shell->pitch = src->pitch;
  shell->bpp = src->bpp;
  shell->shell = true;
  shell->SetClip(0, 0, w - 1, h - 1);
  int bytes = src->bpp == 32 ? 4 : 2;
  shell->data = (unsigned char*)src->data + ((int64_t)y * src->pitch + x) * bytes;
  image* owner = src;
  auto it = ShellOwners().find(src);
  if (it != ShellOwners().end()) owner = it->second;
  if (!owner->shell) {  // pixels of the video layer are not ours to keep
    ShellOwners()[shell] = owner;
    ShellCounts()[owner]++;
  }
  return shell;
}

void DestroyScriptImage(image* img) {
  if (ScreenShells().erase(img)) {
    delete img;
    return;
  }
  auto& owners = ShellOwners();
  auto it = owners.find(img);
  if (it != owners.end()) {
    image* owner = it->second;
    owners.erase(it);
    if (--ShellCounts()[owner] == 0) {
      ShellCounts().erase(owner);
      if (OrphanedOwners().erase(owner)) delete owner;
    }
    delete img;
    return;
  }
  if (ShellCounts().count(img)) {
    OrphanedOwners()[img] = true;
    return;
  }
  delete img;
}

}  // namespace h3
