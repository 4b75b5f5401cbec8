// The text operations behind the script string builtins: conversion, comparison,
// searching and overwriting, the delimiter-set token family and word wrapping.
#pragma once

#include <functional>

#include "core/string.h"

namespace h3 {

int str_val(const string& s);                        // decimal value, saturating at the int limits
int str_cmp(const string& a, const string& b);       // difference of the first differing bytes
string str_dup(const string& s, int n);              // s repeated n times
int str_asc(const string& s);                        // first byte, 0..255
string str_chr(int n);                               // one byte, n modulo 256; "" for byte 0
int str_pos(const string& sub, const string& s, int start);
string str_ovr(const string& over, const string& s, int pos);

// A token is a maximal run of bytes that are not in delims.
int TokenCount(const string& s, const string& delims);
string GetToken(const string& s, const string& delims, int n);
// Where delimiter run n starts (start 0) or where token n begins (start non-zero); 0 when
// there is no such place.
int GetTokenPos(const string& s, const string& delims, int n, int start);
string TokenLeft(const string& s, const string& delims, int n);
string TokenRight(const string& s, const string& delims, int n);

// s with spaces turned into line feeds so that each line fits width as measured by textWidth.
string WrapText(const string& s, int width, const std::function<int(const string&)>& textWidth);

}  // namespace h3
