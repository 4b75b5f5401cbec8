// Calls by name ignore case, skip missing names silently, and leave the register as the
// called function left it; a function with parameters cannot be called by name.
int hits;

int MyHook() {
  hits++;
  return 99;
}

void takes(int a) { }

void autoexec() {
  Log("exists " + str(FunctionExists("myhook")) + " " + str(FunctionExists("missing")));
  Log("result " + str(CallFunction("MYHOOK")));
  CallFunction("missing");
  Log("hits " + str(hits));
  CallFunction("takes");
}
// expect: exists 1 0
// expect: result 99
// expect: hits 1
// expect error: ExecuteFunctionString: takes takes parameters and cannot be called by name
