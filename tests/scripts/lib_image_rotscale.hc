// RotScale as scripts call it: the angle in degrees and the scale in thousandths, checked
// pixel by pixel. Each drawn pixel prints the source column and row it came from ("..":
// nothing drawn), so a wrong unit, step sign or clip offset shows as a shifted picture.
// also cfg: windowmode 0
// expect: a .. .. .. .. 63 64 54 .. .. .. .. ..
// expect: a .. .. .. 62 63 53 54 44 .. .. .. ..
// expect: a .. .. 62 62 52 53 43 44 34 .. .. ..
// expect: a .. 61 61 52 52 42 43 33 34 34 .. ..
// expect: a 60 60 51 51 42 42 .. 33 33 24 24 ..
// expect: a .. 50 50 41 41 .. .. .. 23 23 14 14
// expect: a .. .. 40 40 31 31 .. 22 22 13 13 04
// expect: a .. .. .. 30 30 31 21 22 12 12 03 03
// expect: a .. .. .. .. 30 20 21 11 12 02 02 ..
// expect: a .. .. .. .. .. 20 10 11 01 02 .. ..
// expect: a .. .. .. .. .. .. 10 00 01 .. .. ..
// expect: a .. .. .. .. .. .. .. 00 .. .. .. ..
// expect: b 22 22 21 21 20 10
// expect: b .. .. 21 21 20 20
// expect: b .. 31 31 30 20 ..
// expect: b 42 31 31 30 30 ..
// expect: b 41 41 41 40 30 ..
// expect: b 51 41 40 40 .. ..
// expect: b 51 51 50 50 .. ..
// expect: b 51 50 50 50 .. ..
// expect: b 61 60 60 .. .. ..
int dst;

// Source pixel (x, y) is coloured (32x, 32y, 8); (3, 2) is transparent.
int source()
{
  int img, x, y;
  img = NewImage(7, 5);
  for (y = 0; y < 5; y++)
  {
    for (x = 0; x < 7; x++)
    {
      SetPixel(x, y, MakeColor(32 * x, 32 * y, 8), img);
    }
  }
  SetPixel(3, 2, transcolor, img);
  return img;
}

void show(string tag, int x1, int y1, int x2, int y2)
{
  int x, y, c;
  string row;
  for (y = y1; y <= y2; y++)
  {
    row = tag;
    for (x = x1; x <= x2; x++)
    {
      c = GetPixel(x, y, dst);
      if (c == 0)
      {
        row = row + " ..";
      }
      else
      {
        row = row + " " + str(GetR(c) / 32) + str(GetG(c) / 32);
      }
    }
    Log(row);
  }
}

void autoexec()
{
  int src;
  src = source();
  dst = NewImage(20, 20);

  // 135 degrees, scale 0.7: the 12-pixel square centred on (9, 8).
  RectFill(0, 0, 19, 19, 0, dst);
  RotScale(9, 8, 135, 700, src, dst);
  show("a", 3, 2, 14, 13);

  // 250 degrees, scale 0.5, the square cut on its left and top by the clip rectangle.
  RectFill(0, 0, 19, 19, 0, dst);
  SetClip(3, 4, 15, 12, dst);
  RotScale(4, 5, 250, 500, src, dst);
  show("b", 3, 4, 8, 12);
  Exit("");
}
