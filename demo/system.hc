// The demo game: a title screen with a menu (title.hc). Run it with ./run.sh from the
// project folder; headless, HALDA3_MAX_FRAMES ends it.
#include "title.hc"

void autoexec()
{
  TitleScreen();
}
