// A for header written over several lines: an error in its step names the step's line,
// and the statements after the loop keep their own lines.
int arr[3];

void autoexec() {
  int i;
  for (i = 0; i < 5; i++) { Log("a" + str(i)); } Log("after");
  for (i = 0;
       i < 5;
       i = i + arr[i + 3]) {
    Log(str(i));
  }
}
// expect: a0
// expect: a1
// expect: a2
// expect: a3
// expect: a4
// expect: after
// expect: 0
// expect error: Bad offset on reading array arr (3/3)
// expect location: autoexec - system.hc(10)
