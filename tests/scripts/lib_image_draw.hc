// Image, colour and drawing builtins observed with GetPixel; the same checks hold at 16 and
// 32 bpp because every channel value used is exact in both formats (multiples of 8).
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
  int img, src, dst, shell, copy, red, green, blue, white, black, grey, c, i;
  red = MakeColor(248, 0, 0);
  green = RGB(0, 248, 0);
  blue = MakeColor(0, 0, 248);
  white = MakeColor(248, 248, 248);
  black = MakeColor(0, 0, 0);
  grey = MakeColor(128, 128, 128);

  // Handles: blocks of 16 handed out from the top; freed handles come back first.
  img = NewImage(10, 10);
  check("first image handle", img, 17);
  check("second image handle", NewImage(1, 1), 16);
  check("size", ImageWidth(img) * 100 + ImageHeight(img), 1010);
  check("new images are black", GetPixel(9, 9, img), black);
  check("ImageValid", ImageValid(img), 1);
  check("ImageValid 0", ImageValid(0), 0);
  check("ImageValid -1", ImageValid(-1), 0);
  check("ImageValid screen", ImageValid(screen), 1);
  FreeImage(16);
  check("ImageValid freed", ImageValid(16), 0);
  check("freed handle reused", NewImage(2, 2), 16);

  // Colours.
  check("GetR", GetR(MakeColor(128, 64, 32)), 128);
  check("GetG", GetG(MakeColor(128, 64, 32)), 64);
  check("GetB", GetB(MakeColor(128, 64, 32)), 32);
  check("RGB is MakeColor", RGB(8, 16, 24), MakeColor(8, 16, 24));
  check("MixColor half", MixColor(black, white, 128), MakeColor(124, 124, 124));
  check("MixColor p above 255", MixColor(red, blue, 300), blue);
  check("MixColor p below 0", MixColor(red, blue, -5), red);

  // Pixels, lines, rectangles, ellipses, triangles.
  RectFill(0, 0, 9, 9, black, img);
  SetPixel(3, 4, red, img);
  check("SetPixel", GetPixel(3, 4, img), red);
  SetPixel(10, 4, red, img);
  check("GetPixel outside", GetPixel(10, 4, img), 0);
  Line(0, 0, 3, 1, green, img);
  check("Line start", GetPixel(0, 0, img), green);
  check("Line middle", GetPixel(2, 0, img), green);
  check("Line end", GetPixel(3, 1, img), green);
  check("Line skips", GetPixel(1, 1, img), black);
  RectFill(0, 0, 9, 9, black, img);
  Rect(2, 2, 6, 6, blue, img);
  check("Rect outline", GetPixel(2, 4, img), blue);
  check("Rect hollow", GetPixel(4, 4, img), black);
  RectFill(2, 2, 6, 6, blue, img);
  check("RectFill", GetPixel(4, 4, img), blue);
  RectFill(0, 0, 9, 9, black, img);
  CircleFill(5, 5, 3, 3, red, img);
  check("CircleFill centre", GetPixel(5, 5, img), red);
  check("CircleFill corner", GetPixel(2, 2, img), black);
  Circle(5, 5, 3, 3, white, img);
  check("Circle hollow", GetPixel(5, 5, img), red);
  RectFill(0, 0, 9, 9, black, img);
  Triangle(0, 0, 9, 0, 0, 9, green, img);
  check("Triangle inside", GetPixel(1, 1, img), green);
  check("Triangle outside", GetPixel(8, 8, img), black);
  check("Triangle bottom row", GetPixel(0, 9, img), black);

  // Clipping and filters.
  RectFill(0, 0, 9, 9, black, img);
  SetClip(2, 2, 4, 4, img);
  RectFill(0, 0, 9, 9, white, img);
  check("clip keeps outside", GetPixel(1, 1, img), black);
  check("clip draws inside", GetPixel(3, 3, img), white);
  SetClip(0, 0, 9, 9, img);
  ColorFilter(CF_INV, img);
  check("CF_INV of black", GetPixel(0, 0, img), MakeColor(255, 255, 255));
  RectFill(0, 0, 9, 9, MakeColor(64, 128, 192), img);
  ColorFilter(CF_GREY, img);
  check("CF_GREY", GetPixel(0, 0, img), MakeColor(128, 128, 128));
  SetCustomColorFilter(black, MakeColor(0, 248, 0));
  RectFill(0, 0, 9, 9, white, img);
  ColorFilter(CF_CUSTOM, img);
  check("CF_CUSTOM", GetR(GetPixel(0, 0, img)) * 1000 + GetB(GetPixel(0, 0, img)), 0);
  RectFill(0, 0, 9, 9, black, img);
  RectFill(0, 0, 1, 1, white, img);
  Mosaic(2, 2, img);
  check("Mosaic keeps whole blocks", GetPixel(1, 1, img), white);

  // Blits: plain, transparent, additive, subtractive, lucent.
  src = NewImage(2, 2);
  RectFill(0, 0, 1, 1, red, src);
  SetPixel(1, 1, transcolor, src);
  dst = NewImage(4, 4);
  RectFill(0, 0, 3, 3, blue, dst);
  Blit(1, 1, src, dst);
  check("Blit copies transparent colour", GetPixel(2, 2, dst), transcolor);
  RectFill(0, 0, 3, 3, blue, dst);
  TBlit(1, 1, src, dst);
  check("TBlit draws", GetPixel(1, 1, dst), red);
  check("TBlit skips", GetPixel(2, 2, dst), blue);
  RectFill(0, 0, 3, 3, blue, dst);
  AdditiveBlit(0, 0, src, dst);
  check("AdditiveBlit", GetPixel(0, 0, dst), MakeColor(248, 0, 248));
  RectFill(0, 0, 3, 3, MakeColor(248, 0, 248), dst);
  SubtractiveBlit(0, 0, src, dst);
  check("SubtractiveBlit", GetPixel(0, 0, dst), blue);
  RectFill(0, 0, 3, 3, black, dst);
  TAdditiveBlit(0, 0, src, dst);
  check("TAdditiveBlit skips", GetPixel(1, 1, dst), black);
  RectFill(0, 0, 3, 3, MakeColor(248, 248, 248), dst);
  TSubtractiveBlit(0, 0, src, dst);
  check("TSubtractiveBlit", GetPixel(0, 0, dst), MakeColor(0, GetG(white), GetB(white)));
  RectFill(0, 0, 3, 3, black, dst);
  BlitLucent(0, 0, 50, src, dst);
  check("BlitLucent blends", GetPixel(0, 0, dst), MakeColor(124, 0, 0));
  SetPixel(3, 3, white, dst);
  check("BlitLucent restores the lucency", GetPixel(3, 3, dst), white);
  SetLucent(50);
  RectFill(0, 0, 3, 3, black, dst);
  TBlitLucent(0, 0, 0, src, dst);
  check("TBlitLucent at 0", GetPixel(0, 0, dst), red);
  SetPixel(3, 3, white, dst);
  check("TBlitLucent restores 50", GetPixel(3, 3, dst) != white, 1);
  SetLucent(0);

  // Scaled, flipped, wrapped, silhouette, alpha.
  src = NewImage(2, 1);
  SetPixel(0, 0, red, src);
  SetPixel(1, 0, green, src);
  RectFill(0, 0, 3, 3, black, dst);
  ScaleBlit(0, 0, 4, 2, src, dst);
  check("ScaleBlit left", GetPixel(1, 1, dst), red);
  check("ScaleBlit right", GetPixel(2, 1, dst), green);
  check("ScaleBlit below", GetPixel(0, 2, dst), black);
  RectFill(0, 0, 3, 3, black, dst);
  FlipBlit(0, 0, 1, 0, src, dst);
  check("FlipBlit mirrors", GetPixel(0, 0, dst), green);
  RectFill(0, 0, 3, 3, black, dst);
  WrapBlit(0, 0, src, dst);
  check("WrapBlit tiles", GetPixel(2, 3, dst), red);
  check("WrapBlit tiles 2", GetPixel(3, 0, dst), green);
  RectFill(0, 0, 3, 3, black, dst);
  Silhouette(0, 0, white, src, dst);
  check("Silhouette", GetPixel(1, 0, dst), white);
  c = NewImage(8, 8);
  RectFill(0, 0, 7, 7, red, c);
  RectFill(0, 0, 3, 3, black, dst);
  RotScale(2, 2, 90, 1000, c, dst);
  check("RotScale draws round the centre", GetPixel(2, 2, dst), red);
  c = NewImage(2, 1);
  SetPixel(0, 0, MakeColor(255, 255, 255), c);
  SetPixel(1, 0, black, c);
  RectFill(0, 0, 3, 3, blue, dst);
  AlphaBlit(0, 0, src, c, dst);
  check("AlphaBlit opaque", GetPixel(0, 0, dst), red);
  check("AlphaBlit clear", GetPixel(1, 0, dst), blue);

  // Derived images.
  src = NewImage(10, 10);
  RectFill(0, 0, 9, 9, black, src);
  shell = ImageShell(2, 3, 4, 4, src);
  check("ImageShell size", ImageWidth(shell) * 10 + ImageHeight(shell), 44);
  SetPixel(0, 0, red, shell);
  check("ImageShell shares (2, 3)", GetPixel(2, 3, src), red);
  RectFill(0, 0, 9, 9, green, shell);
  check("ImageShell clips to itself", GetPixel(6, 3, src), black);
  copy = DuplicateImage(src);
  check("DuplicateImage copies", GetPixel(2, 3, copy), green);
  SetPixel(2, 3, blue, copy);
  check("DuplicateImage is separate", GetPixel(2, 3, src), green);
  FreeImage(src);
  SetPixel(1, 1, white, shell);
  check("a shell outlives its freed owner", GetPixel(1, 1, shell), white);

  // GrabRegion orders the corners.
  src = NewImage(10, 10);
  for (i = 0; i < 10; i++)
  {
    Line(i, 0, i, 9, MakeColor(i * 8, 0, 0), src);
  }
  RectFill(0, 0, 3, 3, black, dst);
  GrabRegion(3, 1, 1, 2, 0, 0, src, dst);
  check("GrabRegion first column", GetPixel(0, 0, dst), MakeColor(8, 0, 0));
  check("GrabRegion last column", GetPixel(2, 1, dst), MakeColor(24, 0, 0));
  check("GrabRegion stops", GetPixel(3, 0, dst), black);
  SetClip(0, 0, 1, 1, dst);
  GrabRegion(0, 0, 3, 3, 0, 0, src, dst);
  check("GrabRegion ignores the old clip", GetPixel(3, 3, dst), MakeColor(24, 0, 0));
  RectFill(0, 0, 3, 3, white, dst);
  check("GrabRegion restores the clip", GetPixel(3, 3, dst), MakeColor(24, 0, 0));

  // Clipboard and movies have fixed results on this platform.
  check("GetImageFromClipboard", GetImageFromClipboard(), 0);
  CopyImageToClipboard(img);
  check("PlayMovie", PlayMovie("intro.avi"), 0);
  check("MovieLoad", MovieLoad("intro.avi", 1), 0);
  check("MoviePlay", MoviePlay(0, 0), 0);
  check("MovieGetImage", MovieGetImage(0), 0);
  MovieRender(0);
  MovieSetFrame(0, 3);
  AbortMovie();

  Log("done, " + str(fails) + " failures");
}
