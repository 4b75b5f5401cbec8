// The meadow's own functions: its start-up function and the events its map names.
void meadow_start() {
  hero = EntitySpawn(curmap.startx, curmap.starty, "hero.chr");
  SetPlayer(hero);
  cameratracking = 1;
  HookRetrace("draw_message");
  Say("Welcome! Walk with the arrows, talk or read with the action button.");
}

void talk() {
  Say("Villager: lovely weather for a walk.");
}

void read_sign() {
  Say("The sign says: the pond is deeper than it looks.");
}

void draw_message() {
  if (systemtime < message_until) {
    RectFill(0, 226, 319, 239, RGB(0, 0, 0), screen);
    PrintString(3, 229, screen, 0, message);
  }
}
