// The sound builtins with the mixer engine (SDL's dummy driver): a missing file loads as
// nothing with one log line, and the nothing-loaded values play, stop and free as nothing.
// expect: LoadSong: song.xm not found
// expect: LoadSound: sound.wav not found
// expect: PlayMusic: music.ogg not found
// expect: done, 0 failures
int fails;

void check(string what, int got, int want)
{
  if (got != want)
  {
    Log("FAIL " + what + ": got " + str(got) + ", want " + str(want));
    fails++;
  }
}

void autoexec()
{
  int song, sound;
  song = LoadSong("song.xm");
  check("LoadSong", song, -1);
  sound = LoadSound("sound.wav");
  check("LoadSound", sound, 0);
  check("PlaySound", PlaySound(sound, 100), 0);
  StopSound(0);
  FreeSound(sound);
  PlaySong(song);
  SetSongPaused(song, 1);
  SetSongPos(song, 3);
  SetSongVolume(song, 50);
  check("GetSongPos", GetSongPos(song), -1);
  check("GetSongVolume", GetSongVolume(song), -1);
  StopSong(song);
  FreeSong(song);
  PlayMusic("music.ogg");
  SetMusicVolume(10);
  StopMusic();
  PlayMusic("");
  Log("done, " + str(fails) + " failures");
}
