// Values out of the documented range that scripts can still pass: colour channels below 0
// or above 255, and a map-relative sprite whose position minus the camera leaves the int
// range. None of them may upset the program; the sanitizer build checks that no undefined
// arithmetic is done.
// also cfg: windowmode 0
// expect: in-range channels unchanged 1
// expect: done
void autoexec()
{
  int img, c;
  c = MakeColor(-1, 300, -7) | RGB(256, -256, 1000);
  Log("in-range channels unchanged " + str(MakeColor(255, 0, 255) == transcolor));

  img = NewImage(4, 4);
  RectFill(0, 0, 3, 3, MakeColor(255, 255, 255), img);

  sprite.image[0] = img;
  sprite.x[0] = 2147483647;
  sprite.y[0] = -2147483647;
  xwin = -2147483647;
  ywin = 2147483647;
  ShowPage();
  Log("done");
}
