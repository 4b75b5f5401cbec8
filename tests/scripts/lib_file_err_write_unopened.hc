// Writing through handle 0, what a failed FileOpen returns.
void autoexec()
{
  int f = FileOpen("no/such/dir/out.txt", 2);
  // expect: opening of no/such/dir/out.txt for writing failed.
  FileWrite(f, "lost");
  // expect error: hc_FileWrite() - Yo, you be writin' to a file that aint open, foo.
}
