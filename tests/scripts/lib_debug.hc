// DebugBreakpoint with Escape already held: one frame is shown, then the script goes on
// with the game clocks where they were and the Escape press taken away from the game.
// env: HALDA3_FIXED_TICKS=3

void inner()
{
  int t, s;
  t = timer;
  s = systemtime;
  key[SCAN_ESC] = 128;
  DebugBreakpoint();
  Log("timer moved " + str(timer - t));
  Log("systemtime moved " + str(systemtime - s));
  Log("escape " + str(key[SCAN_ESC]));
  ShowPage();
  Log("after one more frame, timer moved " + str(timer - t));
}

void autoexec()
{
  inner();
}

// expect: timer moved 0
// expect: systemtime moved 0
// expect: escape 0
// expect: after one more frame, timer moved 3
