// Random: a value from lo to hi inclusive; hi below lo gives lo; one seed, one sequence.

void autoexec()
{
  int i, v, bad, seen1, seen6, first;
  for (i = 0; i < 2000; i++)
  {
    if (Random(5, 5) != 5) bad++;
    v = Random(1, 6);
    if (v < 1 || v > 6) bad++;
    if (v == 1) seen1 = 1;
    if (v == 6) seen6 = 1;
    if (Random(9, 3) != 9) bad++;
    v = Random(-3, -1);
    if (v < -3 || v > -1) bad++;
  }
  Log("out of range: " + str(bad));
  // expect: out of range: 0
  Log("both ends: " + str(seen1 + seen6));
  // expect: both ends: 2

  SetRandSeed(11);
  first = Random(0, 1000000);
  SetRandSeed(12);                           // seeding adds one and sets the low bit
  Log("same sequence: " + str(first == Random(0, 1000000)));
  // expect: same sequence: 1

  // the exact sequence of a seed; over the whole int range the value is lo plus the word
  SetRandSeed(1);
  Log(str(Random(0, 99)) + " " + str(Random(0, 99)) + " " + str(Random(0, 99)) + " " + str(Random(0, 99)) + " " + str(Random(0, 99)));
  // expect: 86 99 2 3 73
  Log(str(Random(-1000, 1000)));
  // expect: -406
  Log(str(Random(-2147483647 - 1, 2147483647)));
  // expect: -1560132859
}
