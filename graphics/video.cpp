// The game window over SDL 1.2: back buffer and screen image per mode, the display surface
// created once (and on resize), and the flip that shows the back buffer on it.
#include "graphics/video.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/log.h"
#include "files/handles.h"
#include "graphics/draw.h"
#include "graphics/image.h"
#include "graphics/screenshot.h"

namespace h3 {

// Draws the game into a back buffer in memory and copies it, scaled, to the one SDL display
// surface. sdl_SetMode creates the game window on first use, has set_win rebuild the buffer and
// the image over it, and opens the surface only the first time; later modes are fitted into the
// surface already there. A flip goes from sdl_Flip through flip_win to present, which gets its
// rectangle from vid_ViewOf and then copies or converts the pixels. The globals screen, vid_bpp
// and image handle 1 must follow every rebuild of the game's buffer. vid_ReadDesktop has to run
// before the first mode, since scaling, resizing and full screen use its sizes.
std::vector<sdl_Window*> sdl_windows;
std::vector<int> sdl_handles;
sdl_Window* sdl_gameWindow = nullptr;
AuxWindow* gameWindow = nullptr;
bool sdl_initd = false;
// Set after the first mode has opened the surface. While it is true, sdl_SetMode leaves the
// surface alone, so a mode change does not undo the user's resizing.
bool sdl_bGameWindowRectInitialized = false;
bool vid_window = false;
bool vid_initd = false;

void (*Flip)() = nullptr;
AuxWindow* (*vid_createAuxWindow)(const char* title) = nullptr;
AuxWindow* (*vid_findAuxWindow)(int handle) = nullptr;

// Window handles 1 .. kMaxWindows exist.
static const int kMaxWindows = 16;

// Depths 15 and 16 both take two bytes, so the byte count alone cannot tell them apart.
static int bytes_per_pixel(int bpp) { return bpp == 32 ? 4 : 2; }

// Takes the lowest free window handle from the top of the stack, which must be filled beforehand;
// with an empty stack the handle stays 0. The game window always uses image handle 1, others get a
// new one.
sdl_Window::sdl_Window(bool game) : isGameWindow(game) {
  if (!sdl_handles.empty()) {
    handle = sdl_handles.back();
    sdl_handles.pop_back();
  }
  sdl_windows.push_back(this);
  imageHandle = game ? 1 : HandleForImage(nullptr);
  isDisplayed = game || vid_window;
}

// Clears screen and the handle entry before the image goes, so neither is left pointing at freed
// memory. The entry is cleared only if it still names this image. The surface is not freed here
// because SDL owns the one it returns from SDL_SetVideoMode.
sdl_Window::~sdl_Window() {
  if (img) {
    if (img == screen) screen = nullptr;
    if (Handle::getPointer(Handle::kImage, imageHandle) == img) SetHandleImage(imageHandle, nullptr);
  }
  delete img;
  std::free(backBuffer);
}

// Only the change from visible to hidden iconifies the window. Showing it again just sets the
// flag, which lets flip_win present once more.
void sdl_Window::setVisibility(bool v) {
  if (isDisplayed && visible && !v) SDL_WM_IconifyWindow();
  visible = v;
}

void sdl_Window::setResolution(int w, int h) {
  if (!isDisplayed) {
    // Stored before the call because setupDummyImage takes its size from xres and yres.
    xres = w;
    yres = h;
    setupDummyImage();
  } else if (!isGameWindow) {
    set_win(w, h, vid_bpp);
  } else {
    sdl_SetMode(w, h, vid_bpp, vid_window);
  }
  xres = w;
  yres = h;
}

// With size and depth unchanged it returns at once and the picture stays. Otherwise the buffer is
// new and zeroed, and pointers to the old image or its pixels are no longer valid.
bool sdl_Window::set_win(int w, int h, int bpp) {
  if (backBuffer && img && img->width == w && img->height == h && vid_bpp == bpp) return true;

  std::free(backBuffer);
  backBuffer = nullptr;
  size_t bytes = bytes_per_pixel(bpp);
  // Dividing instead of multiplying keeps the size check itself from overflowing. Zero or negative
  // sizes skip the allocation and end in the same fatal error. 320x240 at 16 bpp needs 153600
  // bytes.
  if (w > 0 && h > 0 && (size_t)w <= SIZE_MAX / bytes / (size_t)h)
    backBuffer = static_cast<unsigned char*>(std::calloc((size_t)w * h, bytes));
  if (!backBuffer) err("Couldn't make back buffer of %dx%d at %d bpp", w, h, bpp);

  vid_bpp = bpp;
  vid_bytesperpixel = (int)bytes;

  if (img == screen) screen = nullptr;
  delete img;  // a shell: the old back buffer is already gone
  img = new image();
  img->shell = true;
  SetHandleImage(imageHandle, img);
  if (isGameWindow) {
    SetHandleImage(1, img);
    screen = img;
  }
  img->data = backBuffer;
  img->bpp = bpp;
  // The image's pitch counts pixels, unlike an SDL surface's, which counts bytes.
  img->width = img->pitch = w;
  img->height = h;
  img->clip_x1 = img->clip_y1 = 0;
  // Clip edges are inclusive, hence the minus one.
  img->clip_x2 = w - 1;
  img->clip_y2 = h - 1;
  return true;
}

void sdl_Window::adjust(int w, int h) {
  if (fullscreen && surface) {  // kept for the way back to a window
    width = w;
    height = h;
    return;
  }
  open_display(w, h);
}

// Full screen asks for the desktop's size, or w x h if that is unknown, and keeps w x h in width
// and height for the return to a window. If SDL refuses the mode, fullscreen is reset and the
// window path below runs; vid_SetFullScreen detects the refusal by that flag.
void sdl_Window::open_display(int w, int h) {
  if (fullscreen) {
    int fw = vid_desktop_w > 0 ? vid_desktop_w : w, fh = vid_desktop_h > 0 ? vid_desktop_h : h;
    if (fw > 0 && fh > 0 && SDL_VideoModeOK(fw, fh, vid_bpp, SDL_FULLSCREEN)) {
      surface = SDL_SetVideoMode(fw, fh, vid_bpp, SDL_FULLSCREEN);
      if (!surface) err("Could not get SDL window: %s.", SDL_GetError());
      width = w;
      height = h;
      return;
    }
    log("Full screen is not available at %dx%d; staying in a window", fw, fh);
    fullscreen = false;
  }
  // A software surface. On a desktop a windowed game's window may be resized by the user.
  Uint32 flags = vid_window && vid_desktop_w > 0 ? SDL_RESIZABLE : 0;
  surface = SDL_SetVideoMode(w, h, vid_bpp, flags);
  if (!surface) err("Could not get SDL window: %s.", SDL_GetError());
  // Taken from the surface, since SDL may give another size than the one asked for.
  width = surface->w;
  height = surface->h;
}

void sdl_Window::setTitle(const char* title) {
  if (isGameWindow && title) SDL_WM_SetCaption(title, title);
}

// The old picture is copied before its image is deleted, and the handle is then moved to the new
// image.
void sdl_Window::setupDummyImage() {
  image* fresh = new image(xres, yres);
  if (img) {
    Blit(0, 0, img, fresh);
    delete img;
  }
  img = fresh;
  SetHandleImage(imageHandle, img);
}

namespace {

// Whether the surface stores pixels exactly as the back buffer does.
bool same_layout(const SDL_Surface* s, const image* img) {
  // The masks are compared as well as the size: a 15-bit surface under a 16-bit buffer has equal
  // pixel size but would show wrong colours.
  const SDL_PixelFormat* f = s->format;
  switch (img->bpp) {
    case 16: return f->BytesPerPixel == 2 && f->Rmask == 0xF800 && f->Gmask == 0x07E0 && f->Bmask == 0x001F;
    case 15: return f->BytesPerPixel == 2 && f->Rmask == 0x7C00 && f->Gmask == 0x03E0 && f->Bmask == 0x001F;
    case 32: return f->BytesPerPixel == 4 && f->Rmask == 0xFF0000 && f->Gmask == 0x00FF00 && f->Bmask == 0x0000FF;
    default: return false;
  }
}

// The source column of each view column: nearest pixel, so the source is never read
// outside its width.
std::vector<int> nearest_columns(int view_w, int image_w) {
  // Column x reads x * image_w / view_w, rounded down. For a 640-wide image in a view of 320, the
  // last column, 319, reads 638.
  std::vector<int> cols(view_w);
  for (int x = 0; x < view_w; x++) cols[x] = (int)((int64_t)x * image_w / view_w);
  return cols;
}

unsigned char* surface_at(SDL_Surface* s, int x, int y) {
  return static_cast<unsigned char*>(s->pixels) + (size_t)y * s->pitch + (size_t)x * s->format->BytesPerPixel;
}

template <typename Pixel, int K>
void widen(const Pixel* row, int n, Pixel* out) {
  for (int x = 0; x < n; x++)
    for (int i = 0; i < K; i++) out[x * K + i] = row[x];
}

template <typename Pixel>
void widen_by(const Pixel* row, int n, Pixel* out, int k) {
  for (int x = 0; x < n; x++)
    for (int i = 0; i < k; i++) *out++ = row[x];
}

// Needs same_layout to hold, as pixels are moved unchanged. It picks the cheapest of three ways:
// plain row copies at equal size, widened rows for a whole factor, and nearest pixels for the
// rest.
template <typename Pixel>
void copy_scaled(const image* img, SDL_Surface* s, const vid_View& v) {
  const Pixel* src = static_cast<const Pixel*>(img->data);
  auto out_row = [&](int y) { return reinterpret_cast<Pixel*>(surface_at(s, v.x, v.y + y)); };
  size_t row_bytes = (size_t)v.w * sizeof(Pixel);
  if (v.w == img->width && v.h == img->height) {
    for (int y = 0; y < v.h; y++) std::memcpy(out_row(y), src + (size_t)y * img->pitch, row_bytes);
    return;
  }
  // 960 over 320 gives 3. A view narrower than the image gives 0, which fails the test below
  // because the view's width is above 0.
  int k = v.w / img->width;
  if (k * img->width == v.w && k * img->height == v.h) {
    // A whole factor: each source row is widened once and its copies are made by memcpy.
    for (int sy = 0; sy < img->height; sy++) {
      const Pixel* row = src + (size_t)sy * img->pitch;
      Pixel* out = out_row(sy * k);
      switch (k) {  // the common factors with a fixed count, which the compiler unrolls
        case 2: widen<Pixel, 2>(row, img->width, out); break;
        case 3: widen<Pixel, 3>(row, img->width, out); break;
        case 4: widen<Pixel, 4>(row, img->width, out); break;
        default: widen_by(row, img->width, out, k); break;
      }
      for (int r = 1; r < k; r++) std::memcpy(out_row(sy * k + r), out, row_bytes);
    }
    return;
  }
  std::vector<int> cols = nearest_columns(v.w, img->width);
  int last_sy = -1;
  for (int y = 0; y < v.h; y++) {
    // With 240 rows shown in 180, view row 3 reads source row 3 * 240 / 180 = 4.
    int sy = (int)((int64_t)y * img->height / v.h);
    Pixel* out = out_row(y);
    if (sy == last_sy) {  // a repeated source row: copy the row just made
      std::memcpy(out, out_row(y - 1), row_bytes);
      continue;
    }
    const Pixel* row = src + (size_t)sy * img->pitch;
    for (int x = 0; x < v.w; x++) out[x] = row[cols[x]];
    last_sy = sy;
  }
}

// A surface of another depth than the back buffer (the depth changed after the surface
// was made): each pixel goes through its colour.
void convert_scaled(const image* img, SDL_Surface* s, const vid_View& v) {
  std::vector<int> cols = nearest_columns(v.w, img->width);
  // May be 3 on a 24-bit surface, so only that many bytes of the mapped 32-bit value are stored.
  int bytes = s->format->BytesPerPixel;
  for (int y = 0; y < v.h; y++) {
    int sy = (int)((int64_t)y * img->height / v.h);
    unsigned char* out = surface_at(s, v.x, v.y + y);
    for (int x = 0; x < v.w; x++) {
      int c = img->bpp == 32 ? static_cast<const uint32_t*>(img->data)[sy * img->pitch + cols[x]]
                             : static_cast<const uint16_t*>(img->data)[sy * img->pitch + cols[x]];
      int r, g, b;
      GetColor(c, r, g, b);
      Uint32 pixel = SDL_MapRGB(s->format, (Uint8)r, (Uint8)g, (Uint8)b);
      // SDL stores pixels in the machine's byte order.
      std::memcpy(out + (size_t)x * bytes, reinterpret_cast<unsigned char*>(&pixel) +
                      (SDL_BYTEORDER == SDL_BIG_ENDIAN ? 4 - bytes : 0), bytes);
    }
  }
}

// The black border around a view that does not cover its surface.
void clear_border(SDL_Surface* s, const vid_View& v) {
  // Top and bottom bands span the whole width; the side bands cover only the view's height, so the
  // four never overlap.
  SDL_Rect bands[4] = {
      {0, 0, (Uint16)s->w, (Uint16)v.y},
      {0, (Sint16)(v.y + v.h), (Uint16)s->w, (Uint16)(s->h - v.y - v.h)},
      {0, (Sint16)v.y, (Uint16)v.x, (Uint16)v.h},
      {(Sint16)(v.x + v.w), (Sint16)v.y, (Uint16)(s->w - v.x - v.w), (Uint16)v.h},
  };
  for (SDL_Rect& r : bands)
    if (r.w > 0 && r.h > 0) SDL_FillRect(s, &r, 0);
}

}  // namespace

// Returns true only when a frame really reached the surface; flip_win relies on that before
// keeping a screenshot.
bool sdl_Window::present() {
  if (!img || !surface || !img->data || img->width <= 0 || img->height <= 0) return false;
  // Desktop SDL back ends keep their own pointer to the display memory, so the frame is
  // copied into the surface rather than swapped in under it.
  if (surface->pitch < surface->w * surface->format->BytesPerPixel) return false;  // not a surface SDL filled in
  vid_View v = vid_ViewOf(surface->w, surface->h, img->width, img->height);
  if (v.w <= 0 || v.h <= 0) return false;
  // Filled before the lock, because SDL's own drawing calls do not belong between lock and unlock.
  clear_border(surface, v);
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) < 0) return false;
  if (!same_layout(surface, img))
    convert_scaled(img, surface, v);
  else if (img->bpp == 32)
    copy_scaled<uint32_t>(img, surface, v);
  else
    copy_scaled<uint16_t>(img, surface, v);
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  SDL_Flip(surface);
  return true;
}

