// A one-index int array read at a local index checks what every read checks: the term
// against the element count (a negative one passes and reads the storage before the array),
// and the error has the location of the statement that reads.
int pad;
int v[3];

void autoexec() {
  int i;
  int s;
  pad = 5;
  i = -1;
  s = v[i];
  Log("before " + str(s));
  i = 3;
  s += 1;
  s += v[i];
}
// expect: before 5
// expect error: Bad offset on reading array v (3/3)
// expect location: autoexec - system.hc(16)
