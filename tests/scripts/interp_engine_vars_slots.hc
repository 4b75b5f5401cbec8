// Engine variables at the edges of their tables: sprite slot 255 is the last one that
// stores, the clipboard evaluates what it is given and keeps nothing, and an engine string
// variable refuses every operator but =.
string said(string s) {
  Log("said " + s);
  return s;
}

void autoexec() {
  sprite.lucent[255] = 40;
  sprite.x[255] = -7;
  sprite.lucent[256] = 9;
  sprite.x[-1] = 3;
  Log("sprites " + str(sprite.lucent[255]) + " " + str(sprite.x[255]) + " " + str(sprite.lucent[256]) + " " + str(sprite.x[-1]));
  clipboard.text = said("copy");
  Log("clipboard [" + clipboard.text + "] " + str(event.param));
  curmap.rstring += "1";
}
// expect: sprites 40 -7 0 0
// expect: said copy
// expect: clipboard [] 0
// expect error: HC execution error: Corrupt string assignment
