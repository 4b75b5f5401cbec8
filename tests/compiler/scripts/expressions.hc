// Errors of int and string expressions and calls (see preprocessor.hc for the case format).

// case: unknown name in an int expression
// error: system.hc(3): Could not resolve identifier nosuch!
int f() { return nosuch + 1; }

// case: string variable in an int expression
// error: system.hc(4): s is not an int
string s;
int f() { return 1 + s; }

// case: local string in an int expression
// error: system.hc(3): t is not an int
int f(string t) { return t; }

// case: string engine variable in an int expression
// error: system.hc(3): curmap.name is not an int!
int f() { return CURMAP.NAME; }

// case: void builtin in an int expression
// error: system.hc(3): ShowPage does not return an int
int f() { return ShowPage(); }

// case: string function in an int expression
// error: system.hc(4): g does not return an int
string g() { return "x"; }
int f() { return g(); }

// case: string member of a struct in an int expression
// error: system.hc(5): v.text is not an int
struct S { int count; string text; }
S v;
int f() { return v.text; }

// case: int variable in a string expression
// error: system.hc(4): x is not a string operator!
int x;
string f() { return "a" + x; }

// case: int engine variable in a string expression
// error: system.hc(3): timer is not a string!
string f() { return Timer; }

// case: int builtin in a string expression
// error: system.hc(3): MakeColor does not return a string
string f() { return MakeColor(1, 2, 3); }

// case: void function in a string expression
// error: system.hc(4): g does not return a string
void g() { }
string f() { return g(); }

// case: number in a string expression
// error: system.hc(3): 5 is not a known string identifier
string f() { return 5; }

// case: parentheses do not group strings
// error: system.hc(3): ( is not a known string identifier
string f() { return ("a"); }

// case: int passed for a string parameter
// error: system.hc(4): n is not a string operator!
void g(string s) { }
void f(int n) { g(n); }

// case: unknown struct member
// error: system.hc(5): nope is not a member of S
struct S { int count; string text; }
S v;
int f() { return v.nope; }

// case: int member in a string expression
// error: system.hc(5): v.count is not a string!
struct S { int count; string text; }
S v;
string f() { return v.count; }

// case: string literal running into a line tag
// error: system.hc(6): Unterminated string literal.
#define Q "open // the value keeps only the opening quote
#define QUOTE "
void f() {
  Log(Q);
  Log(QUOTE);
}

// case: builtin with a float parameter
// error: HCCompiler::HandleLibraryFunc() - Internal error, no such identifier type for libfunc 204
int f() { return SocketSendFloat(1, 2); }

// case: call with too many arguments
// error: system.hc(3): Expecting ")", but got "3" instead
void f() { SetLucent(1, 3); }

// case: call with too few arguments reads the parenthesis as an argument
// error: system.hc(3): Could not resolve identifier )!
void f() { SetLucent(); }

// case: the intrinsics demand their commas
// error: system.hc(4): Expecting ",", but got "2" instead
string s;
string f() { return left(s 2); }

// case: builtin arguments need no commas
// ok
int f() { return MakeColor(1 2 3); }
