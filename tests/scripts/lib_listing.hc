// The code listing (decompile in halda.cfg): system.hcd is written before autoexec runs,
// which logs it line by line. Every statement kind, assignment form, int source and
// combiner, string operand and switch entry appears in demo() below.
// cfg: decompile 1
int count, grid[3][4];
string title, names[5];

int helper(int a, string b)
{
  return a + len(b);
}

string name()
{
  return title;
}

void demo()
{
  int i;
  string s;
  count = 5;
  grid[1][2] += count;
  i++;
  key[72]--;
  timer -= 3;
  title = "ab";
  names[2] = s + str(i);
  s = left(title, 2) + right("xyz", 1) + mid(names[0], 1, 2);
  curmap.rstring = "12";
  entity.script[0] = "go";
  while (i < 10 && count == grid[0][i] + 2)
  {
    Log(str(systemtime + key[1] + Random(1, 6) + helper(i, "x")));
    i = -i + ~i * !i - (i / 2 % 3 << 1 >> 1 & 7 | 8 ^ 9);
  }
  if (i != 0 || i >= 1 && i <= 2 || i > 3)
  {
    Log("yes");
  }
  else
  {
    Log("no");
  }
  for (i = 0; i < 2; i++)
  {
    ShowPage();
  }
  switch (i)
  {
    case 1:
      Log("one");
    case 2:
      return;
    default:
      Log(curmap.name + entity.chr[0]);
  }
  helper(1, name());
}

void autoexec()
{
  int f;
  f = FileOpen("system.hcd", FILE_READ);
  while (!FileEOF(f))
  {
    Log(FileReadln(f));
  }
  FileClose(f);
}

// What autoexec logs: the listing itself.
// expect: int count;
// expect: int grid[3][4];
// expect:
// expect: string title;
// expect: string names[5];
// expect:
// expect: int helper(int a, string b)
// expect: {
// expect:   return a + len(b);
// expect:   return;
// expect: }
// expect:
// expect: string name()
// expect: {
// expect:   return title;
// expect:   return;
// expect: }
// expect:
// expect: void demo()
// expect: {
// expect:   int i;
// expect:   string s;
// expect:
// expect:   count = 5;
// expect:   grid[1][2] += count;
// expect:   i++;
// expect:   key[72]--;
// expect:   timer -= 3;
// expect:   title = "ab";
// expect:   names[2] = s + str(i);
// expect:   s = left(title, 2) + right("xyz", 1) + mid(names[0], 1, 2);
// expect:   curmap.rstring = "12";
// expect:   entity.script[0] = "go";
// expect: @230:
// expect:   if (!(i < 10 && count == grid[0][i] + 2)) goto @422;
// expect:   Log(str(systemtime + key[1] + Random(1, 6) + helper(i, "x")));
// expect:   i = -i + ~i * !i - (i / 2 % 3 << 1 >> 1 & 7 | 8 ^ 9);
// expect:   goto @230;
// expect: @422:
// expect:   if (!(i != 0 || i >= 1 && i <= 2 || i > 3)) goto @502;
// expect:   Log("yes");
// expect:   goto @509;
// expect: @502:
// expect:   Log("no");
// expect: @509:
// expect:   i = 0;
// expect: @522:
// expect:   if (!(i < 2)) goto @555;
// expect:   ShowPage();
// expect:   i++;
// expect:   goto @522;
// expect: @555:
// expect:   switch (i)
// expect:   {
// expect:     case 1:
// expect:       Log("one");
// expect:     case 2:
// expect:       return;
// expect:     default:
// expect:       Log(curmap.name + entity.chr[0]);
// expect:   }
// expect:   helper(1, name());
// expect:   return;
// expect: }
// expect:
// expect: void autoexec()
// expect: {
// expect:   int f;
// expect:
// expect:   f = FileOpen("system.hcd", 1);
// expect: @673:
// expect:   if (!!FileEOF(f)) goto @706;
// expect:   Log(FileReadln(f));
// expect:   goto @673;
// expect: @706:
// expect:   FileClose(f);
// expect:   return;
// expect: }
// expect:
// expect: void syshc_global_initializers()
// expect: {
// expect:   return;
// expect: }
// expect:
