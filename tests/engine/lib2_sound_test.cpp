// The sound interface: silent defaults without an engine, forwarding with one, and the
// mixer engine that snd_Init installs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/sound.h"
#include "files/sandbox.h"

using namespace h3;

TEST(SoundInterface, WithoutAnEngineEveryCallReturnsItsNothingLoadedValue) {
  ASSERT_EQ(snd_engine, nullptr);  // as start-up leaves it with nosound
  EXPECT_EQ(LoadSong("missing.xm"), -1);
  EXPECT_EQ(LoadSample("missing.wav"), 0);
  EXPECT_EQ(GetSongPos(-1), -1);
  EXPECT_EQ(GetSongVol(5), -1);
  // Playing, stopping and freeing what was never loaded does nothing.
  PlayMusic("x.ogg");
  StopMusic();
  SetMusicVolume(80);
  EXPECT_EQ(PlaySample(0, 255), 0);
  StopSound(0);
  FreeSample(0);
  PlaySong(-1);
  StopSong(-1);
  SetPaused(-1, 1);
  SetSongPos(-1, 10);
  SetSongVol(-1, 10);
  FreeSong(-1);
}

namespace {
struct RecordingEngine : SoundEngine {
  std::vector<std::string> calls;
  void note(const std::string& c) { calls.push_back(c); }
  void PlayMusic(const char* f) override { note(std::string("music ") + f); }
  void StopMusic() override { note("stopmusic"); }
  void SetMusicVolume(int v) override { note("musicvol " + std::to_string(v)); }
  int LoadSample(const char*) override { return 77; }
  int PlaySample(int s, int v) override {
    note("sample " + std::to_string(s) + " " + std::to_string(v));
    return 3;
  }
  void StopSound(int) override {}
  void FreeSample(int) override {}
  int LoadSong(const char*) override { return 4; }
  void PlaySong(int s) override { note("song " + std::to_string(s)); }
  void StopSong(int) override {}
  void SetPaused(int s, int p) override { note("pause " + std::to_string(s) + " " + std::to_string(p)); }
  int GetSongPos(int) override { return 12; }
  void SetSongPos(int, int) override {}
  void SetSongVol(int, int) override {}
  int GetSongVol(int) override { return 64; }
  void FreeSong(int) override {}
};
}  // namespace

TEST(SoundInterface, AnInstalledEngineReceivesTheCallsAndTheirArguments) {
  RecordingEngine engine;
  snd_engine = &engine;
  PlayMusic("theme.ogg");
  EXPECT_EQ(LoadSample("a.wav"), 77);
  EXPECT_EQ(PlaySample(77, 127), 3);
  EXPECT_EQ(LoadSong("b.xm"), 4);
  SetPaused(4, 1);
  EXPECT_EQ(GetSongPos(4), 12);
  EXPECT_EQ(GetSongVol(4), 64);
  snd_engine = nullptr;
  EXPECT_EQ(engine.calls, (std::vector<std::string>{"music theme.ogg", "sample 77 127", "pause 4 1"}));
}

TEST(SoundInterface, InitInstallsTheMixerEngineAndAgainReplacesIt) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);  // SDL's headless driver opens like a device
  snd_Init(0);
  ASSERT_NE(snd_engine, nullptr);
  snd_Init(7);  // the engine number picks nothing else
  ASSERT_NE(snd_engine, nullptr);
  EXPECT_EQ(LoadSample("missing.wav"), 0);
  delete snd_engine;
  snd_engine = nullptr;
}

// The engine opens the files itself, so names outside the game folder must stop here.
TEST(SoundInterface, NamesOutsideTheGameFolderLoadNothingAndStopTheMusic) {
  RecordingEngine engine;
  snd_engine = &engine;
  sandbox = true;
  EXPECT_EQ(LoadSample("../a.wav"), 0);
  EXPECT_EQ(LoadSong("/tmp/b.xm"), -1);
  PlayMusic("..\\theme.ogg");
  EXPECT_EQ(LoadSample("sfx/a.wav"), 77);
  sandbox = false;
  snd_engine = nullptr;
  // A refused music name stops the music, as a missing file does; nothing else is called.
  EXPECT_EQ(engine.calls, (std::vector<std::string>{"stopmusic"}));
}
