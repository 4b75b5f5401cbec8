// The mixer engine as a listener hears it: SDL's disk driver writes the mixed output to a
// file, and the tests look for the stretches of sound in it, their loudness and pitch.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "core/log.h"
#include "engine/mixer.h"
#include "engine/sound.h"
#include "engine/sound_support.h"
#include "files/packwriter.h"
#include "files/vfile.h"
#include "support/fixtures.h"

using namespace h3;
using namespace h3test;

namespace {

// Drives the engine in real time and then measures the recording it leaves behind. SetUp opens the
// device on out_ in a scratch directory; a test starts sounds, sleeps while they are mixed, and
// calls Heard, which closes the device before Listen splits the file into stretches. After Heard
// the global snd_engine is null, so a test with several rounds removes the recording and calls
// snd_Init again for each. Timing bounds are loose because the sleeps are only approximate. Two
// tests at the end do without the fixture: one has no working device, the other runs the whole
// program.
class Mixer : public ::testing::Test {
 protected:
  void SetUp() override {
    log_Init(true);
    out_ = dir_.path() + "/out.raw";
    UseDiskAudio(out_);
    snd_Init(0);
    ASSERT_NE(snd_engine, nullptr) << Log();
  }
  void TearDown() override {
    Close();
    vfile_UnmountAll();
    log_on = false;
  }
  // Closing the device completes its file.
  void Close() {
    // Deleting null does nothing, so TearDown may call Close again after Heard; without the reset
    // below, that second call would delete the engine twice.
    delete snd_engine;
    snd_engine = nullptr;
  }
  // Ends playback for good: a test must do everything it wants recorded, and query any song,
  // before calling this.
  std::vector<Stretch> Heard() {
    Close();
    return Listen(out_);
  }
  std::string Log() { return FileExists("h3.txt") ? ReadFile("h3.txt") : ""; }
  static void Wait(int ms) { SDL_Delay(ms); }

  ScratchDir dir_;
  std::string out_;
};

// Text for failure messages, so that a failed count or pitch shows what was recorded instead.
std::string Describe(const std::vector<Stretch>& heard) {
  std::string s;
  for (const Stretch& h : heard)
    s += "  at " + std::to_string(h.start) + " s for " + std::to_string(h.seconds) + " s, peak " +
         std::to_string(h.peak) + ", " + std::to_string(h.hz) + " Hz\n";
  return s.empty() ? "  silence\n" : s;
}

}  // namespace

// Each tone lasts 250 ms and each wait 600 ms, which leaves about 350 ms of silence to separate
// the two stretches.
TEST_F(Mixer, ASampleAtHalfVolumeIsHalfAsLoudAtTheSamePitch) {
  WriteFile("tone.wav", WavFile({{440, 0.25}}));
  int tone = LoadSample("tone.wav");
  ASSERT_GT(tone, 0) << Log();
  EXPECT_GE(PlaySample(tone, 255), 1);  // PlaySound(tone, 100)
  Wait(600);
  EXPECT_GE(PlaySample(tone, 127), 1);  // PlaySound(tone, 50)
  Wait(600);
  std::vector<Stretch> heard = Heard();
  ASSERT_EQ(heard.size(), 2u) << Describe(heard);
  for (const Stretch& h : heard) {
    EXPECT_NEAR(h.hz, 440, 440 * 0.02) << Describe(heard);
    EXPECT_NEAR(h.seconds, 0.25, 0.03) << Describe(heard);
  }
  // The volumes give 255 / 127, about 2.01, which the tolerance of 0.1 covers.
  EXPECT_NEAR((double)heard[0].peak / heard[1].peak, 2.0, 0.1) << Describe(heard);
}

