// The sound builtins as the interpreter calls them, with an engine installed that records
// what reaches it: arguments in order, and PlaySound's percent turned into 0..255.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "bytecode/tables.h"
#include "engine/sound.h"
#include "runtime/hc_asm.h"
#include "support/fixtures.h"

using namespace h3;
using namespace h3test;

namespace {

// Each noted call becomes one line of text, such as "sample 7 255", so a test can compare name,
// values and order at once. The methods without a note leave no trace, and those that must return
// a value return 0.
struct RecordingEngine : SoundEngine {
  std::vector<std::string> calls;
  // INT_MIN in b means that there is no second value, so it cannot be recorded as a real one.
  void note(const std::string& what, int a, int b = INT_MIN) {
    calls.push_back(what + " " + std::to_string(a) + (b == INT_MIN ? "" : " " + std::to_string(b)));
  }
  void PlayMusic(const char*) override {}
  void StopMusic() override {}
  void SetMusicVolume(int v) override { note("musicvol", v); }
  int LoadSample(const char*) override { return 0; }
  int PlaySample(int s, int v) override {
    note("sample", s, v);
    return 0;
  }
  void StopSound(int c) override { note("stopsound", c); }
  void FreeSample(int s) override { note("freesample", s); }
  int LoadSong(const char*) override { return 0; }
  void PlaySong(int s) override { note("playsong", s); }
  void StopSong(int s) override { note("stopsong", s); }
  void SetPaused(int s, int p) override { note("pause", s, p); }
  int GetSongPos(int) override { return 0; }
  void SetSongPos(int s, int p) override { note("songpos", s, p); }
  void SetSongVol(int s, int v) override { note("songvol", s, v); }
  int GetSongVol(int) override { return 0; }
  void FreeSong(int s) override { note("freesong", s); }
};

Code Call(int number, std::initializer_list<int> args) {
  Code c = Code().B(opLIBFUNC).B(number);
  for (int a : args) c.Add(E({Imm(a)}));
  return c;
}

}  // namespace

// PlaySound's volume is percent * 255 / 100 in ints, cut toward zero: 50 gives 12750 / 100 = 127.
// For INT_MAX the wrapped product is 2147483393, which divided by 100 is 21474833. The other
// builtins pass their values on unchanged.
TEST(SoundBuiltins, PassTheirArgumentsInOrderAndScaleThePlayVolume) {
  struct Case {
    Code call;
    const char* reaches;
  } cases[] = {
      {Call(lib_PlaySound, {7, 100}), "sample 7 255"},
      {Call(lib_PlaySound, {7, 50}), "sample 7 127"},
      {Call(lib_PlaySound, {7, 101}), "sample 7 257"},  // no clamping
      {Call(lib_PlaySound, {7, INT_MAX}), "sample 7 21474833"},  // the product wraps round in 32 bits
      {Call(lib_PlaySound, {7, -100}), "sample 7 -255"},
      {Call(lib_SetSongPaused, {3, 1}), "pause 3 1"},
      {Call(lib_SetSongPos, {3, 40}), "songpos 3 40"},
      {Call(lib_SetSongVolume, {3, 90}), "songvol 3 90"},
      {Call(lib_SetMusicVolume, {60}), "musicvol 60"},
      {Call(lib_StopSound, {2}), "stopsound 2"},
      {Call(lib_FreeSound, {7}), "freesample 7"},
      {Call(lib_PlaySong, {3}), "playsong 3"},
      {Call(lib_StopSong, {3}), "stopsong 3"},
      {Call(lib_FreeSong, {3}), "freesong 3"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    RecordingEngine engine;
    // The engine must be installed before Run, since the builtins reach it through this global
    // pointer. A new engine for each case keeps earlier calls out of the comparison.
    snd_engine = &engine;
    Code body = c.call;
    body.Add(Return());
    Interp in(SystemXHC({}, {}, {{"f", "", -1, [&](Code& code) { code.Add(body); }}}));
    std::string error = in.Run("f");
    // The engine lives only for this pass of the loop, so the global is cleared before it goes out
    // of scope and would dangle.
    snd_engine = nullptr;
    EXPECT_EQ(error, "") << c.reaches;
    // Comparing the whole vector also fails if the builtin reached the engine twice or not at all.
    EXPECT_EQ(engine.calls, std::vector<std::string>{c.reaches});
  }
}
