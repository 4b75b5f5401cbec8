// A handle in range whose slot is not open.
void autoexec()
{
  FileReadln(5);
  // expect error: hc_FileReadln() - given file handle is not open.
}
