// An int array read checks each index term against the element count; the error names the
// array, the running sum and the count, and the location line names function, file and line.
int grid[2][3];

void autoexec() {
  int x;
  x = grid[1][2];
  Log("last element " + str(x));
  x = grid[2][0];
}
// expect: last element 0
// expect error: Bad offset on reading array grid (6/6)
// expect location: autoexec - system.hc(9)