// Both tones start together and overlap, so they count as one stretch. The high one stops after
// about 250 ms and the low one after about 650 ms, which leaves some 400 ms of the low tone alone
// at the end.
TEST_F(Mixer, StopSoundSilencesItsChannelOnly) {
  WriteFile("low.wav", WavFile({{330, 2}}));
  WriteFile("high.wav", WavFile({{880, 2}}));
  int low = LoadSample("low.wav"), high = LoadSample("high.wav");
  int low_channel = PlaySample(low, 255);
  int high_channel = PlaySample(high, 255);
  ASSERT_NE(low_channel, high_channel);
  Wait(250);
  StopSound(high_channel);
  Wait(400);
  StopSound(low_channel);
  Wait(300);
  StopSound(0);  // no channel, and ones beyond the last, do nothing
  StopSound(kMixerChannels + 1);
  std::vector<Stretch> heard = Heard();
  ASSERT_EQ(heard.size(), 1u) << Describe(heard);
  EXPECT_LT(heard[0].seconds, 1.2) << Describe(heard);  // not the two seconds of the files
  // The window stops 20 ms short of the end to keep the cut-off itself out of the pitch
  // measurement, and its 130 ms lie well within the part where only the low tone sounds.
  double start = heard[0].start, end = start + heard[0].seconds;
  EXPECT_NEAR(PitchBetween(out_, end - 0.15, end - 0.02), 330, 330 * 0.03) << "only the low tone is left";
}

TEST_F(Mixer, MusicFromAPackMemberPlaysInEveryFormat) {
  struct Case {
    const char* name;
    std::string bytes;
    double hz;
  } cases[] = {
      {"music/theme.wav", WavFile({{440, 3}}), 440},
      {"music/theme.ogg", OggFile(WavFile({{440, 3}})), 440},
      {"music/theme.mod", ModFile(), kModHz},
  };
  for (const Case& c : cases) {
    // OggFile returns an empty string when it cannot encode. The failure is recorded, but the
    // remaining formats are still tested.
    if (c.bytes.empty()) {
      ADD_FAILURE() << c.name << ": oggenc is missing (scripts/deps.sh installs vorbis-tools)";
      continue;
    }
    // The pack is rewritten for each format with a single member, and no loose file of that name
    // is written, so the music has to come from the pack.
    pack_Write("data.pak", {{c.name, c.bytes}});
    MountVFile("data.pak");
    // Removes the previous round's recording, so that Listen measures this round alone.
    remove(out_.c_str());
    snd_Init(0);
    PlayMusic(c.name);
    Wait(400);
    std::vector<Stretch> heard = Heard();
    // Unmounted before the checks, because a failing ASSERT leaves the test at once and the next
    // round writes data.pak anew.
    vfile_UnmountAll();
    ASSERT_EQ(heard.size(), 1u) << c.name << "\n" << Describe(heard) << Log();
    EXPECT_NEAR(heard[0].hz, c.hz, c.hz * 0.02) << c.name;
    // The tone is 3 s long but is cut off after about 400 ms, so only a minimum length is checked.
    EXPECT_GT(heard[0].seconds, 0.1) << c.name;
  }
}

// One pass of the file takes 1.15 s and the two waits together 0.8 s, so the loop cannot produce a
// second beep by itself. A second beep means that the second PlayMusic started the file from its
// beginning.
TEST_F(Mixer, AskingAgainForTheMusicThatPlaysKeepsItPlaying) {
  // A beep, then a second of silence, repeated: a restart would be heard as a second beep.
  std::string beep = WavFile({{440, 0.15}, {0, 1}});
  WriteFile("beep.wav", beep);
  WriteFile("other.wav", beep);
  struct Case {
    const char* again;
    size_t beeps;
  } cases[] = {
      {"beep.wav", 1},
      {"BEEP.WAV", 1},  // names compare as vopen matches them
      {"other.wav", 2},
  };
  for (const Case& c : cases) {
    remove(out_.c_str());
    snd_Init(0);
    PlayMusic("beep.wav");
    Wait(400);
    PlayMusic(c.again);
    Wait(400);
    std::vector<Stretch> heard = Heard();
    EXPECT_EQ(heard.size(), c.beeps) << c.again << "\n" << Describe(heard);
  }
}

