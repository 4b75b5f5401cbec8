// Bad handles, fonts, windows, keys and sizes given to the image, window, dictionary and
// socket builtins, run as real scripts: each ends in its own message, never in a crash.
#include <gtest/gtest.h>

#include "support/fixtures.h"

using namespace h3test;

namespace {
struct Case {
  const char* body;     // statements of autoexec, after "int i, d; i = NewImage(10, 10);"
  const char* message;  // the fatal message, before any location lines
  bool located;         // an execution error: the location line names autoexec
};

// The message the program ended with, from its log.
std::string Exiting(const std::string& log) {
  // Takes the text after the first "Exiting: ", whose length is the 9 skipped below.
  size_t at = log.find("Exiting: ");
  // A readable placeholder: a run that ended without a fatal error then fails the comparison with
  // a clear text instead of an exception from substr.
  if (at == std::string::npos) return "(no fatal error)";
  std::string m = log.substr(at + 9);
  // Location lines are set off from the message by a colon, a blank line and a tab, so "Exiting:
  // bad: \n\n\tautoexec" yields "bad". Without that separator the message ends at the first
  // newline, or at the end of the log if there is none.
  size_t end = m.find(": \n\n\t");
  return end == std::string::npos ? m.substr(0, m.find('\n')) : m.substr(0, end);
}
}  // namespace

TEST(ScriptErrors, BadArgumentsEndInTheirOwnMessages) {
  // The numbers are chosen against the 10 by 10 image in i. ImageShell(8, 0, 4, 4, i) would reach
  // column 12, and a width of 2147483647 must be refused although adding any positive x to it
  // overflows an int. The string of 4096 characters is one longer than a socket message may carry.
  // Rows that free a handle and use it again expect a different message from rows whose number was
  // never handed out, so the two faults must stay distinguishable.
  const Case cases[] = {
      {"GetPixel(0, 0, 0);", "ImageForHandle() - Null image reference, probably an uninitialized image handle", true},
      {"GetPixel(0, 0, -1);", "ImageForHandle() - Image reference is bogus! (-1)", true},
      {"GetPixel(0, 0, 99999);", "ImageForHandle() - Image reference is bogus! (99999)", true},
      // Handles are resolved in argument order: the source's fault is the one reported.
      {"Blit(0, 0, 0, -1);", "ImageForHandle() - Null image reference, probably an uninitialized image handle", true},
      {"AlphaBlit(0, 0, i, -2, -3);", "ImageForHandle() - Image reference is bogus! (-2)", true},
      {"GrabRegion(0, 0, 1, 1, 0, 0, -4, -5);", "ImageForHandle() - Image reference is bogus! (-4)", true},
      {"FreeImage(i); Blit(0, 0, i, screen);",
       "ImageForHandle() - Image reference is valid but no image is allocated for this handle. You may have mistakenly "
       "freed it and continued to use it.",
       true},
      {"FreeImage(i); FreeImage(i);",
       "ImageForHandle() - Image reference is valid but no image is allocated for this handle. You may have mistakenly "
       "freed it and continued to use it.",
       true},
      {"FreeImage(screen);", "FreeImage() - cannot free the screen", true},
      {"ImageShell(8, 0, 4, 4, i);", "ImageShell() - Bad arguements. x/y+w/h greater than original image dimensions", false},
      {"ImageShell(-1, 0, 4, 4, i);", "ImageShell() - Bad arguements. x/y+w/h greater than original image dimensions", false},
      {"ImageShell(0, 0, 2147483647, 4, i);", "ImageShell() - Bad arguements. x/y+w/h greater than original image dimensions", false},
      {"SuperSecretThingy(1, 2, 3, i, screen);", "SuperSecretThingy() - Source image MUST be 256x256!!", false},
      {"AlphaBlit(0, 0, i, NewImage(2, 2), screen);", "AlphaBlit: Alpha image MUST have same dimensions as source image", false},
      {"PrintString(0, 0, screen, 7, \"x\");", "PrintString() - invalid font (7)", true},
      {"FontHeight(-3);", "FontHeight() - invalid font (-3)", true},
      {"FreeFont(5);", "FreeFont() - invalid font (5)", true},
      {"LoadFontEx(\"f.png\", 0, 8);", "LoadFontEx() - bad cell size 0x8", true},
      {"WindowClose(1);", "hc_WindowClose() - cannot close gameWindow", true},
      {"WindowGetWidth(0);", "hc_WindowGetWidth() - cannot access a null window handle!", true},
      {"WindowSetTitle(2, \"x\");", "hc_WindowSetTitle() - invalid window handle!", true},
      {"WindowCreate(0, 0, 10, 10, \"x\");", "Creating new windows is not implemented.", false},
      {"WindowSetResolution(1, 100000, 100000);", "hc_WindowSetResolution() - window size 100000x100000 is too large", true},
      {"WindowSetSize(1, 20, 99999);", "hc_WindowSetSize() - window size 20x99999 is too large", true},
      {"DictSize(0);", "DictForHandle() - Null dict reference, probably an uninitialized dict handle", true},
      {"DictSize(40);", "DictForHandle() - Dict reference is bogus! (40)", true},
      {"d = DictNew(); DictFree(d); DictSize(d);",
       "DictForHandle() - Dict reference is valid but no dict is allocated for this handle. You may have mistakenly "
       "freed it and continued to use it.",
       true},
      {"d = DictNew(); DictGetInt(d, \"missing\");", "dict::GetString: No such key (missing)", true},
      {"d = DictNew(); DictRemove(d, \"gone\");", "dict::RemoveString: No such key (gone)", true},
      {"SocketSendInt(12345, 1);", "SocketSendInt() - invalid socket (12345)", true},
      {"SocketSendString(Connect(\"h\"), left(strdup(\"x\", 4096), 4096));",
       "yeah uh dont send such big strings thru the network plz0r", false},
      {"SocketSendFile(Connect(\"h\"), \"missing.txt\");",
       "ehhhhhh here's a tip. SocketSendFile can't send a file that doesnt exist (you tried to send missing.txt)", false},
      {"SocketSendFile(Connect(\"h\"), \"../x\");", "hc does not allow accessing dir: ../x", true},
      {"SocketGetFile(Connect(\"h\"), \"/etc/x\");", "hc does not allow accessing dir: /etc/x", true},
  };
  for (const Case& c : cases) {
    // Declared inside the loop, so each case gets a directory object of its own and the previous
    // one has been destroyed before the next script is written.
    ScratchDir dir;
    // The error is reported where the code stands once the builtin has read its arguments,
    // which may be the start of the next statement: keep that on the same line.
    WriteFile("system.hc", std::string("void autoexec()\n{\n  int i, d;\n  i = NewImage(10, 10);\n  ") + c.body +
                               " Log(\"not reached\");\n}\n");
    // Every case is a separate run of the game, because a fatal error ends the program and nothing
    // after it could be tested in the same run.
    RunResult r = RunGame(dir.path(), "", "HALDA3_FIXED_TICKS=1");
    // A fatal error ends with status 1, while a script that runs through ends with 0, as the next
    // test expects. The body and log are printed on failure because all the cases share this line.
    EXPECT_EQ(r.status, 1) << c.body << "\n" << r.log;
    EXPECT_EQ(Exiting(r.log), c.message) << c.body;
    EXPECT_EQ(r.log.find("\tautoexec - system.hc(5)\n") != std::string::npos, c.located) << c.body << "\n" << r.log;
  }
}

