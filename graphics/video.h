// The video layer: the game window over SDL 1.2's display surface, its back buffer (the
// screen image, image handle 1), mode setting and the page flip.
#pragma once

#include <SDL.h>

#include <vector>

namespace h3 {

class image;

// A window as the script library sees it, by window handle. This platform has one, the
// game window, covering the display.
class AuxWindow {
 public:
  virtual void dispose() = 0;
  virtual int getHandle() = 0;
  virtual int getImageHandle() = 0;
  virtual image* getImage() = 0;
  virtual int getXres() = 0;  // the resolution drawn into
  virtual int getYres() = 0;
  virtual int getWidth() = 0;  // the display surface's size
  virtual int getHeight() = 0;
  virtual void setPosition(int x, int y) = 0;
  virtual void setResolution(int width, int height) = 0;
  virtual void setSize(int width, int height) = 0;
  virtual void setVisibility(bool visible) = 0;
  virtual void setTitle(const char* title) = 0;
  virtual void positionCommand(int a, int b, int c) = 0;

 protected:
  ~AuxWindow() = default;
};

class sdl_Window : public AuxWindow {
 public:
  explicit sdl_Window(bool isGameWindow);
  virtual ~sdl_Window();
  sdl_Window(const sdl_Window&) = delete;
  sdl_Window& operator=(const sdl_Window&) = delete;

  void dispose() override {}
  int getHandle() override { return handle; }
  int getImageHandle() override { return imageHandle; }
  image* getImage() override { return img; }
  int getXres() override { return xres; }
  int getYres() override { return yres; }
  int getWidth() override { return width; }
  int getHeight() override { return height; }
  void setPosition(int, int) override {}
  void setResolution(int w, int h) override;
  void setSize(int w, int h) override { adjust(w, h); }
  void setVisibility(bool v) override;
  void setTitle(const char* title) override;
  void positionCommand(int, int, int) override {}

  // (Re)builds the back buffer and the image over it.
  bool set_win(int w, int h, int bpp);
  // Creates the display surface of w x h at vid_bpp; in full screen only records the size
  // the window will have again.
  void adjust(int w, int h);
  // Shows the back buffer on the display surface.
  void flip_win();
  // Asks SDL for the display surface: a window of w x h, or the whole desktop in full
  // screen. Fatal if SDL gives none.
  void open_display(int w, int h);
  // Copies the back buffer into the surface (scaled into its view, black around it) and
  // flips it.
  bool present();
  // For a window that is not displayed: an ordinary image of xres x yres.
  void setupDummyImage();

  image* img = nullptr;
  int imageHandle = 0;
  SDL_Surface* surface = nullptr;
  unsigned char* backBuffer = nullptr;
  bool isGameWindow = false;
  bool isDisplayed = false;
  int handle = 0;
  int xres = 0, yres = 0;
  bool visible = false;
  int width = 0, height = 0;  // in full screen: the size of the window it returns to
  bool fullscreen = false;    // the surface covers the desktop (Alt+Enter)
};

extern std::vector<sdl_Window*> sdl_windows;  // creation order
extern std::vector<int> sdl_handles;          // free window handles, 1 on top at start
extern sdl_Window* sdl_gameWindow;
extern AuxWindow* gameWindow;
extern bool sdl_initd;
extern bool sdl_bGameWindowRectInitialized;
extern bool vid_window;  // the layer runs windowed
extern bool vid_initd;   // a mode has been set

// Creates the game window (window handle 1) and installs Flip, vid_Close and the
// window functions. Called once from main.
void sdl_video_init();
// 1 on success, 0 on failure; driver must be 1.
int vid_SetMode(int xres, int yres, int bpp, int windowed, int driver);
bool sdl_SetMode(int xres, int yres, int bpp, bool windowed);
void handleResize(const SDL_ResizeEvent& event);
// The depth a windowed mode uses on a desktop of this depth: the desktop's own if the
// drawing table has it, else 16, the console's depth.
int vid_WindowedDepth(int desktopBpp);

// The configured game resolution and window mode (halda.cfg), and the desktop's depth at
// start-up.
extern int h3_xres;
extern int h3_yres;
extern bool windowmode;
extern int DesktopBPP;
int getCurrentBpp();

// Desktops. halda.cfg's windowscale: the first window is this many times the game's
// resolution (1 to 8); 0 takes the largest whole factor the desktop holds.
extern int windowscale;
constexpr int kMaxWindowScale = 8;
// The desktop's size as it was at start-up; 0 x 0 where there is none (SDL's headless
// driver), which leaves every window at the game's own size and not resizable.
extern int vid_desktop_w, vid_desktop_h;
// Reads the desktop's size; called once from main before the first mode.
void vid_ReadDesktop();
// The factor of the first window: the setting if it is 1 or more, else the largest that
// fits the desktop (1 when nothing fits or the desktop is unknown).
int vid_ScaleFor(int setting, int xres, int yres, int desktop_w, int desktop_h);

// Where the back buffer appears on a display surface: the largest whole multiple of its
// size that fits, centred, black around it; shrunk to fit, keeping its shape, on a surface
// smaller than the game.
struct vid_View {
  int x, y, w, h;
};
vid_View vid_ViewOf(int surface_w, int surface_h, int xres, int yres);
// The game window's view on its current surface (the whole game size before there is one).
vid_View vid_GameView();

// Switches the game window between a window and the whole desktop. The back buffer, the
// game's resolution and what scripts read of the window stay as they are. False when
// nothing changed (no surface yet, already so, or SDL offers no such full-screen mode).
bool vid_SetFullScreen(bool on);
void vid_ToggleFullScreen();
void setWindowTitle(const char* title);

extern void (*Flip)();
extern AuxWindow* (*vid_createAuxWindow)(const char* title);
extern AuxWindow* (*vid_findAuxWindow)(int handle);

// Deletes every window and forgets the layer's state, so tests can start it afresh.
void vid_Reset();

}  // namespace h3