// The missing file must end the first stretch: if the old music went on, the 300 ms gap would
// vanish and a single stretch would be heard.
TEST_F(Mixer, StopMusicAndAMissingFileSilenceTheMusicAndTheMissingFileIsLogged) {
  WriteFile("long.wav", WavFile({{440, 3}}));
  PlayMusic("long.wav");
  Wait(200);
  PlayMusic("missing.ogg");
  Wait(300);
  PlayMusic("long.wav");
  Wait(200);
  StopMusic();
  Wait(300);
  std::vector<Stretch> heard = Heard();
  ASSERT_EQ(heard.size(), 2u) << Describe(heard);
  // If StopMusic had no effect, the tone would continue through the last wait and reach about 0.5
  // s.
  EXPECT_LT(heard[1].seconds, 0.35) << Describe(heard);
  EXPECT_NE(Log().find("PlayMusic: missing.ogg not found\n"), std::string::npos) << Log();
}

// Positions are in milliseconds. The waits are nominally 300 ms, and the bounds of 100 and 600
// allow for buffering and a late wake-up.
TEST_F(Mixer, ASongsPositionCountsWhatHasPlayedAndStandsStillWhilePaused) {
  WriteFile("song.wav", WavFile({{440, 3}}));
  int song = LoadSong("song.wav");
  ASSERT_GT(song, 0) << Log();
  EXPECT_EQ(GetSongPos(song), 0);
  PlaySong(song);
  Wait(300);
  SetPaused(song, 1);
  int paused_at = GetSongPos(song);
  EXPECT_GT(paused_at, 100);
  EXPECT_LT(paused_at, 600);
  Wait(300);
  // Exact equality is right here: while paused, the position must not move by even one
  // millisecond.
  EXPECT_EQ(GetSongPos(song), paused_at);
  SetPaused(song, 0);
  Wait(300);
  int resumed = GetSongPos(song);
  EXPECT_GT(resumed, paused_at + 100);
  EXPECT_LT(resumed, paused_at + 600);
  // The song is still playing, yet the value read back straight away must be the one just set.
  SetSongPos(song, 1500);
  EXPECT_EQ(GetSongPos(song), 1500);
  StopSong(song);
  EXPECT_EQ(GetSongPos(song), 0);
  Wait(300);
  std::vector<Stretch> heard = Heard();
  // The jump to 1500 lands in the same steady tone, so it adds no gap; only the pause splits the
  // sound.
  ASSERT_EQ(heard.size(), 2u) << "a pause between two stretches\n" << Describe(heard);
  EXPECT_GT(heard[1].start - (heard[0].start + heard[0].seconds), 0.1) << Describe(heard);
}

// Position 1300 is 300 ms into the second tone. The 400 ms that follow reach about 1700, short of
// the file's 2000, so the recording still ends in the 880 Hz part.
TEST_F(Mixer, SettingASongsPositionMovesWhatIsHeard) {
  // One second at 440 Hz, then one at 880 Hz; each song jumps into the second half.
  std::string two_tones = WavFile({{440, 1}, {880, 1}});
  struct Case {
    const char* file;
    std::string bytes;
  } cases[] = {
      {"song.wav", two_tones},
      {"song.ogg", OggFile(two_tones)},
  };
  for (const Case& c : cases) {
    ASSERT_FALSE(c.bytes.empty()) << "oggenc is missing";
    WriteFile(c.file, c.bytes);
    remove(out_.c_str());
    snd_Init(0);
    int song = LoadSong(c.file);
    PlaySong(song);
    Wait(300);
    SetSongPos(song, 1300);
    Wait(400);
    EXPECT_GE(GetSongPos(song), 1300) << c.file;
    std::vector<Stretch> heard = Heard();
    ASSERT_FALSE(heard.empty()) << c.file;
    // The jump may break the sound into several stretches, so the start is taken from the first
    // and the end from the last.
    double start = heard[0].start, end = heard.back().start + heard.back().seconds;
    EXPECT_NEAR(PitchBetween(out_, start + 0.02, start + 0.15), 440, 440 * 0.03) << c.file;
    EXPECT_NEAR(PitchBetween(out_, end - 0.15, end - 0.02), 880, 880 * 0.03) << c.file;
  }
}

