// Deep recursion ends in the int stack's overflow: ten locals per frame, 102 frames fit.
int depth;

void deep(int a) {
  int b, c, d, e, f, g, h, i, j;
  depth++;
  deep(a + 1);
}

void autoexec() {
  deep(0);
}
// expect error: HCCore::PushInt() Stack overflow
