// Engine variables without a map: entity, sprite and layer rows read their defaults and
// ignore writes; the player settings clamp; the timer reads and writes hctimer.
void autoexec() {
  entity.x[-1] = 5;
  Log("entity " + str(entity.x[-1]) + " " + str(entity.x[entities]) + " " + str(entities));
  Log("layer " + str(layer.lucent[0]) + " " + str(layer.parallaxx[0]) + " " + str(layer.parallaxy[3]));
  Log("map " + str(curmap.w) + " " + str(curmap.tileset) + " [" + curmap.name + "][" + curmap.rstring + "]");
  curmap.rstring = "12e";
  playerstep = 0;
  playerdiagonals = 7;
  joystick = 4;
  Log("player " + str(playerstep) + " " + str(playerdiagonals) + " " + str(joystick));
  timer = 10;
  timer += 5;
  Log("timer " + str(timer));
  key[SCAN_A] = 384;
  Log("key " + str(key[SCAN_A]) + " " + str(key[300]));
  cameratracking = 3;
  xwin = -50;
  Log("camera " + str(cameratracking) + " " + str(xwin) + " " + str(cameratracker));
  systemtime = 0;
}
// expect: entity 0 0 0
// expect: layer -1 -1 -1
// expect: map 0 0 [][]
// expect: player 1 1 0
// expect: timer 15
// expect: key 128 0
// expect: camera 3 -50 0
// expect error: Unknown HVAR0 (0) (set 0)