// The theme plays for 200 ms and the jingle follows without a gap, so they form the first stretch,
// with 660 Hz at its end. The silence after the jingle shows that the theme does not resume by
// itself.
TEST_F(Mixer, SongsTakeTheStreamFromTheMusicAndEndAtTheirStart) {
  WriteFile("theme.wav", WavFile({{440, 3}}));
  WriteFile("jingle.wav", WavFile({{660, 0.2}}));
  PlayMusic("theme.wav");
  int jingle = LoadSong("jingle.wav");
  Wait(200);
  PlaySong(jingle);
  Wait(600);
  EXPECT_EQ(GetSongPos(jingle), 0) << "a song that has ended is back at its start";
  PlayMusic("theme.wav");  // the music was put aside by the song, so it starts again
  Wait(200);
  std::vector<Stretch> heard = Heard();
  ASSERT_EQ(heard.size(), 2u) << Describe(heard);
  double jingle_end = heard[0].start + heard[0].seconds;
  // The window covers the last 150 to 20 ms of the stretch, which lies inside the 200 ms jingle.
  EXPECT_NEAR(PitchBetween(out_, jingle_end - 0.15, jingle_end - 0.02), 660, 660 * 0.03) << Describe(heard);
  EXPECT_NEAR(heard[1].hz, 440, 440 * 0.02) << Describe(heard);
}

TEST_F(Mixer, SongVolumesArePercentsAndTrackerSongsOnlyGoBackToTheStart) {
  WriteFile("tune.mod", ModFile());
  int song = LoadSong("tune.mod");
  ASSERT_GT(song, 0) << Log();
  EXPECT_EQ(GetSongVol(song), 100);
  struct Case {
    // Values outside 0 to 100 are clamped: 150 reads back as 100 and -5 as 0.
    int set, get;
  } volumes[] = {{50, 50}, {0, 0}, {150, 100}, {-5, 0}};
  for (const auto& v : volumes) {
    SetSongVol(song, v.set);
    EXPECT_EQ(GetSongVol(song), v.get) << v.set;
  }
  // Two refused jumps, so that the log can show whether the message is repeated.
  SetSongPos(song, 700);
  SetSongPos(song, 900);
  EXPECT_EQ(GetSongPos(song), 0);
  std::string log = Log();
  EXPECT_NE(log.find("SetSongPos: tune.mod can only go back to the start\n"), std::string::npos) << log;
  // The first and last occurrence coincide when there is exactly one. They would also be equal
  // with none, which the check above rules out.
  EXPECT_EQ(log.find("SetSongPos"), log.rfind("SetSongPos")) << "said once per song";
}

