// A string array element outside the whole string storage is an execution error.
string names[3];

void autoexec() {
  names[2] = "last";
  Log(names[2]);
  names[3] = "outside";
}
// expect: last
// expect error: HandleAssign: bad offset to hc_strings (arr)
