// Number writes need a write-mode slot; the error names the function that failed.
void put(int f)
{
  FileWriteQuad(f, 7);
  // expect error: hc_FileWriteQuad() - given file handle is a read-mode file.
  // expect location: put - system.hc(4)
}

void autoexec()
{
  int f = FileOpen("in.txt", 2);
  FileClose(f);
  f = FileOpen("in.txt", 1);
  put(f);
}