// Handles 0 for samples and -1 for songs are what a failed load returns, so a script that ignores
// the failure may go on using them. Other unknown or freed handles must end in a fatal error.
TEST_F(Mixer, BadSampleAndSongHandlesAreScriptErrorsButTheNothingLoadedValuesAreNot) {
  WriteFile("tone.wav", WavFile({{440, 0.1}}));
  // A handle that was valid once and is now freed gets a different message from a number that was
  // never given out.
  int freed = LoadSample("tone.wav");
  FreeSample(freed);
  int freed_song = LoadSong("tone.wav");
  FreeSong(freed_song);
  const std::string kFreed =
      " reference is valid but no %s is allocated for this handle. You may have mistakenly freed it and "
      "continued to use it.";
  // Builds the expected text with the noun in both spellings, for example "SoundForHandle() -
  // Sound reference is valid but no sound is allocated...".
  auto freed_message = [&](const char* fn, const char* Noun, const char* noun) {
    std::string m = std::string(fn) + "() - " + Noun + kFreed;
    return m.replace(m.find("%s"), 2, noun);
  };
  struct Case {
    const char* what;
    std::function<void()> call;
    std::string message;
  } cases[] = {
      {"play an unknown sound", [] { PlaySample(99, 255); }, "SoundForHandle() - Sound reference is bogus! (99)"},
      {"play a negative sound", [] { PlaySample(-3, 255); }, "SoundForHandle() - Sound reference is bogus! (-3)"},
      {"play a freed sound", [&] { PlaySample(freed, 255); }, freed_message("SoundForHandle", "Sound", "sound")},
      {"free a freed sound", [&] { FreeSample(freed); }, freed_message("SoundForHandle", "Sound", "sound")},
      {"play an unknown song", [] { PlaySong(7); }, "SongForHandle() - Song reference is bogus! (7)"},
      {"ask a freed song", [&] { GetSongPos(freed_song); }, freed_message("SongForHandle", "Song", "song")},
      {"play sound 0", [] { EXPECT_EQ(PlaySample(0, 255), 0); }, "(no error)"},
      {"free sound 0", [] { FreeSample(0); }, "(no error)"},
      {"song -1", [] {
         PlaySong(-1);
         SetPaused(-1, 1);
         SetSongPos(-1, 5);
         SetSongVol(-1, 5);
         StopSong(-1);
         FreeSong(-1);
         // Reading from song -1 gives -1, which cannot be confused with a real position or volume.
         EXPECT_EQ(GetSongPos(-1), -1);
         EXPECT_EQ(GetSongVol(-1), -1);
       },
       "(no error)"},
  };
  // FatalMessage yields "(no error)" for a call that returns normally, so a single comparison
  // serves both kinds of case.
  for (const Case& c : cases) EXPECT_EQ(FatalMessage(c.call), c.message) << c.what;
}

TEST_F(Mixer, DamagedFilesLoadAsNothingWithALogLine) {
  std::string wav = WavFile({{440, 0.3}}), mod = ModFile(), ogg = OggFile(wav);
  ASSERT_FALSE(ogg.empty()) << "oggenc is missing";
  // A fixed seed makes the noise the same on each run, so a failure can be reproduced.
  uint32_t seed = 12345;
  // Pads head with pseudo-random bytes up to n and returns it unchanged if it is already that
  // long. The seed is captured by reference, so successive calls yield different bytes.
  auto noise = [&](size_t n, std::string head) {
    while (head.size() < n) {
      seed = seed * 1103515245 + 12345;
      // Takes bits 16 to 23, because the lowest bits of such a generator repeat after very short
      // periods.
      head += (char)(seed >> 16);
    }
    return head;
  };
  // The WAV cuts follow the usual 44-byte header: 30 bytes end inside it, 44 keep it without
  // samples, and bytes 40 to 43, the data size, are replaced by 2147483647.
  struct Case {
    const char* what;
    std::string bytes;
    bool must_fail;  // a truncated file may still hold something playable
  } cases[] = {
      {"empty", "", true},
      {"WAV cut in its header", wav.substr(0, 30), true},
      {"WAV without its samples", wav.substr(0, 44), false},
      {"WAV cut in its samples", wav.substr(0, wav.size() / 2), false},
      {"WAV header with a huge data size", wav.substr(0, 40) + std::string("\xff\xff\xff\x7f", 4) + wav.substr(44),
       false},
      {"OGG cut in its headers", ogg.substr(0, 100), true},
      {"OGG cut in its packets", ogg.substr(0, ogg.size() / 2), false},
      {"module cut in its header", mod.substr(0, 600), true},
      {"module without its samples", mod.substr(0, 1084 + 1024), false},
      {"noise", noise(5000, ""), true},
      {"noise after a WAV signature", noise(5000, wav.substr(0, 12)), true},
      {"noise after an OGG signature", noise(5000, "OggS"), true},
      {"noise after a module signature", noise(1084, mod.substr(0, 1080)) + "M.K." + noise(3000, ""), false},
  };
  for (const Case& c : cases) {
    WriteFile("bad.snd", c.bytes);
    log_Init(true);
    int sample = LoadSample("bad.snd");
    int song = LoadSong("bad.snd");
    PlayMusic("bad.snd");
    std::string log = Log();
    if (c.must_fail) {
      EXPECT_EQ(sample, 0) << c.what;
      EXPECT_EQ(song, -1) << c.what;
    }
    // Applies to the cases that may load as well: whichever way such a file goes, a failed load
    // must leave its line in the log.
    if (sample == 0) {
      EXPECT_NE(log.find("LoadSound: cannot play bad.snd ("), std::string::npos) << c.what << "\n" << log;
    }
    if (song == -1) {
      EXPECT_NE(log.find("LoadSong: cannot play bad.snd ("), std::string::npos) << c.what << "\n" << log;
    }
    // Whatever loaded plays without harm.
    if (sample) PlaySample(sample, 255);
    if (song > 0) PlaySong(song);
    // Gives the mixer time to pull data from whatever loaded, since damage behind an intact header
    // may only matter once the sound is being played.
    Wait(60);
    StopMusic();
    if (sample) FreeSample(sample);
    if (song > 0) FreeSong(song);
  }
}

