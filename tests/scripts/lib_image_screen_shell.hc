// A shell cut from the screen keeps drawing into the screen after the video mode changes
// (which rebuilds the back buffer), shrinking to what still fits when the screen shrinks.
// also cfg: windowmode 0
// expect: before: 1
// expect: after growing: 1 size 20x10
// expect: nested: 1
// expect: after shrinking: 5x10, drawn 1, outside the screen 0
// expect: sprite of a shell: 1
int red;

int at(int x, int y)
{
  return GetPixel(x, y, screen) == red;
}

void autoexec()
{
  int s, inner;
  red = MakeColor(248, 0, 0);
  s = ImageShell(300, 100, 20, 10, screen);
  SetPixel(2, 3, red, s);
  Log("before: " + str(at(302, 103)));
  SetResolution(640, 480);
  RectFill(0, 0, 639, 479, 0, screen);
  SetPixel(4, 5, red, s);
  Log("after growing: " + str(at(304, 105)) + " size " + str(ImageWidth(s)) + "x" + str(ImageHeight(s)));
  inner = ImageShell(10, 0, 10, 10, s);
  SetPixel(1, 1, red, inner);
  Log("nested: " + str(at(311, 101)));
  SetResolution(305, 240);
  RectFill(0, 0, 319, 239, 0, screen);
  RectFill(0, 0, 19, 9, red, s);
  RectFill(0, 0, 9, 9, red, inner);
  Log("after shrinking: " + str(ImageWidth(s)) + "x" + str(ImageHeight(s)) + ", drawn " + str(at(304, 109)) +
      ", outside the screen " + str(ImageWidth(inner)));
  SetResolution(320, 240);
  RectFill(0, 0, 319, 239, 0, screen);
  RectFill(300, 100, 319, 109, red, screen);
  sprite.image[0] = s;
  sprite.sc[0] = 1;
  ShowPage();
  Log("sprite of a shell: " + str(at(1, 1)));
  FreeImage(inner);
  FreeImage(s);
}
