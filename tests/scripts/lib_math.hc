// Math builtins: the trig tables' entries, angle folding, the inverse functions,
// square root, power and the small helpers.

void show(string what, int value)
{
  Log(what + " = " + str(value));
}

void autoexec()
{
  show("sin 0", sin(0));
  // expect: sin 0 = 0
  show("sin 1", sin(1));
  // expect: sin 1 = 1143
  show("sin 30", sin(30));
  // expect: sin 30 = 32767
  show("sin 90", sin(90));
  // expect: sin 90 = 65534
  show("sin 359", sin(359));
  // expect: sin 359 = -1144
  show("sin 450", sin(450));
  // expect: sin 450 = 65534
  show("sin 360", sin(360));
  // expect: sin 360 = 0
  show("sin -1", sin(-1));
  // expect: sin -1 = -1144
  show("cos 0", cos(0));
  // expect: cos 0 = 65535
  show("cos 30", cos(30));
  // expect: cos 30 = 56754
  show("cos 180", cos(180));
  // expect: cos 180 = -65534
  show("cos -90", cos(-90));
  // expect: cos -90 = 0
  show("tan 45", tan(45));
  // expect: tan 45 = 65534
  show("tan 89", tan(89));
  // expect: tan 89 = 3754215
  show("tan 90", tan(90));
  // expect: tan 90 = -2147483647
  show("tan 270", tan(270));
  // expect: tan 270 = -2147483647
  show("tan 359", tan(359));
  // expect: tan 359 = -1144

  show("asin 65535", asin(65535));
  // expect: asin 65535 = 90
  show("asin 32767", asin(32767));
  // expect: asin 32767 = 30
  show("asin 70000", asin(70000));
  // expect: asin 70000 = 0
  show("acos 0", acos(0));
  // expect: acos 0 = 90
  show("acos 65535", acos(65535));
  // expect: acos 65535 = 0
  show("acos -65536", acos(-65536));
  // expect: acos -65536 = 0
  show("atan 65535", atan(65535));
  // expect: atan 65535 = 45
  show("atan -700", atan(-700));
  // expect: atan -700 = -1
  show("atan2 1 1", atan2(1, 1));
  // expect: atan2 1 1 = 45
  show("atan2 1 -1", atan2(1, -1));
  // expect: atan2 1 -1 = 135
  show("atan2 -1 -1", atan2(-1, -1));
  // expect: atan2 -1 -1 = -135
  show("atan2 0 -1", atan2(0, -1));
  // expect: atan2 0 -1 = 180
  show("atan2 0 0", atan2(0, 0));
  // expect: atan2 0 0 = 0

  show("sqrt 16", sqrt(16));
  // expect: sqrt 16 = 4
  show("sqrt 15", sqrt(15));
  // expect: sqrt 15 = 3
  show("sqrt -4", sqrt(-4));
  // expect: sqrt -4 = 0
  show("pow 2 10", pow(2, 10));
  // expect: pow 2 10 = 1024
  show("pow 2 -1", pow(2, -1));
  // expect: pow 2 -1 = 0
  show("pow 10 10", pow(10, 10));
  // expect: pow 10 10 = 2147483647
  show("pow -2 31", pow(-2, 31));
  // expect: pow -2 31 = -2147483648

  show("max -3 2", max(-3, 2));
  // expect: max -3 2 = 2
  show("min -3 2", min(-3, 2));
  // expect: min -3 2 = -3
  show("abs -9", abs(-9));
  // expect: abs -9 = 9
  show("abs min", abs(-2147483647 - 1));
  // expect: abs min = -2147483648
  show("sgn -7", sgn(-7));
  // expect: sgn -7 = -1
  show("sgn 0", sgn(0));
  // expect: sgn 0 = 0
  show("sgn 12", sgn(12));
  // expect: sgn 12 = 1
}
