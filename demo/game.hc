// The game's shared parts: the hero and the dog on every map, placed where the last map sent
// them; the dialogue box in the loaded font; the flags the maps read; the menu on Escape
// (button 3) with saving to and loading from game.sav. Included by system.hc.

int hero, dog;          // entity numbers on the current map
int arrivex, arrivey;   // the cell the next map places the hero on; -1: the map's start
int arriveface;         // and the way it faces (1 up, 2 down, 3 left, 4 right)
int arrivetime;         // timer when the map started, for the banner
int haslantern;         // the chest in the elder's house is open
int elderchats;         // how often the player has talked to the elder
int textfont, talksound, doorsound, chestsound, movesound, selectsound;
int inmenu;             // the menu is open (its own hook call returns at once)
string menunote;        // a line under the menu, shown after saving
int menunotetime;

void LoadGameAssets()
{
  if (textfont == 0)
  {
    textfont = LoadFont("menufont.png");
    EnableVariableWidth(textfont);
    talksound = LoadSound("talk.wav");
    doorsound = LoadSound("door.wav");
    chestsound = LoadSound("chest.wav");
    movesound = LoadSound("move.wav");
    selectsound = LoadSound("select.wav");
  }
}

// ---- Arriving on a map -----------------------------------------------------------------------

// Every map's start-up function calls this first.
void EnterMap()
{
  LoadGameAssets();
  if (arrivex < 0)
  {
    arrivex = curmap.startx;
    arrivey = curmap.starty;
  }
  // The dog first: at the same height the hero, numbered after it, is drawn over it.
  dog = EntitySpawn(arrivex, arrivey, "dog.chr");
  hero = EntitySpawn(arrivex, arrivey, "hero.chr");
  SetPlayer(hero);
  entity.face[hero] = arriveface;
  EntityStalk(dog, hero);
  // One whole cell a step, four ways: the grid the maps are drawn on.
  playerstep = 16;
  playerdiagonals = 0;
  HookButton(3, "GameMenu");
  HookRetrace("DrawHud");
  arrivetime = timer;
  Log("arrived at " + curmap.name + " (" + curmap.path + "), cell " + str(arrivex) + "," + str(arrivey));
  arrivex = -1;
}

// Sends the hero to another map, onto cell (x, y) facing `face`.
void Travel(string mapfile, int x, int y, int face)
{
  int i;
  PlaySound(doorsound, 70);
  for (i = 1; i <= 8; i++)
  {
    Render();
    SetLucent(100 - (i * 12));
    RectFill(0, 0, 319, 239, 0, screen);
    SetLucent(0);
    ShowPage();
  }
  arrivex = x;
  arrivey = y;
  arriveface = face;
  Map(mapfile);
}

// The render hook: the map's name for two seconds after arriving.
void DrawHud()
{
  int w;
  if (timer - arrivetime < 200)
  {
    w = TextWidth(textfont, curmap.name) + 16;
    SetLucent(40);
    RectFill(160 - (w / 2), 6, 160 + (w / 2), 22, MakeColor(10, 12, 40), screen);
    SetLucent(0);
    Rect(160 - (w / 2), 6, 160 + (w / 2), 22, MakeColor(200, 190, 140), screen);
    PrintCenter(160, 9, screen, textfont, "@1" + curmap.name);
  }
}

// ---- Dialogue ------------------------------------------------------------------------------

// The box at the bottom of the screen: the speaker's name in gold, then the lines of `text`
// (separated by |), of which the first `shown` letters appear.
void DrawTextBox(string who, string text, int shown)
{
  int i, n, y;
  string textline;
  SetLucent(25);
  RectFill(8, 164, 311, 231, MakeColor(10, 12, 40), screen);
  SetLucent(0);
  Rect(8, 164, 311, 231, MakeColor(200, 190, 140), screen);
  Rect(9, 165, 310, 230, MakeColor(60, 60, 100), screen);
  y = 170;
  if (len(who) > 0)
  {
    PrintString(16, y, screen, textfont, "@1" + who);
    y = y + 13;
  }
  n = TokenCount(text, "|");
  for (i = 0; i < n; i++)
  {
    textline = GetToken(text, "|", i);
    if (shown > 0)
    {
      PrintString(16, y, screen, textfont, left(textline, shown));
    }
    shown = shown - len(textline);
    y = y + 12;
  }
  if (shown >= 0 && (timer / 25) % 2 == 0)
  {
    PrintString(298, 218, screen, textfont, "@1v");
  }
}

// Shows the text letter by letter while the world waits; the action button shows the rest
// at once, and once everything shows, closes the box.
void Say(string who, string text)
{
  int start, shown, lastshown, total, finished;
  SetEntitiesPaused(1);
  Unpress(1);
  total = len(text);
  start = timer;
  while (finished == 0)
  {
    shown = (timer - start) / 2;
    if (shown > total)
    {
      shown = total;
    }
    if ((shown / 3) > (lastshown / 3))
    {
      PlaySound(talksound, 35);
    }
    lastshown = shown;
    Render();
    DrawTextBox(who, text, shown);
    ShowPage();
    UpdateControls();
    if (b1)
    {
      Unpress(1);
      if (shown >= total)
      {
        finished = 1;
      }
      else
      {
        start = timer - (total * 2);
      }
    }
  }
  SetEntitiesPaused(0);
}