void sdl_Window::flip_win() {
  if (!visible) return;
  // Captures the unscaled back buffer, so screenshots have the game's resolution whatever the
  // window's size.
  if (present() && isGameWindow) screenshot_Capture(img);
}

bool sdl_SetMode(int xres, int yres, int bpp, bool windowed) {
  if (!sdl_initd) sdl_video_init();
  if (!sdl_gameWindow->set_win(xres, yres, bpp)) return false;
  sdl_gameWindow->xres = xres;
  sdl_gameWindow->yres = yres;
  vid_xres = xres;
  vid_yres = yres;
  // Must be set before adjust below, as open_display reads it to decide whether the window can be
  // resized.
  vid_window = windowed;
  dd_RegisterBlitters();
  if (!sdl_bGameWindowRectInitialized) {
    // With windowscale 0, 320x240 on a 1920x1080 desktop gives min(6, 4) = 4, a window of
    // 1280x960.
    int k = vid_ScaleFor(windowscale, xres, yres, vid_desktop_w, vid_desktop_h);
    sdl_gameWindow->adjust(xres * k, yres * k);
    sdl_bGameWindowRectInitialized = true;
  }
  return true;
}

int vid_SetMode(int xres, int yres, int bpp, int windowed, int driver) {
  // Any other driver is refused before any state changes.
  if (driver != 1) return 0;
  if (!sdl_SetMode(xres, yres, bpp, windowed != 0)) return 0;
  vid_initd = true;
  return 1;
}

