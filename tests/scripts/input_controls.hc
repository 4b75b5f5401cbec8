// The eight controls driven by writing key[]: each update reads the arrow keys and the four
// button keys; an unpressed control stays off until its key is let go; a button hook runs on
// the update that finds the button newly down (judged against the value the script left);
// bindings move buttons to other keys; the engine variables keep the low byte.
// expect: start: 0000 0000
// expect: hook b1
// expect: enter, up and down held: 1100 1000
// expect: held on: 1100 1000
// expect: after Unpress(1): 1100 0000
// expect: still held: 1100 0000
// expect: let go: 1100 0000
// expect: hook b1
// expect: pressed again: 1100 1000
// expect: Unpress(0) and Unpress(5): 0100 0000
// expect: after ShowPage: 0100 0000
// expect: hook b1
// expect: hook b1
// expect: b1 written 0 while held: 0100 1000
// expect: hook b2
// expect: b2 on the A key: 0000 0100
// expect: alt alone: 0000 0000
// expect: esc, space, left, right: 0011 0011
// expect: Unpress 3, 4, 7, 8: 0000 0000
// expect: bindings out of range change nothing: 0000 0010
// expect: low bytes: up 5 b1 0 key 129 lastpressed 44 lastkey 65
// expect: joystick: active 1 up 0 analog 0 0 button 0, joystick 4 stores 0
void show(string what)
{
  Log(what + ": " + str(up) + str(down) + str(left) + str(right) + " " + str(b1) + str(b2) + str(b3) + str(b4));
}

void onb1() { Log("hook b1"); }
void onb2() { Log("hook b2"); }

void autoexec()
{
  show("start");
  HookButton(1, "onb1");
  key[SCAN_ENTER] = 128;
  key[SCAN_UP] = 1;
  key[SCAN_DOWN] = 128;
  UpdateControls();
  show("enter, up and down held");
  UpdateControls();
  show("held on");
  Unpress(1);
  show("after Unpress(1)");
  UpdateControls();
  show("still held");
  key[SCAN_ENTER] = 0;
  UpdateControls();
  show("let go");
  key[SCAN_ENTER] = 128;
  UpdateControls();
  show("pressed again");
  Unpress(0);
  Unpress(5);
  show("Unpress(0) and Unpress(5)");
  ShowPage();
  show("after ShowPage");
  key[SCAN_ENTER] = 0;
  UpdateControls();
  key[SCAN_ENTER] = 128;
  UpdateControls();  // a new press: the hook runs
  b1 = 0;  // and again, because the button was 0 before this update
  UpdateControls();
  show("b1 written 0 while held");

  key[SCAN_UP] = 0;
  key[SCAN_DOWN] = 0;
  key[SCAN_ENTER] = 0;
  SetButtonKey(2, SCAN_A);
  HookButton(2, "onb2");
  key[SCAN_A] = 128;
  key[SCAN_ALT] = 128;
  UpdateControls();
  show("b2 on the A key");
  key[SCAN_A] = 0;
  UpdateControls();
  show("alt alone");
  key[SCAN_ALT] = 0;

  key[SCAN_ESC] = 128;
  key[SCAN_SPACE] = 128;
  key[SCAN_LEFT] = 128;
  key[SCAN_RIGHT] = 128;
  UpdateControls();
  show("esc, space, left, right");
  Unpress(3);
  Unpress(4);
  Unpress(7);
  Unpress(8);
  show("Unpress 3, 4, 7, 8");
  key[SCAN_LEFT] = 0;
  key[SCAN_RIGHT] = 0;
  key[SCAN_SPACE] = 0;
  key[SCAN_ESC] = 0;
  UpdateControls();
  key[SCAN_ESC] = 128;
  Unpress(9);
  Unpress(-1);
  SetButtonKey(5, SCAN_LEFT);
  SetButtonKey(0, SCAN_LEFT);
  SetButtonJB(5, 8);
  HookButton(0, "onb1");
  HookButton(5, "onb1");
  HookKey(128, "onb1");
  HookKey(-1, "onb1");
  UpdateControls();
  show("bindings out of range change nothing");
  key[SCAN_ESC] = 0;

  up = 261;
  b1 = 256;
  key[SCAN_Q] = 385;
  lastpressed = 300;
  lastkey = 321;
  Log("low bytes: up " + str(up) + " b1 " + str(b1) + " key " + str(key[SCAN_Q]) + " lastpressed " + str(lastpressed) +
      " lastkey " + str(lastkey));
  joystick = 4;
  Log("joystick: active " + str(joy.active) + " up " + str(joy.up) + " analog " + str(joy.analogx) + " " +
      str(joy.analogy) + " button " + str(joy.button[8]) + ", joystick 4 stores " + str(joystick));
}
