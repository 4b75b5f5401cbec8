// Script sprites: slot fields, drawing at every page show, screen and map coordinates.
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

void autoexec()
{
  int s, white;
  white = MakeColor(248, 248, 248);
  // Sprites: drawn at every page show, from the next one on.
  ResetSprites();
  check("GetSprite after reset", GetSprite(), 0);
  s = NewImage(4, 4);
  RectFill(0, 0, 3, 3, white, s);
  sprite.image[0] = s;
  sprite.x[0] = 100;
  sprite.y[0] = 50;
  sprite.sc[0] = 1;
  check("GetSprite after slot 0", GetSprite(), 1);
  check("sprite field", sprite.x[0], 100);
  check("sprite slot 256 reads 0", sprite.x[256], 0);
  sprite.x[256] = 5;
  RectFill(0, 0, 319, 239, 0, screen);
  ShowPage();
  check("sprite drawn at page show", GetPixel(101, 51, screen), white);
  sprite.sc[0] = 0;
  xwin = 100;
  ywin = 50;
  RectFill(0, 0, 319, 239, 0, screen);
  ShowPage();
  check("map sprite moves with the camera", GetPixel(1, 1, screen), white);
  ResetSprites();

  Log("done, " + str(fails) + " failures");
}