// ---- The saved game ------------------------------------------------------------------------

int HaveSave()
{
  return len(ListFilePattern("game.sav")) > 0;
}

// The map, the hero's cell and facing, and the flags, one a line.
void SaveGame()
{
  int f, cx, cy;
  // A hero between two cells is saved on the nearer one: both are free.
  cx = (entity.x[hero] + 8) / 16;
  cy = (entity.y[hero] + 8) / 16;
  f = FileOpen("game.sav", FILE_WRITE);
  FileWriteln(f, curmap.path);
  FileWriteln(f, str(cx));
  FileWriteln(f, str(cy));
  FileWriteln(f, str(entity.face[hero]));
  FileWriteln(f, str(haslantern));
  FileWriteln(f, str(elderchats));
  FileClose(f);
  Log("saved the game: " + curmap.path + " cell " + str(cx) + "," + str(cy) + ", lantern " + str(haslantern));
}

// Starts the saved game; returns only when there is none (0).
int LoadSavedGame()
{
  int f;
  string mapfile;
  if (HaveSave() == 0)
  {
    return 0;
  }
  f = FileOpen("game.sav", FILE_READ);
  mapfile = FileReadln(f);
  arrivex = val(FileReadln(f));
  arrivey = val(FileReadln(f));
  arriveface = val(FileReadln(f));
  haslantern = val(FileReadln(f));
  elderchats = val(FileReadln(f));
  FileClose(f);
  if (len(mapfile) == 0)
  {
    Log("game.sav holds no game");
    arrivex = -1;
    return 0;
  }
  Log("loaded the game: " + mapfile + " cell " + str(arrivex) + "," + str(arrivey) + ", lantern " + str(haslantern));
  inmenu = 0;
  SetEntitiesPaused(0);
  Map(mapfile);
  return 1;
}

void NewGame()
{
  arrivex = -1;
  arriveface = 2;
  haslantern = 0;
  elderchats = 0;
  Map("village.map");
}

// ---- The menu ------------------------------------------------------------------------------

string MenuItem(int i)
{
  if (i == 0) { return "Resume"; }
  if (i == 1) { return "Save game"; }
  if (i == 2) { return "Load game"; }
  return "Quit";
}

void DrawMenu(int pick)
{
  int i;
  SetLucent(30);
  RectFill(110, 70, 209, 162, MakeColor(10, 12, 40), screen);
  SetLucent(0);
  Rect(110, 70, 209, 162, MakeColor(200, 190, 140), screen);
  PrintCenter(160, 76, screen, textfont, "@1Menu");
  for (i = 0; i < 4; i++)
  {
    if (i == pick)
    {
      PrintCenter(160, (i * 16) + 96, screen, textfont, "@1> " + MenuItem(i) + " <");
    }
    else
    {
      PrintCenter(160, (i * 16) + 96, screen, textfont, MenuItem(i));
    }
  }
  if (timer - menunotetime < 150)
  {
    PrintCenter(160, 170, screen, textfont, menunote);
  }
}

// Button 3 (Escape) opens it while a map runs; up and down choose, button 1 takes the item,
// button 3 closes it again. The world waits meanwhile.
void GameMenu()
{
  int pick, finished;
  if (inmenu == 0)
  {
    inmenu = 1;
    menunotetime = timer - 1000;
    SetEntitiesPaused(1);
    Unpress(3);
    PlaySound(selectsound, 50);
    while (finished == 0)
    {
      Render();
      DrawMenu(pick);
      ShowPage();
      UpdateControls();
      if (up)
      {
        pick = (pick + 3) % 4;
        PlaySound(movesound, 60);
        Unpress(5);
      }
      if (down)
      {
        pick = (pick + 1) % 4;
        PlaySound(movesound, 60);
        Unpress(6);
      }
      if (b3)
      {
        Unpress(3);
        finished = 1;
      }
      if (b1)
      {
        Unpress(1);
        PlaySound(selectsound, 80);
        if (pick == 0)
        {
          finished = 1;
        }
        if (pick == 1)
        {
          SaveGame();
          menunote = "Saved to game.sav.";
          menunotetime = timer;
        }
        if (pick == 2)
        {
          if (LoadSavedGame() == 0)
          {
            menunote = "No saved game yet.";
            menunotetime = timer;
          }
        }
        if (pick == 3)
        {
          Log("quit from the menu");
          Sleep(300);
          // No next map: the map is unloaded and the program ends normally.
          Map("");
        }
      }
    }
    SetEntitiesPaused(0);
    inmenu = 0;
  }
}