int vid_WindowedDepth(int desktopBpp) {
  // A 24-bit desktop, for example, gets 16.
  return desktopBpp == 15 || desktopBpp == 16 || desktopBpp == 32 ? desktopBpp : 16;
}

void handleResize(const SDL_ResizeEvent& event) {
  if (sdl_gameWindow) sdl_gameWindow->adjust(event.w, event.h);
}

static void sdl_Flip() {
  if (vid_window) {
    for (sdl_Window* w : sdl_windows) w->flip_win();
  } else if (sdl_gameWindow) {
    sdl_gameWindow->flip_win();
  }
}

static void sdl_Close() {
  // Loops over a copy, so the loop does not depend on sdl_windows staying unchanged during
  // dispose. The windows are not deleted here, so screenshot_Write can still fall back on screen.
  std::vector<sdl_Window*> windows = sdl_windows;
  for (sdl_Window* w : windows) w->dispose();
  screenshot_Write();
}

static AuxWindow* sdl_createAuxWindow(const char*) { err("Creating new windows is not implemented."); }

static AuxWindow* sdl_findAuxWindow(int handle) {
  for (sdl_Window* w : sdl_windows)
    if (w->handle == handle) return w;
  return nullptr;
}

void sdl_video_init() {
  sdl_handles.clear();
  // Pushed from high to low so that the constructor below pops 1 for the game window.
  for (int h = kMaxWindows; h >= 1; h--) sdl_handles.push_back(h);
  sdl_gameWindow = new sdl_Window(true);
  gameWindow = sdl_gameWindow;
  sdl_gameWindow->setVisibility(true);
  Flip = sdl_Flip;
  vid_Close = sdl_Close;
  vid_createAuxWindow = sdl_createAuxWindow;
  vid_findAuxWindow = sdl_findAuxWindow;
  sdl_initd = true;
}

