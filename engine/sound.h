// The sound interface: free functions that forward to an installed sound engine.
// No engine is installed in this system, so every call returns its "nothing loaded" value.
#pragma once

namespace h3 {

// A sound engine, in the slot order the interface calls it. Samples and songs are the
// engine's own handles, passed through to scripts as plain ints.
class SoundEngine {
 public:
  virtual ~SoundEngine() = default;                              // slot 0, never called
  virtual void PlayMusic(const char* file) = 0;                  // 1
  virtual void StopMusic() = 0;                                  // 2
  virtual void SetMusicVolume(int volume) = 0;                   // 3
  virtual int LoadSample(const char* file) = 0;                  // 4
  virtual void PlaySample(int sample, int volume) = 0;           // 5, volume 0..255
  virtual void StopSound(int channel) = 0;                       // 6
  virtual void FreeSample(int sample) = 0;                       // 7
  virtual int LoadSong(const char* file) = 0;                    // 8
  virtual void PlaySong(int song) = 0;                           // 9
  virtual void StopSong(int song) = 0;                           // 10
  virtual void SetPaused(int song, int paused) = 0;              // 11
  virtual int GetSongPos(int song) = 0;                          // 12
  virtual void SetSongPos(int song, int position) = 0;           // 13
  virtual void SetSongVol(int song, int volume) = 0;             // 14
  virtual int GetSongVol(int song) = 0;                          // 15
  virtual void FreeSong(int song) = 0;                           // 16
};

// Null unless an engine is installed; snd_Init installs none.
extern SoundEngine* snd_engine;

// The engine number (configuration key soundengine) is ignored: there is no engine to pick.
void snd_Init(int engine);

void PlayMusic(const char* file);
void StopMusic();
void SetMusicVolume(int volume);
int LoadSample(const char* file);  // 0 without an engine
void PlaySample(int sample, int volume);
void StopSound(int channel);
void FreeSample(int sample);
int LoadSong(const char* file);  // -1 without an engine
void PlaySong(int song);
void StopSong(int song);
void FreeSong(int song);
void SetPaused(int song, int paused);
void SetSongPos(int song, int position);
void SetSongVol(int song, int volume);
int GetSongPos(int song);  // -1 without an engine
int GetSongVol(int song);  // -1 without an engine

}  // namespace h3
