// The three builtins that never existed fail before reading their arguments.
void autoexec() {
  Log("before");
  Mask(1, 2, 3);
}
// expect: before
// expect error: mask
