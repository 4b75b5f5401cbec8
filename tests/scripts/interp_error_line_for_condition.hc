// A for header written over several lines: an error in its condition names the condition's
// line, on the first test and on the tests after the step has run.
int arr[3];

void autoexec() {
  int i;
  for (i = 0;
       arr[i] < 1;
       i = i + 2) {
    Log(str(i));
  }
}
// expect: 0
// expect: 2
// expect error: Bad offset on reading array arr (4/3)
// expect location: autoexec - system.hc(8)
