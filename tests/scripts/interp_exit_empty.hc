// Exit with an empty text is the normal end: no log line, status 0.
void autoexec() {
  Log("before");
  Exit("");
  Log("after");
}
// expect: before
