// Calls: arguments are evaluated in the caller before the callee's frame exists, locals are
// fresh in every frame, and the return registers keep whatever was last stored in them.
int seven() { return 7; }
int nothing() { }
string word() { return "word"; }
string noword() { }

int add(int a, int b) { return a + b; }

int locals(int a) {
  int x;
  string s;
  x += a;
  s = s + "x";
  Log("locals " + str(x) + " " + s);
  return x;
}

int fact(int n) {
  if (n <= 1) return 1;
  return n * fact(n - 1);
}

string join(string a, int n, string b) { return a + str(n) + b; }

void autoexec() {
  int r;
  seven();
  Log("register kept " + str(nothing()));
  word();
  Log("string register kept " + noword());
  Log("nested " + str(add(add(1, 2), add(3, 4))));
  Log("recursive argument " + str(add(fact(3), fact(fact(3)))));
  locals(2);
  locals(3);
  Log(join("<", 42, ">"));
}
// expect: register kept 7
// expect: string register kept word
// expect: nested 10
// expect: recursive argument 726
// expect: locals 2 x
// expect: locals 3 x
// expect: <42>
