// The game window as scripts drive it: a resolution change moves the logical size and, for
// WindowSetResolution, the display size too; WindowSetSize moves only the display;
// SetResolution rebuilds the screen and keeps the display. Every mode change makes the
// transparent colour magenta again; the same mode twice keeps the screen's clip rectangle.
// also cfg: windowmode 0
// expect: start: res 320x240 size 320x240 screen 320x240
// expect: WindowSetResolution: res 160x120 size 160x120 screen 160x120
// expect: WindowSetSize: res 160x120 size 320x240 screen 160x120
// expect: SetResolution: res 200x100 size 320x240 screen 200x100
// expect: transcolor after a mode change is magenta: 1
// expect: same mode keeps the clip: 0 1
// expect: another mode resets the clip: 1
// expect: hidden and shown again: res 320x240 size 320x240
void show(string what)
{
  Log(what + ": res " + str(WindowGetXRes(gamewindow)) + "x" + str(WindowGetYRes(gamewindow)) + " size " +
      str(WindowGetWidth(gamewindow)) + "x" + str(WindowGetHeight(gamewindow)) + " screen " +
      str(ImageWidth(screen)) + "x" + str(ImageHeight(screen)));
}

void autoexec()
{
  int white;
  show("start");
  WindowSetResolution(gamewindow, 160, 120);
  show("WindowSetResolution");
  WindowSetSize(gamewindow, 320, 240);
  show("WindowSetSize");
  SetResolution(200, 100);
  show("SetResolution");

  transcolor = 5;
  SetResolution(320, 240);
  Log("transcolor after a mode change is magenta: " + str(transcolor == MakeColor(255, 0, 255)));

  white = MakeColor(255, 255, 255);
  SetClip(10, 10, 20, 20, screen);
  SetResolution(320, 240);
  RectFill(0, 0, 319, 239, white, screen);
  Log("same mode keeps the clip: " + str(GetPixel(5, 5, screen) == white) + " " + str(GetPixel(15, 15, screen) == white));
  SetResolution(321, 240);
  RectFill(0, 0, 320, 239, white, screen);
  Log("another mode resets the clip: " + str(GetPixel(5, 5, screen) == white));

  SetResolution(320, 240);
  WindowHide(gamewindow);
  ShowPage();
  WindowShow(gamewindow);
  ShowPage();
  Log("hidden and shown again: res " + str(WindowGetXRes(1)) + "x" + str(WindowGetYRes(1)) + " size " +
      str(WindowGetWidth(1)) + "x" + str(WindowGetHeight(1)));
}