void vid_Reset() {
  std::vector<sdl_Window*> windows;
  // Empties the global list before the destructors run, so it never holds a deleted window. The
  // configuration and desktop sizes further down keep their values.
  windows.swap(sdl_windows);
  for (sdl_Window* w : windows) delete w;
  sdl_handles.clear();
  sdl_gameWindow = nullptr;
  gameWindow = nullptr;
  sdl_initd = sdl_bGameWindowRectInitialized = vid_window = vid_initd = false;
  Flip = nullptr;
  vid_Close = nullptr;
  vid_createAuxWindow = nullptr;
  vid_findAuxWindow = nullptr;
  screenshot_Forget();
}

int h3_xres = 320;
int h3_yres = 240;
bool windowmode = true;
int DesktopBPP = 0;
int windowscale = 0;
int vid_desktop_w = 0, vid_desktop_h = 0;

void vid_ReadDesktop() {
  // Zeroed first, so each early return leaves the desktop marked as unknown.
  vid_desktop_w = vid_desktop_h = 0;
  char driver[32];
  if (!SDL_VideoDriverName(driver, sizeof driver) || strcmp(driver, "dummy") == 0) return;
  // SDL 1.2 reports the desktop's size here only until the first SDL_SetVideoMode; after that it
  // is the size of the current mode.
  const SDL_VideoInfo* info = SDL_GetVideoInfo();
  if (!info || info->current_w <= 0 || info->current_h <= 0) return;
  vid_desktop_w = info->current_w;
  vid_desktop_h = info->current_h;
}

