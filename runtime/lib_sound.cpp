// The sound builtins: each passes its arguments to the sound interface, which answers
// "nothing loaded" while no sound engine is installed.
#include <cstdint>

#include "engine/sound.h"
#include "runtime/HCCore.h"
#include "runtime/builtins.h"

namespace h3 {

namespace {
int Int() { return hc->ResolveOperand(); }
string Str() { return hc->ResolveString(); }
}  // namespace

void hc_LoadSong() { hc->int_return = LoadSong(Str().c_str()); }
void hc_PlaySong() { PlaySong(Int()); }
void hc_StopSong() { StopSong(Int()); }
void hc_FreeSong() { FreeSong(Int()); }
void hc_PlayMusic() { PlayMusic(Str().c_str()); }
void hc_StopMusic() { StopMusic(); }
void hc_SetMusicVolume() { SetMusicVolume(Int()); }
void hc_StopSound() { StopSound(Int()); }
void hc_LoadSound() { hc->int_return = LoadSample(Str().c_str()); }
void hc_FreeSound() { FreeSample(Int()); }

// The script's volume runs 0..100, the engine's 0..255; no clamping, so 101 passes 257.
// The product wraps round in 32 bits, as the interpreter's own arithmetic does.
void hc_PlaySound() {
  int sample = Int();
  int volume = Int();
  hc->int_return = PlaySample(sample, (int)((uint32_t)volume * 255u) / 100);
}

void hc_SetSongPaused() {
  int song = Int();
  SetPaused(song, Int());
}

void hc_SetSongPos() {
  int song = Int();
  SetSongPos(song, Int());
}

void hc_SetSongVolume() {
  int song = Int();
  SetSongVol(song, Int());
}

void hc_GetSongPos() { hc->int_return = GetSongPos(Int()); }
void hc_GetSongVolume() { hc->int_return = GetSongVol(Int()); }

}  // namespace h3
