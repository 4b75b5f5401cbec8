// Modes are 1 (read) and 2 (write).
void autoexec()
{
  FileOpen("x.txt", 3);
  // expect error: hc_FileOpen() - not a valid file mode!
}
