// The sound interface: free functions that forward to the installed sound engine, and
// return their "nothing loaded" value at once while none is installed.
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
  virtual int PlaySample(int sample, int volume) = 0;            // 5, volume 0..255 -> channel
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

// Null while no engine is installed.
extern SoundEngine* snd_engine;

// Installs the mixer engine when the audio device opens; otherwise snd_engine stays null
// and one log line says why. The engine number (configuration key soundengine) is
// ignored: there is one engine to pick.
void snd_Init(int engine);

void PlayMusic(const char* file);
void StopMusic();
void SetMusicVolume(int volume);
int LoadSample(const char* file);  // 0 without an engine
int PlaySample(int sample, int volume);  // the channel it plays on; 0 without an engine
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
