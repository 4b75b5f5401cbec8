// The sound builtins: each passes its arguments to the sound interface.
// Stubs so far: each reads its arguments and returns 0 or the empty string.
#include "runtime/HCCore.h"
#include "runtime/builtins.h"

namespace h3 {

void hc_LoadSong() {
  SkipArgs("3");
  hc->int_return = -1;  // nothing loaded: there is no sound engine
}

void hc_PlaySong() {
  SkipArgs("1");
}

void hc_StopSong() {
  SkipArgs("1");
}

void hc_PlayMusic() {
  SkipArgs("3");
}

void hc_StopMusic() {}

void hc_StopSound() {
  SkipArgs("1");
}

void hc_FreeSong() {
  SkipArgs("1");
}

void hc_LoadSound() {
  SkipArgs("3");
  hc->int_return = 0;
}

void hc_FreeSound() {
  SkipArgs("1");
}

void hc_PlaySound() {
  SkipArgs("11");
  hc->int_return = 0;
}

void hc_SetSongPaused() {
  SkipArgs("11");
}

void hc_SetSongVolume() {
  SkipArgs("11");
}

void hc_GetSongVolume() {
  SkipArgs("1");
  hc->int_return = -1;  // nothing loaded: there is no sound engine
}

void hc_GetSongPos() {
  SkipArgs("1");
  hc->int_return = -1;  // nothing loaded: there is no sound engine
}

void hc_SetSongPos() {
  SkipArgs("11");
}

void hc_SetMusicVolume() {
  SkipArgs("1");
}

}  // namespace h3
