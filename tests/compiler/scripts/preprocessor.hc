// Preprocessor errors and warnings. Each case below is compiled on its own as system.hc
// (or as the map script test.hc with "mode: map"); its lines count from its "case" line.
// Directives: "error:" the exact compile error, "warning:" an expected warning, "ok",
// "file NAME: TEXT" an extra file, "noeol" no line break after the last line.

// case: circular include
// error: preprocessor step: circular dependencies on system.hc
// file a.hc: #include "system.hc"
#include "a.hc"

// case: missing include file
// error: preprocess step: could not open nothere.hc
#include "nothere.hc"

// case: hash at end of file
// error: system.hc(4) : fatal error: premature end of file
// noeol
#  

// case: unknown directive
// error: system.hc(3) : fatal error: invalid preprocessor command 'pragma'
#pragma once

// case: directive names are case-sensitive
// error: system.hc(3) : fatal error: invalid preprocessor command 'INCLUDE'
#INCLUDE "a.hc"

// case: include at end of file
// error: system.hc(4) : error: '#include' : expecting a quoted filename, found end of file
// noeol
#include

// case: include without a name
// error: system.hc(3) : error: '#include' : expecting a quoted filename, found newline
#include   
int x;

// case: include without quotes
// error: system.hc(3) : error: '#include' : missing opening quote
#include <a.hc>

// case: include name not closed
// error: system.hc(3) : error: '#include' : missing closing quote
#include "a.hc

// case: error inside an included file names that file
// error: inc.hc(2) : error: illegal character '0x40' (@)
// file inc.hc: int a;
// file inc.hc: @
#include "inc.hc"

// case: define at end of file
// error: system.hc(4) : error: '#define' : expected an identifier, found end of file
// noeol
#define

// case: define without a name
// error: system.hc(3) : error: '#define' : expected an identifier, found newline
#define
int x;

// case: define name must start with a letter
// error: system.hc(3): error : '#define' : macro name must be a valid identifier
#define 5 five

// case: define name at end of file
// error: system.hc(4): error: '#define' : unexpected end of file
// noeol
#define X

// case: define with parameters
// error: system.hc(3): error: '#define' : invalid macro name
#define MAX(a) a

// case: define with a dollar in its name
// error: system.hc(3): error: '#define' : invalid macro name
#define A$ 1

// case: macro name of 257 characters
// error: system.hc(3) : error: '#define' : macro names must be 256 characters or less (found 257 characters)
#define Aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa 1

// case: illegal character
// error: system.hc(4) : error: illegal character '0x3f' (?)
int x;
int y = x ? 1 : 2;

// case: redefinition warns with the line after the directive and replaces the value
// warning: system.hc(6) : warning: 'SIZE' : macro redefinition
// ok
#define SIZE 3
#define SIZE 4
int a[SIZE];

// case: lines after an unclosed string are counted one short
// error: system.hc(5): Could not resolve identifier nosuch!
void autoexec() {
  Log("abc
  );
  Log(str(nosuch));
}
