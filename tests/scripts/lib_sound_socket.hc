// The sound interface without a sound engine (nosound), and the socket builtins' fixed results.
// cfg: nosound 1
// expect: No sound: nosound is set in halda.cfg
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

void checks(string what, string got, string want)
{
  if (strcmp(got, want) != 0)
  {
    Log("FAIL " + what + ": got '" + got + "', want '" + want + "'");
    fails++;
  }
}

void autoexec()
{
  int s;
  // Sound: nothing is loaded without a sound engine, and nothing fails.
  check("LoadSong", LoadSong("song.xm"), -1);
  check("LoadSound", LoadSound("sound.wav"), 0);
  check("GetSongPos", GetSongPos(-1), -1);
  check("GetSongVolume", GetSongVolume(-1), -1);
  PlaySong(-1);
  SetSongPaused(-1, 1);
  SetSongPos(-1, 3);
  SetSongVolume(-1, 50);
  StopSong(-1);
  FreeSong(-1);
  PlaySound(0, 100);
  StopSound(0);
  FreeSound(0);
  PlayMusic("music.ogg");
  SetMusicVolume(10);
  StopMusic();

  // Sockets: this system's fixed results.
  s = Connect("localhost");
  check("Connect gives a socket", s != 0, 1);
  check("SocketConnected", SocketConnected(s), 0);
  check("SocketHasData", SocketHasData(s), 1);
  SocketSendInt(s, 258);
  SocketSendString(s, "ab");
  check("SocketGetInt with nothing read", SocketGetInt(s), 0);
  checks("SocketGetString with nothing read", SocketGetString(s), "");
  checks("SocketGetFile with nothing read", SocketGetFile(s, "x.txt"), "");
  SocketClose(s);
  SocketClose(0);
  check("GetConnection", GetConnection(), -559038737);
  checks("GetUrlText", GetUrlText("http://example.org/"), "");
  check("GetUrlImage", GetUrlImage("http://example.org/a.png"), -1);

  Log("done, " + str(fails) + " failures");
}
