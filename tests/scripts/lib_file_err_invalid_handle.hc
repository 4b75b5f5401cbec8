// A handle outside 1..50 is not a file handle.
void autoexec()
{
  Log("closing");
  // expect: closing
  FileClose(51);
  // expect error: hc_FileClose() - uhh, given file handle is not a valid file handle.
  // expect location: autoexec - system.hc(6)
}
