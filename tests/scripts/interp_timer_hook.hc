// A timer hook runs once per pending tick at the start of every page show; setting the hook
// clears the count. Three ticks pass per frame here.
// env: HALDA3_FIXED_TICKS=3
int runs;

void tick() {
  runs++;
}

void autoexec() {
  HookTimer("tick");
  ShowPage();
  Log("first frame " + str(runs));
  ShowPage();
  Log("second frame " + str(runs));
  HookTimer("");
  ShowPage();
  Log("unhooked " + str(runs));
}
// expect: first frame 0
// expect: second frame 3
// expect: unhooked 3
