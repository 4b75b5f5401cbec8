// Fonts and text, the game window and dictionaries as scripts see them.
// data: fonts/menufont.png
// also cfg: windowmode 0
// expect: done, 0 failures
int fails;

void check(string what, int got, int want)
{
  if (got != want)
  {
    Log("FAIL " + what + ": got " + str(got) + ", want " + str(want));
    fails++;
  }
}

void checks(string what, string got, string want)
{
  if (strcmp(got, want) != 0)
  {
    Log("FAIL " + what + ": got '" + got + "', want '" + want + "'");
    fails++;
  }
}

// How many pixels of the rectangle are not black.
int inked(int img, int x1, int y1, int x2, int y2)
{
  int x, y, n;
  for (y = y1; y <= y2; y++)
  {
    for (x = x1; x <= x2; x++)
    {
      if (GetPixel(x, y, img) != 0)
      {
        n++;
      }
    }
  }
  return n;
}

void autoexec()
{
  int img, font, fixed, d, white;
  white = MakeColor(248, 248, 248);
  img = NewImage(120, 20);

  // The built-in font (0): 7 pixels high, drawn at the given pen position.
  check("FontHeight of font 0", FontHeight(0), 7);
  PrintString(10, 2, img, 0, "A");
  check("built-in font draws at the pen", inked(img, 10, 2, 13, 8), 16);
  check("nothing left of the pen", inked(img, 0, 0, 9, 19), 0);
  RectFill(0, 0, 119, 19, 0, img);
  PrintRight(50, 2, img, 0, "A");
  check("PrintRight ends at x", inked(img, 45, 2, 48, 8), 16);
  RectFill(0, 0, 119, 19, 0, img);
  PrintCenter(50, 2, img, 0, "AA");
  check("PrintCenter", inked(img, 45, 2, 53, 8), 32);
  RectFill(0, 0, 119, 19, 0, img);
  PrintString(0, 0, img, 0, "%d%s%n");
  check("text is data, not a format", inked(img, 0, 0, 119, 19) > 0, 1);

  // A loaded font: cell size measured from the border lines, proportional on request.
  font = LoadFont("menufont.png");
  check("LoadFont gives a non-zero number", font != 0, 1);
  check("FontHeight", FontHeight(font), 11);
  RectFill(0, 0, 119, 19, 0, img);
  PrintString(0, 0, img, font, "@1Hi");
  check("loaded font draws", inked(img, 0, 0, 119, 19) > 10, 1);
  EnableVariableWidth(font);
  fixed = LoadFontEx("menufont.png", 8, 11);
  check("LoadFontEx number differs", fixed != font, 1);
  check("LoadFontEx cell height", FontHeight(fixed), 11);
  FreeFont(fixed);
  FreeFont(0);

  // The game window.
  check("gamewindow", gamewindow, 1);
  check("WindowGetImage", WindowGetImage(1), screen);
  check("WindowGetXRes", WindowGetXRes(1), 320);
  check("WindowGetYRes", WindowGetYRes(1), 240);
  check("WindowGetWidth", WindowGetWidth(1), 320);
  WindowSetTitle(1, "title");
  WindowSetPosition(1, 5, 5);
  WindowPositionCommand(1, 1, 2, 3);
  WindowShow(1);

  // Dictionaries: handle 0 is reserved, so the first block of 16 is handed out from 16 down.
  d = DictNew();
  check("first dictionary handle", d, 16);
  DictSetString(d, "Key", "upper");
  DictSetString(d, "key", "lower");
  check("keys are case-sensitive", DictSize(d), 2);
  checks("DictGetString", DictGetString(d, "Key"), "upper");
  DictSetInt(d, "n", -42);
  checks("DictSetInt stores decimal text", DictGetString(d, "n"), "-42");
  DictSetString(d, "m", "12abc");
  check("DictGetInt converts like val", DictGetInt(d, "m"), 12);
  check("DictContains", DictContains(d, "key") * 10 + DictContains(d, "KEY"), 10);
  DictRemove(d, "key");
  check("DictRemove", DictContains(d, "key"), 0);
  DictFree(d);
  check("freed dictionary handle reused", DictNew(), 16);

  Log("done, " + str(fails) + " failures");
}
