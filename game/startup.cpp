// main and xmain: bring the platform up in a fixed order, compile the scripts unless in
// release mode, run autoexec, then run maps until a script ends the program through err.
#include "game/startup.h"

#include <SDL.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "compiler/HCCompiler.h"
#include "core/config.h"
#include "core/log.h"
#include "core/timer.h"
#include "engine/globals.h"
#include "engine/page.h"
#include "engine/sound.h"
#include "engine/sprites.h"
#include "files/handles.h"
#include "files/replacefile.h"
#include "files/sandbox.h"
#include "files/vfile.h"
#include "game/compileimg.h"
#include "game/reload.h"
#include "graphics/draw.h"
#include "graphics/loadimage.h"
#include "graphics/screenshot.h"
#include "graphics/video.h"
#include "input/events.h"
#include "input/joystick.h"
#include "input/keyboard.h"
#include "input/mouse.h"
#include "input/replay.h"
#include "runtime/HCCore.h"

namespace h3 {

bool sound = true;
int soundengine = 0;
bool releasemode = false;
bool decompile = false;
bool editcode = false;

static int int_key(const char* key) { return atoi(cfg_GetKeyValue(key)); }

void LoadConfig() {
  cfg_Init("halda.cfg");
  // startmap is given a default and copied into mapname, but xmain empties mapname
  // before reading the command line, so the key never chooses a map.
  cfg_SetDefaultKeyValue("startmap", "");
  if (cfg_KeyPresent("xres")) h3_xres = int_key("xres");
  if (cfg_KeyPresent("yres")) h3_yres = int_key("yres");
  if (cfg_KeyPresent("windowmode")) windowmode = int_key("windowmode") != 0;
  if (cfg_KeyPresent("nosound")) sound = int_key("nosound") == 0;
  if (cfg_KeyPresent("soundengine")) soundengine = int_key("soundengine");
  snprintf(mapname, sizeof mapname, "%s", cfg_GetKeyValue("startmap"));
  if (cfg_KeyPresent("hcverbose")) verbose = int_key("hcverbose");
  if (cfg_KeyPresent("appname")) setWindowTitle(cfg_GetKeyValue("appname"));
  if (cfg_KeyPresent("releasemode")) releasemode = int_key("releasemode") != 0;
  if (cfg_KeyPresent("gamerate")) gamerate = int_key("gamerate");
  if (cfg_KeyPresent("ordwinkpasturemobly")) cheats = true;
  if (cfg_KeyPresent("decompile")) decompile = true;
  if (cfg_KeyPresent("editcode")) editcode = int_key("editcode") != 0;
  // Off only for a game maker's own tools: scripts may then read and write any path.
  if (cfg_KeyPresent("sandbox")) sandbox = int_key("sandbox") != 0;
  if (cfg_KeyPresent("logconsole")) {
    logconsole = true;
    initConsole();
  }
  // Desktops: the window's scale and the frame cap.
  if (cfg_KeyPresent("windowscale")) {
    int scale = int_key("windowscale");
    if (scale >= 0 && scale <= kMaxWindowScale)
      windowscale = scale;
    else
      log("Warning: windowscale %d is not between 0 and %d; using 0", scale, kMaxWindowScale);
  }
  if (cfg_KeyPresent("maxfps")) maxfps = std::max(0, int_key("maxfps"));
  for (const char* key : {"mount1", "mount2", "mount3"}) {
    if (cfg_KeyPresent(key)) MountVFile(cfg_GetKeyValue(key));
  }
  // Warned once every key is read, so that logconsole echoes the warning too.
  if (gamerate <= 0) {
    // The timer period is 1000 / gamerate: a rate of 0 or below cannot be honoured.
    log("Warning: gamerate %d is not above 0; using 100", gamerate);
    gamerate = 100;
  }
}

void InitVideo() {
  Handle::forceAlloc(Handle::kImage, 2);
  // Windowed modes use the desktop's depth, or 16 bpp where the desktop's is not one we
  // draw in (SDL's headless driver reports 8).
  int desktop = vid_WindowedDepth(DesktopBPP);
  // On a desktop a full-screen game opens on the whole desktop; Alt+Enter gives a window.
  if (!windowmode && vid_desktop_w > 0 && sdl_gameWindow) sdl_gameWindow->fullscreen = true;
  bool ok;
  if (windowmode)
    ok = vid_SetMode(h3_xres, h3_yres, desktop, 1, 1);
  else
    ok = vid_SetMode(h3_xres, h3_yres, 32, 0, 1) || vid_SetMode(h3_xres, h3_yres, desktop, 1, 1);
  if (!ok) err("Could not set video mode!");
}

void DisplayCompileImage() {
  static const char* const kTempFile = "__temp__img$$$.gif";
  // Made afresh, so a link of that name in the game folder is replaced, never written through.
  ReplaceFile file(kTempFile);
  if (!file.commit(file.file() && fwrite(compileimg, 1, compileimg_size, file.file()) == (size_t)compileimg_size))
    return;  // the picture is skipped where the folder cannot be written
  image* picture;
  try {
    picture = xLoadImage(kTempFile);
  } catch (...) {  // a test's fatal handler throws; leave no file behind
    remove(kTempFile);
    throw;
  }
  remove(kTempFile);
  Rect(0, 0, screen->width, screen->height, 0, screen);
  Blit(screen->width / 2 - picture->width / 2, screen->height / 2 - picture->height / 2, picture, screen);
  delete picture;
  ShowPage();
}

void xmain(int argc, char** argv) {
  Handle::init();
  LoadConfig();
  InitVideo();
  mouse_Init();
  InitKeyboard();
  joy_Init();
  setWindowTitle("halda3");
  if (sound)
    snd_Init(soundengine);
  else
    log("No sound: nosound is set in halda.cfg");
  // The movie player does nothing in this system.
  ResetSprites();
  timer_Init(gamerate);

  mapname[0] = 0;
  if (argc == 2) {
    if (strlen(argv[1]) > 254) err("Mapname arguement too long!");
    snprintf(mapname, sizeof mapname, "%s", argv[1]);
  }

  hcc = new HCCompiler();
  code_listener = hcc;
  if (!releasemode) input_ReloadKey = ReloadKey;
  if (editcode) {
    if (releasemode) err("Cannot edit code in release mode.");
    if (!windowmode) err("Cannot edit code in full-screen mode.");
    // The in-game code editor does nothing in this system.
  }
  if (!releasemode) {
    DisplayCompileImage();
    if (!hcc->CompileAll()) err_text(hcc->errmsg);
    hcc->ExportSystemXHC();
    if (!hcc->CompileMaps()) err_text(hcc->errmsg);
  }

  hc = new HCCore();
  if (decompile) hc->Decompile();
  hc->ExecAutoexec();
  while (mapname[0]) Engine_Start(mapname);
  err("");
}

int main(int argc, char** argv) {
  // A write past the file-size limit then fails like one on a full disk instead of ending
  // the process: every write already copes with that.
  signal(SIGXFSZ, SIG_IGN);
  log_Init(true);
  if (const char* frames = getenv("HALDA3_MAX_FRAMES")) max_frames = atoi(frames);
  screenshot_InitFrames();
  // Before anything draws a random number or starts the timer: a replay brings its seed
  // and its clock.
  replay_Init();
  if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_VIDEO | SDL_INIT_JOYSTICK) < 0) err("Couldn't start up SDL.");
  sdl_video_init();
  SDL_ShowCursor(SDL_DISABLE);
  DesktopBPP = getCurrentBpp();
  vid_ReadDesktop();
  screenshot_keep = input_desktop_keys = vid_desktop_w > 0;
  try {
    xmain(argc, argv);
  } catch (const std::bad_alloc&) {
    // Anything that outgrows memory (a script building an endless string, say) ends as a
    // fatal error with a message, not as an abort.
    err("Out of memory");
  }
  err("");
}

}  // namespace h3
