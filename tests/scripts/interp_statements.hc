// Control flow: if/else, while, for, and switch: no fall-through, every matching case runs,
// a default before a matching case runs too, and a return inside a case ends the function.
void sw(int v) {
  switch (v) {
    case 3: Log("case 3 a");
    case 3: Log("case 3 b");
    default: Log("default");
    case 4: Log("case 4");
  }
}

void defaultfirst(int v) {
  switch (v) {
    default: Log("default first");
    case 9: Log("case 9");
  }
}

int early(int v) {
  switch (v) {
    case 1:
      return 10;
  }
  Log("after the switch");
  return 20;
}

void autoexec() {
  int i;
  int total;
  string s;
  if (1 > 2) Log("wrong"); else Log("else branch");
  while (i < 5) {
    total += i;
    i++;
  }
  Log("while " + str(total));
  for (i = 10; i > 0; i -= 3) s = s + str(i) + ",";
  Log("for " + s);
  sw(3);
  sw(4);  // the default stands before the matching case: both run
  defaultfirst(9);
  Log("early " + str(early(1)) + " " + str(early(2)));
}
// expect: else branch
// expect: while 10
// expect: for 10,7,4,1,
// expect: case 3 a
// expect: case 3 b
// expect: default
// expect: case 4
// expect: default first
// expect: case 9
// expect: after the switch
// expect: early 10 20
