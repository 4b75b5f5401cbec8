// Script globals by name: first match ignoring case, arrays counted flat, unknown names and
// indexes outside the variable read 0 or empty and are not written.
int score;
int table[2][3];
string title;
string words[4];

void autoexec() {
  SetInt("SCORE", 12);
  SetIntArray("table", 5, 7);
  SetIntArray("table", 6, 9);
  SetString("Title", "hello");
  SetStringArray("words", 3, "last");
  SetInt("nosuch", 1);
  Log(str(score) + " " + str(table[1][2]) + " " + str(GetInt("table")) + " " + str(GetIntArray("table", 5)));
  Log(str(GetIntArray("table", 6)) + " " + str(GetIntArray("table", -1)) + " " + str(GetInt("nosuch")));
  Log(title + " " + GetString("TITLE") + " " + GetStringArray("words", 3) + "|" + GetStringArray("words", 4) + "|");
}
// expect: 12 7 0 7
// expect: 0 0 0
// expect: hello hello last||
