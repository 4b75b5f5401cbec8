// An execution error names the line of the statement that failed, also when that statement
// has read all its operands before failing and another statement follows it.
int arr[3];

void autoexec() {
  int x;
  x = 5;
  Log("before");
  arr[x] = 1;
  Log("never");
}
// expect: before
// expect error: WriteInt: bad offset to array globalint (5)
// expect location: autoexec - system.hc(9)
