// Token builtins: tokens are runs of bytes outside the delimiter set, so repeated,
// leading and trailing delimiters make no empty tokens; positions lie between tokens.

void show(string what, int value)
{
  Log(what + " = " + str(value));
}

void text(string what, string value)
{
  Log(what + " = [" + value + "]");
}

void autoexec()
{
  show("count", TokenCount(",,a,,b,,", ","));
  // expect: count = 2
  show("count set", TokenCount("a b,c;d", " ,;"));
  // expect: count set = 4
  show("count none", TokenCount(",,,", ","));
  // expect: count none = 0
  text("get 0", GetToken(",,a,,b,,", ",", 0));
  // expect: get 0 = [a]
  text("get 1", GetToken(",,a,,b,,", ",", 1));
  // expect: get 1 = [b]
  text("get 2", GetToken(",,a,,b,,", ",", 2));
  // expect: get 2 = []
  text("get -1", GetToken("a b", " ", -1));
  // expect: get -1 = []
  show("pos 1 0", GetTokenPos("ab cd ef", " ", 1, 0));
  // expect: pos 1 0 = 2
  show("pos 1 1", GetTokenPos("ab cd ef", " ", 1, 1));
  // expect: pos 1 1 = 3
  show("pos 2 1", GetTokenPos("ab cd ef", " ", 2, 1));
  // expect: pos 2 1 = 6
  show("pos 0", GetTokenPos("ab cd ef", " ", 0, 1));
  // expect: pos 0 = 0
  show("pos missing", GetTokenPos("ab cd", " ", 4, 1));
  // expect: pos missing = 0
  text("left 2", TokenLeft("ab cd ef", " ", 2));
  // expect: left 2 = [ab cd]
  text("left 0", TokenLeft("ab cd ef", " ", 0));
  // expect: left 0 = []
  text("right 1", TokenRight("ab cd ef", " ", 1));
  // expect: right 1 = [ cd ef]
  text("right 2", TokenRight("ab cd ef", " ", 2));
  // expect: right 2 = [ ef]
  text("right 0", TokenRight("ab cd ef", " ", 0));
  // expect: right 0 = [ab cd ef]
  // a token that is not there: the boundary is 0
  text("left missing", TokenLeft("ab cd ef", " ", 5));
  // expect: left missing = []
  text("right missing", TokenRight("ab cd ef", " ", 5));
  // expect: right missing = [ab cd ef]
}