int vid_ScaleFor(int setting, int xres, int yres, int desktop_w, int desktop_h) {
  if (setting >= 1) return std::min(setting, kMaxWindowScale);
  if (xres <= 0 || yres <= 0 || desktop_w <= 0 || desktop_h <= 0) return 1;
  // A 1024x768 game on an 800x600 desktop yields 0, which is raised to 1.
  return std::max(1, std::min(desktop_w / xres, desktop_h / yres));
}

// For 320x240 on a 1000x700 surface k is min(3, 2) = 2, so the view is 640x480 at (180, 110). When
// k is 0 the tighter side decides, compared by cross-multiplication to avoid fractions: on
// 200x200, 48000 <= 64000 picks the width, giving 200x150 at (0, 25).
vid_View vid_ViewOf(int sw, int sh, int xres, int yres) {
  if (sw <= 0 || sh <= 0 || xres <= 0 || yres <= 0) return {0, 0, std::max(sw, 0), std::max(sh, 0)};
  int k = std::min(sw / xres, sh / yres);
  int w, h;
  if (k >= 1) {
    w = xres * k;
    h = yres * k;
  } else if ((int64_t)sw * yres <= (int64_t)sh * xres) {
    w = sw;
    h = std::max(1, (int)((int64_t)yres * sw / xres));
  } else {
    h = sh;
    // Kept at 1 or more, so an extremely thin surface still has a view to draw.
    w = std::max(1, (int)((int64_t)xres * sh / yres));
  }
  return {(sw - w) / 2, (sh - h) / 2, w, h};
}

// Makes the same vid_ViewOf call as present, so callers get the rectangle in which the frame is
// drawn.
vid_View vid_GameView() {
  sdl_Window* g = sdl_gameWindow;
  if (!g || !g->surface || !g->img) return {0, 0, vid_xres, vid_yres};
  return vid_ViewOf(g->surface->w, g->surface->h, g->img->width, g->img->height);
}

bool vid_SetFullScreen(bool on) {
  sdl_Window* g = sdl_gameWindow;
  if (!g || !g->surface || g->fullscreen == on) return false;
  // Set before open_display, which chooses between window and full screen by this flag.
  g->fullscreen = on;
  g->open_display(g->width, g->height);
  // The new surface starts blank: show the frame at once, for a game that is not
  // showing pages just now.
  if (g->visible) g->present();
  return g->fullscreen == on;  // false when SDL offered no full-screen mode
}

void vid_ToggleFullScreen() {
  if (sdl_gameWindow) vid_SetFullScreen(!sdl_gameWindow->fullscreen);
}

// Returns 0 when SDL has no video information, which vid_WindowedDepth turns into 16.
int getCurrentBpp() {
  const SDL_VideoInfo* info = SDL_GetVideoInfo();
  return info && info->vfmt ? info->vfmt->BitsPerPixel : 0;
}

void setWindowTitle(const char* title) {
  if (gameWindow) gameWindow->setTitle(title);
}

}  // namespace h3
