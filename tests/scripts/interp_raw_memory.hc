// Raw memory: blocks from malloc, read and written through the dma variables, copied with
// MemCopy; an access outside every live block is an execution error.
void autoexec() {
  int p;
  int q;
  p = malloc(8);
  q = malloc(4);
  dma.quad[p] = -32513;
  Log(str(dma.byte[p]) + " " + str(dma.sbyte[p]) + " " + str(dma.word[p]) + " " + str(dma.sword[p]) + " " + str(dma.quad[p]));
  MemCopy(p, q, 4);
  Log(str(dma.squad[q]));
  MemFree(q);
  Log(str(dma.byte[q]));
}
// expect: 255 255 33023 -32513 -32513
// expect: -32513
// expect error: dma: 1 bytes at 268435488 are outside any allocated block