// Sizes, coordinates and values far outside anything sensible draw what they can and go on.
TEST(ScriptErrors, WildValuesAreDrawnOrIgnoredWithoutCrashing) {
  ScratchDir dir;
  // The coordinates sit at the ends of the int range, where a plain x + width or x2 - x1 would
  // overflow. Negative sizes make a 0x0 image, and z is such an empty image used as a source, so
  // scaling has no pixels to read from. AlphaBlit gets z for both source and alpha, which
  // satisfies the equal-size rule and lets the call reach the drawing itself. SuperSecretThingy
  // likewise gets the 256x256 source it insists on. The long strings are far wider than any text
  // that fits the screen.
  WriteFile("system.hc", R"(void autoexec()
{
  int a, z, s;
  a = NewImage(-5, -5);
  Log("negative size " + str(ImageWidth(a)) + "x" + str(ImageHeight(a)));
  z = NewImage(0, 0);
  Blit(0, 0, z, screen);
  Blit(2147483647, -2147483647, screen, a);
  TBlit(-2147483647, 2147483647, screen, screen);
  ScaleBlit(0, 0, -10, -10, z, screen);
  TScaleBlit(0, 0, 2147483647, 2147483647, NewImage(4, 4), screen);
  RotScale(10, 10, 2147483647, 0, screen, screen);
  RotScale(10, 10, 45, -5, NewImage(8, 8), screen);
  Circle(0, 0, 2147483647, 2147483647, 5, screen);
  Triangle(-2147483647, -2147483647, 2147483647, 0, 0, 2147483647, 5, screen);
  Line(-2147483647, -2147483647, 2147483647, 2147483647, 5, screen);
  RectFill(2147483647, 2147483647, -2147483647, -2147483647, 5, screen);
  Mosaic(0, 0, screen);
  Mosaic(-4, -4, screen);
  SetClip(300, 200, 10, 10, screen);
  GrabRegion(-2147483647, -2147483647, 2147483647, 2147483647, 5, 5, screen, NewImage(3, 3));
  ColorFilter(99, screen);
  SetLucent(1000);
  BlitLucent(0, 0, -500, NewImage(2, 2), screen);
  Log("GetPixel outside " + str(GetPixel(-1, -1, screen)) + " " + str(GetPixel(1000000000, 5, screen)));
  WrapBlit(2147483647, -2147483647, NewImage(3, 3), screen);
  BlitWrap(-2147483647, 2147483647, NewImage(3, 3), screen);
  s = ImageShell(0, 0, 0, 0, screen);
  Blit(0, 0, screen, s);
  FreeImage(s);
  AlphaBlit(0, 0, z, z, screen);
  PrintString(-2147483647, 2147483647, screen, 0, strdup("A", 5000));
  PrintCenter(0, 0, screen, 0, strdup("B", 5000));
  SuperSecretThingy(1, 2, 3, NewImage(256, 256), screen);
  Log("survived");
}
)");
  RunResult r = RunGame(dir.path(), "", "HALDA3_FIXED_TICKS=1");
  // Status 0 means the script came to its end; a crash or a fatal error would give another value.
  EXPECT_EQ(r.status, 0) << r.log;
  // The three lines must follow each other directly, so a builtin that logged a complaint between
  // them would also fail the test. Pixels outside the image read as 0, and "survived" can only
  // appear once all the calls before it have returned.
  EXPECT_NE(r.log.find("negative size 0x0\nGetPixel outside 0 0\nsurvived\n"), std::string::npos) << r.log;
}
