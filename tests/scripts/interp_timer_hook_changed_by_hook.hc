// A timer hook that sets another hook, or removes the hook, clears the pending ticks: the
// ticks still pending are not run, and the page show ends (it used to run for ever).
// env: HALDA3_FIXED_TICKS=3
int firsts;
int seconds;

void second() {
  seconds++;
  if (seconds == 2) HookTimer("");
}

void first() {
  firsts++;
  HookTimer("second");
}

void autoexec() {
  HookTimer("first");
  ShowPage();
  ShowPage();
  Log("first ran " + str(firsts) + ", second " + str(seconds));
  ShowPage();
  Log("first ran " + str(firsts) + ", second " + str(seconds));
  ShowPage();
  Log("first ran " + str(firsts) + ", second " + str(seconds));
}
// expect: first ran 1, second 0
// expect: first ran 1, second 2
// expect: first ran 1, second 2
