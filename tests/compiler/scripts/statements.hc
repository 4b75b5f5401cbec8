// Errors of statements and function bodies (see preprocessor.hc for the case format).

// case: unknown word at the start of a statement
// error: system.hc(3): "nosuch" is not a recognized keyword or identifier!
void f() { nosuch(); }

// case: a block is no statement
// error: system.hc(3): "{" is not a recognized keyword or identifier!
void f() { { } }

// case: an empty statement is no statement
// error: system.hc(3): ";" is not a recognized keyword or identifier!
void f() { ; }

// case: locals are declared at the top level of a body only
// error: system.hc(3): "int" is not a recognized keyword or identifier!
void f() { if (1) { int a; } }

// case: local declared twice
// error: system.hc(3) : error: 'A' : redefinition
void f(int a) { string A; }

// case: unknown assignment operator
// error: system.hc(4) Unknown variable assignment operator: *
int x;
void f() { x * 2; }

// case: missing parenthesis after if
// error: system.hc(3): Expecting "(", but got "x" instead
int x; void f() { if x x = 1; }

// case: missing colon after case
// error: system.hc(3): Expecting ":", but got "x" instead
int x; void f() { switch (x) { case 1 x = 1; } }

// case: switch entry without case
// error: system.hc(3): Expecting "case", but got "x" instead
int x; void f() { switch (x) { x = 1; } }

// case: empty for init
// error: system.hc(3): ";" is not a recognized keyword or identifier!
int i; void f() { for (; i < 3; i++) { } }

// case: for step cannot call a function
// error: system.hc(3): ")" is not a recognized keyword or identifier!
int i; int g(int n) { return n; } void f() { for (i = 0; i < 3; i += g(1)) { } }

// case: for header not closed before the end of the file
// error: system.hc(4): Expecting ")", but got "}" instead
// noeol
int i; void f() { for (i = 0; i < 3; i }

// case: statement words ignore case, and string targets take every operator
// ok
int i; string s;
void f() { IF (i) i = 1; While (i < 3) i++; FOR (i = 0; i < 3; i++) s += "a"; SWITCH (i) { CASE 1: s -= "b"; DEFAULT: RETURN; } }
