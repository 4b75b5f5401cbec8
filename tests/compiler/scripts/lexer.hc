// Lexer errors (see preprocessor.hc for the case format). Lines count from the case line.

// case: identifier demanded where a parenthesis stands
// error: system.hc(3) : error: only A-Z, 0-9, and underscore allowed in identifiers. found '('
int (x);

// case: dollar sign inside an identifier
// error: system.hc(3) : syntax error: '$' not allowed here: abc$
void f() { abc$ = 1; }

// case: quote inside an identifier
// error: system.hc(3) : syntax error: single quote not allowed here: ab'c'
void f() { ab'c' = 1; }

// case: two-character constant
// error: system.hc(3) : syntax error: invalid character constant
int x = 'ab';

// case: short hex escape
// error: system.hc(3) : syntax error: invalid hex escape sequence: '\x4'
int x = '\x4';

// case: unknown escape
// error: system.hc(3) : syntax error: invalid character constant escape sequence: '\q'
int x = '\q';

// case: overlong escape
// error: system.hc(3) : syntax error: invalid character constant escape sequence: '\nn'
int x = '\nn';

// case: hex escape beyond f
// error: system.hc(3): Invalid hex number
int x = '\xzz';

// case: two dollar signs
// error: system.hc(3): A hex number cannot contain more than one dollar sign: $12$3
int x = $12$3;

// case: quote in a hex number
// error: system.hc(3): A hex number cannot contain quotes: $12'3
int x = $12'3;

// case: dollar sign in a decimal number
// error: system.hc(3): A number cannot contain a dollar sign unless it is the first character: 10$
int x = 10$;

// case: quote in a decimal number
// error: system.hc(3): A number cannot contain a quote unless it is the first characer: 10'
int x = 10';

// case: nine hex digits
// error: system.hc(3): Hex number too long, should be eight digits or less
int x = $123456789;

// case: expected token missing
// error: system.hc(4): Expecting ";", but got "}" instead
int x;
void f() { x = 1 }

// case: == and = are the same token, and +++ is ++ then +
// ok
int a, b;
void f() { if (a == b) a = b; if (a != b) a++; }

// case: x+++y fails at the + after the increment
// error: system.hc(4): Expecting ";", but got "+" instead
int a, b;
void f() { a+++b; }

// case: character constants
// ok
int a = 'A' + ''' + ' ' + '\n' + '\'' + '\\' + '\x41' + '\0';
