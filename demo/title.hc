// The demo's title screen: a loaded background, logo and font, a translucent menu panel,
// an additive glow that follows the cursor (a script sprite), a tracker tune, and a menu
// driven by the controls with a sound for every move and selection. Up and down choose,
// button 1 (Enter) selects, button 3 (Escape) leaves. Start and Continue leave for the
// game (game.hc): Map() ends the title's loop.
// Remember that HC folds each side of an operator left to right: 160 - w / 2 means
// (160 - w) / 2, so the halves below are in parentheses.

int bg, logo, glow, font;
int blip, chime;  // the sounds of a move and a selection
int choice;      // 0 Start, 1 Continue, 2 Quit
int message;     // ticks left to show the message of the last selection
string status;

void LoadTitle()
{
  bg = LoadImage("title_bg.png");
  logo = LoadImage("logo.png");
  glow = LoadImage("glow.png");
  font = LoadFont("menufont.png");
  EnableVariableWidth(font);
  SetAppName("halda3 demo");
  blip = LoadSound("move.wav");
  chime = LoadSound("select.wav");
  SetMusicVolume(70);
  PlayMusic("theme.mod");
}

string ItemName(int i)
{
  if (i == 0) { return "Start"; }
  if (i == 1) { return "Continue"; }
  return "Quit";
}

void DrawTitle()
{
  int i, y, wave, panel;
  Blit(0, 0, bg, screen);
  // The logo bobs gently; a soft light behind it breathes.
  wave = sin(timer % 360) * 3 / 65536;  // HC folds left to right
  AdditiveBlit(160 - (ImageWidth(glow) / 2), 40 + wave - (ImageHeight(glow) / 2), glow, screen);
  TBlit(160 - (ImageWidth(logo) / 2), 12 + wave, logo, screen);

  // The menu on a translucent panel.
  SetLucent(60);
  RectFill(100, 100, 219, 176, MakeColor(0, 0, 24), screen);
  SetLucent(0);
  Rect(100, 100, 219, 176, MakeColor(120, 140, 200), screen);
  for (i = 0; i < 3; i++)
  {
    y = i * 20 + 112;
    if (i == choice)
    {
      PrintCenter(160, y, screen, font, "@1" + ItemName(i));
    }
    else
    {
      PrintCenter(160, y, screen, font, ItemName(i));
    }
  }
  if (message > 0)
  {
    PrintCenter(160, 188, screen, 0, status);
  }
  PrintCenter(160, 226, screen, 0, "Up/Down: choose   Enter: select   Esc: quit");
}

// The glow sprite sits on the chosen item; the page show draws it, additively.
void PlaceCursor()
{
  sprite.image[0] = glow;
  sprite.sc[0] = 1;
  sprite.addsub[0] = 1;
  sprite.x[0] = 160 - (ImageWidth(glow) / 2);
  sprite.y[0] = choice * 20 + 118 - (ImageHeight(glow) / 2);
}

// The title's pictures are not needed once the game starts.
void FreeTitle()
{
  ResetSprites();
  FreeImage(bg);
  FreeImage(logo);
  FreeImage(glow);
}

void Select()
{
  Log("selected " + ItemName(choice));
  PlaySound(chime, 100);
  if (choice == 2)
  {
    Sleep(300);  // let the chime ring out
    FreeTitle();
    Exit("");
  }
  if (choice == 0)
  {
    FreeTitle();
    NewGame();
  }
  else
  {
    if (HaveSave())
    {
      FreeTitle();
      LoadSavedGame();
    }
    else
    {
      status = "No saved game yet: choose Start.";
      message = 300;
    }
  }
}

void TitleScreen()
{
  int last;
  LoadTitle();
  ResetSprites();
  last = timer;
  while (1)
  {
    if (up)
    {
      choice = (choice + 2) % 3;
      PlaySound(blip, 60);
      Unpress(5);
    }
    if (down)
    {
      choice = (choice + 1) % 3;
      PlaySound(blip, 60);
      Unpress(6);
    }
    if (b1)
    {
      Unpress(1);
      Select();
    }
    if (b3)
    {
      Log("escape");
      FreeTitle();
      Exit("");
    }
    message = message - (timer - last);
    last = timer;
    DrawTitle();
    PlaceCursor();
    ShowPage();
  }
}
