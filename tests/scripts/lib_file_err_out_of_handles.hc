// At most 50 files are open at once; the 51st open stops the script.
void autoexec()
{
  int i, f;
  f = FileOpen("x.txt", 2);
  FileClose(f);
  for (i = 0; i < 50; i++) f = FileOpen("x.txt", 1);
  Log("last handle " + str(f));
  // expect: last handle 50
  FileOpen("x.txt", 1);
  // expect error: hc_FileOpen() - Out of file handles! 
}
