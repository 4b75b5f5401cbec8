// A sound handle that LoadSound never gave is a script error, with the script's location.
void autoexec()
{
  Log("playing");
  // expect: playing
  PlaySound(5, 100);
  // expect error: SoundForHandle() - Sound reference is bogus! (5)
  // expect location: autoexec - system.hc(6)
}
