// Int expressions: one rank for arithmetic, comparisons compare whole chains, && and ||
// have equal rank, and everything folds left to right with wrapping 32-bit arithmetic.
int calls;

int touch(int v) {
  calls++;
  return v;
}

void check(string what, int got) {
  Log(what + " = " + str(got));
}

void autoexec() {
  check("7+3*2", 7 + 3 * 2);
  check("7+(3*2)", 7 + (3 * 2));
  check("1+1<3", 1 + 1 < 3);
  check("1<2<3", 1 < 2 < 3);
  check("3>2>1", 3 > 2 > 1);
  check("1||0&&0", 1 || 0 && 0);
  check("-7/2", -7 / 2);
  check("-7%2", -7 % 2);
  check("5/0", 5 / 0);
  check("5%0", 5 % 0);
  check("1<<31", 1 << 31);
  check("1<<32", 1 << 32);
  check("1<<256", 1 << 256);
  check("-8>>40", -8 >> 40);
  check("2147483647+1", 2147483647 + 1);
  check("-2+5", -2 + 5);
  check("!5", !5);
  check("~0", ~0);
  check("12&10|1^3", 12 & 10 | 1 ^ 3);
  check("0 && touch", 0 && touch(1));
  check("1 || touch", 1 || touch(1));
  check("calls", calls);
}
// expect: 7+3*2 = 20
// expect: 7+(3*2) = 13
// expect: 1+1<3 = 1
// expect: 1<2<3 = 1
// expect: 3>2>1 = 0
// expect: 1||0&&0 = 0
// expect: -7/2 = -3
// expect: -7%2 = -1
// expect: 5/0 = 0
// expect: 5%0 = 0
// expect: 1<<31 = -2147483648
// expect: 1<<32 = 0
// expect: 1<<256 = 1
// expect: -8>>40 = -1
// expect: 2147483647+1 = -2147483648
// expect: -2+5 = 3
// expect: !5 = 0
// expect: ~0 = -1
// expect: 12&10|1^3 = 10
// expect: 0 && touch = 0
// expect: 1 || touch = 1
// expect: calls = 2
