// The desktop's own keys in the event pump: Alt+Enter, F12 and F5 act and are kept from
// the scripts while the desktop keys are on; otherwise they are keys like any other.
#include "input/events.h"

#include "files/handles.h"
#include "graphics/video.h"
#include "input/keyboard.h"
#include "input_support.h"
#include "support/fixtures.h"

namespace {

using namespace h3;
using namespace h3test;

int reloads = 0;

class DesktopKeys : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    vid_Reset();
    Handle::init();
    Handle::forceAlloc(Handle::kImage, 2);
    sdl_video_init();
    ASSERT_EQ(vid_SetMode(320, 240, 16, 1, 1), 1);
    reloads = 0;
    input_ReloadKey = [] { reloads++; };
    input_desktop_keys = true;
  }
  void TearDown() override {
    input_desktop_keys = false;
    input_ReloadKey = nullptr;
    vid_Reset();
  }
  void Press(SDLKey key, SDLMod mod = KMOD_NONE) {
    SDL_Event e = {};
    e.type = e.key.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = key;
    e.key.keysym.mod = mod;
    ASSERT_EQ(SDL_PushEvent(&e), 0);
    PushKey(key, false);
    HandleMessages();
  }
  ScratchDir dir;
};

TEST_F(DesktopKeys, ActAndAreKeptFromTheScripts) {
  Press(SDLK_RETURN, KMOD_LALT);
  EXPECT_TRUE(sdl_gameWindow->fullscreen);
  EXPECT_EQ(lastpressed, 0);
  Press(SDLK_KP_ENTER, KMOD_RALT);
  EXPECT_FALSE(sdl_gameWindow->fullscreen);
  Press(SDLK_F12);
  EXPECT_TRUE(FileExists("screenshot-0001.png"));
  Press(SDLK_F5);
  EXPECT_EQ(reloads, 1);
  EXPECT_EQ(lastpressed, 0);
  EXPECT_EQ(keys[SCAN_ENTER], 0);

  Press(SDLK_RETURN);  // Enter without Alt is the game's
  EXPECT_FALSE(sdl_gameWindow->fullscreen);
  EXPECT_EQ(lastpressed, SCAN_ENTER);
}

TEST_F(DesktopKeys, AreOrdinaryKeysWhenOffOrWithoutAReloader) {
  input_ReloadKey = nullptr;  // release mode
  Press(SDLK_F5);
  EXPECT_EQ(lastpressed, 63);
  input_desktop_keys = false;  // SDL's headless driver
  input_ReloadKey = [] { reloads++; };
  Press(SDLK_RETURN, KMOD_LALT);
  EXPECT_FALSE(sdl_gameWindow->fullscreen);
  EXPECT_EQ(lastpressed, SCAN_ENTER);
  Press(SDLK_F12);
  EXPECT_EQ(lastpressed, 88);
  EXPECT_FALSE(FileExists("screenshot-0001.png"));
  Press(SDLK_F5);
  EXPECT_EQ(reloads, 0);
}

}  // namespace
