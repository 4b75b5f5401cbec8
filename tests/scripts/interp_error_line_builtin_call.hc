// A builtin that fails after reading its arguments is reported at its own line, not at the
// statement after it.
void autoexec() {
  Log("before");
  FileWriteQuad(0, 7);
  Log("never");
}
// expect: before
// expect error: hc_FileWriteQuad() - file handle is either invalid or file is not open.
// expect location: autoexec - system.hc(5)
