// Map called from autoexec abandons the rest of the running script; the named map runs next.
void inner() {
  Map("first");
  Log("inner goes on");
}

void autoexec() {
  inner();
  Log("autoexec goes on");
}
// expect error: MAP::MAP() - could not load map first
