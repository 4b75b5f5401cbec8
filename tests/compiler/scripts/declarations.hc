// Errors of the scan pass and the symbol tables (see preprocessor.hc for the case format).

// case: top-level statement
// error: system.hc(3): Expecting a variable or function declaration - do you have a missing brace? (x)
x = 5;

// case: stray closing brace
// error: system.hc(4): Expecting a variable or function declaration - do you have a missing brace? (})
void f() { }
}

// case: global in map code
// error: test.hc(4): Cannot declare global variables in map HC!
// mode: map
int x;

// case: struct instance in map code
// error: test.hc(6): Cannot declare global variables in map HC!
// mode: map
// file system.hc: struct S { int a; }
// file system.hc: void autoexec() { }
S v;

// case: struct type in map code
// error: test.hc(4): Cannot declare new structs in map HC!
// mode: map
struct T { int a; }

// case: string initializer running to the end of the file
// error: system.hc(4): Reached unexpected end of file, probable missing end-quote (")
#define Q "open // the value keeps only the opening quote
string s = Q;
void f() { }

// case: float parameter
// error: system.hc(3): invalid argument type 'float'
void f(float x) { }

// case: parameter named like its function
// error: system.hc(3) : error: 'f' : variable has same name as function
void f(int f) { }

// case: repeated parameter, names ignore case
// error: system.hc(3) : error: 'A' : redefinition
void f(int a, string A) { }

// case: trailing comma in the parameters
// error: system.hc(3) : syntax error: trailing comma not allowed in argument list
void f(int a,) { }

// case: missing comma in the parameters
// error: system.hc(3) : syntax error: arguments must be separated by commas. found: int
void f(int a int b) { }

// case: struct member of no known type
// error: system.hc(3): float is not a valid variable type
struct S { float x; }

// case: block without its closing brace names where it opened
// error: system.hc(3): No matching bracket.
void f() {
  if (1) {
    Log("x");
  }
  Log("y");

// case: at the end of the file the last token is read again, so a last brace may be missing
// ok
void f() {
  if (1) {
    Log("x");
  }

// case: a stray backslash reads the last token again, so after a closing brace it ends the body
// error: system.hc(5): Expecting a variable or function declaration - do you have a missing brace? (x)
int x;
void f() {
  if (1) { } \ x = 1;
}

// case: initializer whose parentheses never close
// error: system.hc(4): Variable declaration doesn't end!
// noeol
int x = (1 + 2;

// case: keyword as a name
// error: system.hc(3) : syntax error: expecting identifier; keyword not allowed here: while
int while;

// case: keywords are matched exactly, so a capitalised one is a name
// ok
int While, Int;

// case: 80-character name
// error: system.hc(3): identifier name a1234567890123456789012345678901234567890123456789012345678901234567890123456789 is too long. (max: 79 characters)
int a1234567890123456789012345678901234567890123456789012345678901234567890123456789;

// case: name taken, ignoring case
// error: system.hc(4): X is already defined. Please choose a unique name.
int x;
string X;

// case: global named like an engine variable
// error: system.hc(3): Timer is already defined. Please choose a unique name.
int Timer;

// case: function named like a builtin
// error: system.hc(3): log is already defined. Please choose a unique name.
void log() { }

// case: local named like a function
// error: system.hc(3): g is already defined. Please choose a unique name.
void f() { int g; }
void g() { }

// case: map function named like a system function
// error: test.hc(5): autoexec is already defined. Please choose a unique name.
// mode: map
// file system.hc: void autoexec() { }
void autoexec() { }

// case: map code calls system functions
// ok
// mode: map
// file system.hc: int count; void bump(int n) { count += n; }
void start() { bump(2); count = count + 1; }

// case: a parameter named like a later global resolves to the global
// ok
void f(int late) { late = 1; }
int late;

// case: globals beyond the storage the interpreter holds
// error: system.hc(4): grid is too large: the global ints would need more than 16777216 elements
int before;
int grid[4096][4096];

// case: an array whose size wraps the 32-bit record field is too large, not empty
// error: system.hc(3): huge is too large: the global ints would need more than 16777216 elements
int huge[65536][65536];

// case: struct array members count instance by member
// error: system.hc(4): many_pos is too large: the global strings would need more than 4194304 elements
struct S { string pos[5000]; }
S many[1000];
