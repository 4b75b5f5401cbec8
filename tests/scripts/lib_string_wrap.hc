// TextWidth and WrapText with the built-in font (font 0): spaces that would make a line
// wider than the width become line feeds; a line that fits, or a single word, stays.

void autoexec()
{
  int w;
  Log("width a = " + str(TextWidth(0, "a")));
  // expect: width a = 6
  Log("width space = " + str(TextWidth(0, " ")));
  // expect: width space = 3
  Log("width abc = " + str(TextWidth(0, "abc")));
  // expect: width abc = 15
  Log("width empty = " + str(TextWidth(0, "")));
  // expect: width empty = 0
  w = TextWidth(0, "aaa bbb");
  // exactly the width: stays on one line
  Log("[" + WrapText(0, "aaa bbb", w) + "]");
  // expect: [aaa bbb]
  Log("[" + WrapText(0, "aaa bbb", w - 1) + "]");
  // expect: [aaa
  // expect: bbb]
  Log("[" + WrapText(0, "aaa bbb ccc", w) + "]");
  // expect: [aaa bbb
  // expect: ccc]
  Log("[" + WrapText(0, "abcdefghijklmnop", 10) + "]");
  // expect: [abcdefghijklmnop]
  // each line is measured on its own
  Log("[" + WrapText(0, "aa bb" + chr(10) + "cc dd ee", 25) + "]");
  // expect: [aa bb
  // expect: cc dd
  // expect: ee]
  Log("len kept = " + str(len(WrapText(0, "one two three four five", 30))));
  // expect: len kept = 23
}
