// The demo game: a title screen with a menu (title.hc), then Willowby village and the
// elder's house (village.hc, house.hc; their maps are made in Tiled, maps/*.tmx), with what
// every map shares in game.hc. Run it with ./run.sh from the project folder; headless,
// HALDA3_MAX_FRAMES ends it.
#include "title.hc"
#include "game.hc"

// Every run counts itself in demo.sav, so the log shows the file functions at work.
void CountRun()
{
  int f, runs;
  if (len(ListFilePattern("demo.sav")) > 0)
  {
    f = FileOpen("demo.sav", FILE_READ);
    runs = val(FileReadln(f));
    FileClose(f);
  }
  runs++;
  f = FileOpen("demo.sav", FILE_WRITE);
  FileWriteln(f, str(runs));
  FileClose(f);
  Log("halda3 demo, run " + str(runs));
}

void autoexec()
{
  CountRun();
  TitleScreen();
}