// Uses no fixture, because SetUp insists on a device that opens.
TEST(MixerDevice, AnAudioDeviceThatDoesNotOpenLeavesTheNullEngineAndSaysWhy) {
  ScratchDir dir;
  log_Init(true);
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  snd_Init(0);
  log_on = false;
  EXPECT_EQ(snd_engine, nullptr);
  std::string log = ReadFile("h3.txt");
  // Searching backwards from position 0 can only match at the very start, so this tests that the
  // log begins with the text.
  EXPECT_EQ(log.rfind("No sound: ", 0), 0u) << log;
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
  // Without an engine, loading gives the same values as a failed load, so scripts need no separate
  // case for it.
  EXPECT_EQ(LoadSample("x.wav"), 0);
  EXPECT_EQ(LoadSong("x.wav"), -1);
}

// The whole program: a game that plays music and a sound is heard with sound on, and
// `nosound 1` runs it as the null engine does, silent.
TEST(MixerGame, NosoundRunsTheGameSilentAndSoundOnIsHeard) {
  struct Case {
    const char* cfg;
    const char* logged;  // LoadSound's handle and PlaySound's channel
    bool heard;
  } cases[] = {
      {"", "sound 1, channel 1\n", true},
      {"nosound 1\n", "sound 0, channel 0\n", false},
  };
  // The settings for SDL go into the environment of the started program, and each case has its own
  // folder, so no recording or configuration carries over.
  for (const Case& c : cases) {
    ScratchDir dir;
    WriteFile("theme.wav", WavFile({{440, 2}}));
    WriteFile("blip.wav", WavFile({{880, 0.1}}));
    WriteFile("halda.cfg", c.cfg);
    WriteFile("system.hc",
              "void autoexec()\n{\n  int s;\n  PlayMusic(\"theme.wav\");\n  s = LoadSound(\"blip.wav\");\n"
              "  Sleep(300);\n  Log(\"sound \" + str(s) + \", channel \" + str(PlaySound(s, 100)));\n  Sleep(300);\n"
              "  Exit(\"\");\n}\n");
    std::string out = dir.path() + "/out.raw";
    RunResult r = RunGame(dir.path(), "", "SDL_AUDIODRIVER=disk SDL_DISKAUDIODELAY=20 SDL_DISKAUDIOFILE=" + out);
    EXPECT_EQ(r.status, 0) << c.cfg << r.log;
    EXPECT_NE(r.log.find(c.logged), std::string::npos) << c.cfg << r.log;
    // A silent run need not create a recording at all; a missing file counts as nothing heard.
    std::vector<Stretch> heard = FileExists(out) ? Listen(out) : std::vector<Stretch>{};
    EXPECT_EQ(!heard.empty(), c.heard) << c.cfg << Describe(heard);
    if (!c.heard) {
      // The reason has to be the first line of the log, ahead of anything the script writes.
      EXPECT_EQ(r.log.rfind("No sound: nosound is set in halda.cfg\n", 0), 0u) << r.log;
    }
  }
}
