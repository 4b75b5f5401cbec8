// The meadow example: one map, a player, a villager to talk to and a sign to read.
int hero;
string message;
int message_until;

void autoexec() {
  Map("meadow.map");
}

// Shows a line at the bottom of the screen for three seconds (the map's render hook draws it).
void Say(string text) {
  message = text;
  message_until = systemtime + 300;
  Log(text);
}
