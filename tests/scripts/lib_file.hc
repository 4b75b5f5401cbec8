// File builtins end to end: handles, text and binary writes read back byte for byte,
// lines of any length, tokens, seeking, end of file, and listing by pattern.

void show(string what, int value)
{
  Log(what + " = " + str(value));
}

void text(string what, string value)
{
  Log(what + " = [" + value + "]");
}

void autoexec()
{
  int f, g, h, i;
  string long;

  // handles are the lowest free slots, reused after a close
  f = FileOpen("one.txt", 2);
  g = FileOpen("two.txt", 2);
  h = FileOpen("three.txt", 2);
  show("handles", (f * 100) + (g * 10) + h);
  // expect: handles = 123
  FileClose(g);
  g = FileOpen("two.txt", 2);
  show("reused", g);
  // expect: reused = 2
  FileClose(0);                                 // no effect
  FileClose(f);
  FileClose(g);
  FileClose(h);
  show("missing", FileOpen("missing.txt", 1));
  // expect: opening of missing.txt for reading failed.
  // expect: missing = 0

  // binary layouts
  f = FileOpen("data.bin", 2);
  FileWriteByte(f, 256 + 65);
  FileWriteWord(f, 65536 + 258);
  FileWriteQuad(f, -2);
  FileWriteString(f, "abc");
  FileWrite(f, "xy");
  show("written", FileCurrentPos(f));
  // expect: written = 14
  FileClose(f);
  f = FileOpen("data.bin", 1);
  show("byte", FileReadByte(f));
  // expect: byte = 65
  show("word", FileReadWord(f));
  // expect: word = 258
  show("quad", FileReadQuad(f));
  // expect: quad = -2
  text("string", FileReadString(f));
  // expect: string = [abc]
  show("x", FileReadByte(f));
  // expect: x = 120
  show("not yet at end", FileEOF(f));
  // expect: not yet at end = 0
  show("y", FileReadByte(f));
  // expect: y = 121
  show("at end", FileEOF(f));
  // expect: at end = 1
  show("byte past end", FileReadByte(f));
  // expect: byte past end = 0
  show("word past end", FileReadWord(f));
  // expect: word past end = 0
  show("quad past end", FileReadQuad(f));
  // expect: quad past end = 0
  FileSeekPos(f, 3, 0);
  show("seek set", FileReadByte(f));
  // expect: seek set = 254
  FileSeekPos(f, 2, 1);
  show("seek cur", FileReadByte(f));
  // expect: seek cur = 255
  FileSeekPos(f, -2, 2);
  show("seek end", FileReadByte(f));
  // expect: seek end = 120
  show("pos", FileCurrentPos(f));
  // expect: pos = 13
  FileClose(f);

  // lines: CR LF and LF ends are dropped; a long line comes back whole
  long = strdup("0123456789", 60);
  f = FileOpen("lines.txt", 2);
  FileWriteln(f, "one");
  FileWrite(f, "two" + chr(10));
  FileWriteln(f, long);
  FileWrite(f, "last");
  FileClose(f);
  f = FileOpen("lines.txt", 1);
  text("line 0", FileReadln(f));
  // expect: line 0 = [one]
  text("line 1", FileReadln(f));
  // expect: line 1 = [two]
  show("line 2", len(FileReadln(f)));
  // expect: line 2 = 600
  text("line 3", FileReadln(f));
  // expect: line 3 = [last]
  text("after end", FileReadln(f));
  // expect: after end = []
  FileSeekLine(f, 1);
  text("seek line 1", FileReadln(f));
  // expect: seek line 1 = [two]
  FileSeekLine(f, 0);
  text("seek line 0", FileReadln(f));
  // expect: seek line 0 = [one]
  FileClose(f);

  // tokens are words between white space, at most 254 characters
  f = FileOpen("words.txt", 2);
  FileWriteln(f, "  alpha" + chr(9) + "beta");
  FileWrite(f, "gamma " + strdup("w", 300));
  FileClose(f);
  f = FileOpen("words.txt", 1);
  text("token 0", FileReadToken(f));
  // expect: token 0 = [alpha]
  text("token 1", FileReadToken(f));
  // expect: token 1 = [beta]
  text("token 2", FileReadToken(f));
  // expect: token 2 = [gamma]
  show("token 3", len(FileReadToken(f)));
  // expect: token 3 = 254
  show("token 4", len(FileReadToken(f)));
  // expect: token 4 = 46
  text("token 5", FileReadToken(f));
  // expect: token 5 = []
  FileClose(f);

  // listing matches by suffix and gives names in lower case
  f = FileOpen("LEVEL.MAP", 2);
  FileClose(f);
  text("list", ListFilePattern("*.map"));
  // expect: list = [level.map|]
  text("list none", ListFilePattern("*.nothing"));
  // expect: list none = []
}
