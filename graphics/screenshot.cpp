// Screenshots as PNG files through libpng: the frame kept at each flip and its writing
// when the program ends.
#include "graphics/screenshot.h"

#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/log.h"
#include "files/replacefile.h"
#include "graphics/draw.h"
#include "graphics/image.h"

namespace h3 {

namespace {

const char* screenshot_path() {
  const char* path = getenv("HALDA3_SCREENSHOT");
  return path && path[0] ? path : nullptr;
}

// The last frame flipped: a copy of the back buffer behind a shell image.
struct KeptFrame {
  image img;
  std::vector<unsigned char> pixels;
} kept;

// The harness's own troubles go to standard error: h3.txt holds only what the game logged.
void report_failure(const char* path, const char* why) {
  fprintf(stderr, "Could not write the screenshot %s: %s\n", path, why);
}

}  // namespace

bool screenshot_keep = false;

void screenshot_Capture(const image* frame) {
  if ((!screenshot_keep && !screenshot_path()) || !frame || !frame->data || frame->width <= 0 || frame->height <= 0) return;
  size_t bytes = frame->bpp == 32 ? 4 : 2;
  kept.pixels.resize((size_t)frame->pitch * frame->height * bytes);
  std::memcpy(kept.pixels.data(), frame->data, kept.pixels.size());
  image& k = kept.img;
  k.width = frame->width;
  k.height = frame->height;
  k.pitch = frame->pitch;
  k.bpp = frame->bpp;
  k.SetClip(0, 0, k.width - 1, k.height - 1);
  k.shell = true;
  k.data = kept.pixels.data();
}

void screenshot_Forget() {
  kept.pixels.clear();
  kept.img.data = nullptr;
}

// A frame kept in another depth than the one GetColor reads (the mode changed after the
// last flip) cannot be converted: the screen as it is stands in for it.
static const image* last_frame() { return kept.img.data && kept.img.bpp == vid_bpp ? &kept.img : screen; }

void screenshot_Write() {
  const char* path = screenshot_path();
  if (!path) return;
  const image* frame = last_frame();
  if (!frame) return;  // the program ended before it had a screen: nothing was shown
  WritePNG(path, frame);
}

static std::vector<int> chosen_pages;  // ascending
static size_t next_chosen = 0;

void screenshot_InitFrames() {
  chosen_pages.clear();
  next_chosen = 0;
  const char* list = getenv("HALDA3_SCREENSHOT_FRAMES");
  if (!list || !list[0]) return;
  if (!screenshot_path()) err("HALDA3_SCREENSHOT_FRAMES needs HALDA3_SCREENSHOT, whose name the screenshots take");
  std::string text = list;
  for (size_t start = 0; start <= text.size();) {
    size_t comma = text.find(',', start);
    if (comma == std::string::npos) comma = text.size();
    std::string word = text.substr(start, comma - start);
    bool digits = !word.empty() && word.size() <= 9 && word.find_first_not_of("0123456789") == std::string::npos;
    if (!digits || atoi(word.c_str()) < 1)
      err("HALDA3_SCREENSHOT_FRAMES=%s: \"%s\" is not a page number (1 or more)", list, word.c_str());
    chosen_pages.push_back(atoi(word.c_str()));
    start = comma + 1;
  }
  std::sort(chosen_pages.begin(), chosen_pages.end());
  chosen_pages.erase(std::unique(chosen_pages.begin(), chosen_pages.end()), chosen_pages.end());
}

std::string screenshot_FrameName(const std::string& base, int page) {
  size_t slash = base.find_last_of('/');
  size_t dot = base.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot == (slash == std::string::npos ? 0 : slash + 1))
    dot = base.size();
  return base.substr(0, dot) + "-" + std::to_string(page) + base.substr(dot);
}

void screenshot_Page(int page) {
  while (next_chosen < chosen_pages.size() && chosen_pages[next_chosen] < page) next_chosen++;
  if (next_chosen >= chosen_pages.size() || chosen_pages[next_chosen] != page) return;
  next_chosen++;
  const char* path = screenshot_path();
  const image* frame = last_frame();
  if (path && frame) WritePNG(screenshot_FrameName(path, page).c_str(), frame);
}

std::string screenshot_TakeNumbered() {
  const image* frame = last_frame();
  if (!frame) return std::string();
  for (int n = 1; n <= 9999; n++) {
    char name[32];
    snprintf(name, sizeof name, "screenshot-%04d.png", n);
    // Exclusive creation: a name is never taken twice, not even by two games in one folder.
    int fd = open(name, O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      log("Could not write %s: %s", name, strerror(errno));
      return std::string();
    }
    close(fd);
    if (!WritePNG(name, frame)) {
      remove(name);
      log("Could not write %s", name);
      return std::string();
    }
    log("Screenshot %s", name);
    return name;
  }
  log("Could not write a screenshot: screenshot-0001.png to screenshot-9999.png all exist");
  return std::string();
}

bool WritePNG(const char* path, const image* img) {
  if (!GetColor || !img || !img->data || img->width <= 0 || img->height <= 0) {
    report_failure(path, "no picture");
    return false;
  }
  std::vector<unsigned char> rgb((size_t)img->width * img->height * 3);
  unsigned char* out = rgb.data();
  for (int y = 0; y < img->height; y++)
    for (int x = 0; x < img->width; x++) {
      size_t at = (size_t)y * img->pitch + x;
      int c = img->bpp == 32 ? (int)static_cast<const uint32_t*>(img->data)[at]
                             : (int)static_cast<const uint16_t*>(img->data)[at];
      int r, g, b;
      GetColor(c, r, g, b);
      *out++ = (unsigned char)r;
      *out++ = (unsigned char)g;
      *out++ = (unsigned char)b;
    }

  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = (png_uint_32)img->width;
  png.height = (png_uint_32)img->height;
  png.format = PNG_FORMAT_RGB;
  // A full disk keeps the previous picture of that name rather than half a new one.
  ReplaceFile file(path);
  if (!file.file()) {
    report_failure(path, "the file could not be created");
    return false;
  }
  if (!png_image_write_to_stdio(&png, file.file(), 0, rgb.data(), img->width * 3, nullptr)) {
    report_failure(path, png.message);
    return false;
  }
  if (!file.commit()) {
    report_failure(path, "the disk did not take it");
    return false;
  }
  return true;
}

}  // namespace h3
