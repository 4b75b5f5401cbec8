// A length-prefixed string holds at most 65535 bytes: its length field is 16 bits.
void autoexec()
{
  int f = FileOpen("s.bin", 2);
  FileWriteString(f, strdup("x", 65535));
  Log("65535 fits at " + str(FileCurrentPos(f)));
  // expect: 65535 fits at 65537
  FileWriteString(f, strdup("x", 65536));
  // expect error: hc_FileWriteString() - string is 65536 bytes long; at most 65535 fit in its length field.
}
