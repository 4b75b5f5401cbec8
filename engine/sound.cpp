// The sound interface: each call goes to snd_engine when one is installed, and otherwise
// returns at once with the value for nothing loaded (0 for samples, -1 for songs). File
// names outside the game folder never reach the engine: they load nothing.
#include "engine/sound.h"

#include <string>

#include "core/log.h"
#include "engine/mixer.h"
#include "files/sandbox.h"

namespace h3 {

SoundEngine* snd_engine = nullptr;

void snd_Init(int engine) {
  (void)engine;
  delete snd_engine;
  std::string why;
  snd_engine = mixer_Open(&why);
  if (!snd_engine) log("No sound: %s", why.c_str());
}

void PlayMusic(const char* file) {
  if (!snd_engine) return;
  // A refused name plays as a missing file does: the music stops.
  if (sandbox_Allows(file)) snd_engine->PlayMusic(file);
  else snd_engine->StopMusic();
}
void StopMusic() {
  if (snd_engine) snd_engine->StopMusic();
}
void SetMusicVolume(int volume) {
  if (snd_engine) snd_engine->SetMusicVolume(volume);
}
int LoadSample(const char* file) { return snd_engine && sandbox_Allows(file) ? snd_engine->LoadSample(file) : 0; }
int PlaySample(int sample, int volume) { return snd_engine ? snd_engine->PlaySample(sample, volume) : 0; }
void StopSound(int channel) {
  if (snd_engine) snd_engine->StopSound(channel);
}
void FreeSample(int sample) {
  if (snd_engine) snd_engine->FreeSample(sample);
}
int LoadSong(const char* file) { return snd_engine && sandbox_Allows(file) ? snd_engine->LoadSong(file) : -1; }
void PlaySong(int song) {
  if (snd_engine) snd_engine->PlaySong(song);
}
void StopSong(int song) {
  if (snd_engine) snd_engine->StopSong(song);
}
void FreeSong(int song) {
  if (snd_engine) snd_engine->FreeSong(song);
}
void SetPaused(int song, int paused) {
  if (snd_engine) snd_engine->SetPaused(song, paused);
}
void SetSongPos(int song, int position) {
  if (snd_engine) snd_engine->SetSongPos(song, position);
}
void SetSongVol(int song, int volume) {
  if (snd_engine) snd_engine->SetSongVol(song, volume);
}
int GetSongPos(int song) { return snd_engine ? snd_engine->GetSongPos(song) : -1; }
int GetSongVol(int song) { return snd_engine ? snd_engine->GetSongVol(song) : -1; }

}  // namespace h3
