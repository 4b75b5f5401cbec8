// String builtins: conversion, comparison, repetition, case, characters, search, overwrite.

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
  show("len", len("hello"));
  // expect: len = 5
  show("len empty", len(""));
  // expect: len empty = 0
  show("val", val("  -42abc"));
  // expect: val = -42
  show("val none", val("abc"));
  // expect: val none = 0
  show("val huge", val("99999999999"));
  // expect: val huge = 2147483647
  show("val -huge", val("-99999999999"));
  // expect: val -huge = -2147483648
  show("val plus", val("+17 and more"));
  // expect: val plus = 17
  show("strcmp abc abd", strcmp("abc", "abd"));
  // expect: strcmp abc abd = -1
  show("strcmp b a", strcmp("b", "a"));
  // expect: strcmp b a = 1
  show("strcmp a empty", strcmp("a", ""));
  // expect: strcmp a empty = 97
  show("strcmp same", strcmp("xy", "xy"));
  // expect: strcmp same = 0
  text("strdup", strdup("ab", 3));
  // expect: strdup = [ababab]
  text("strdup 0", strdup("ab", 0));
  // expect: strdup 0 = []
  text("strdup -1", strdup("ab", -1));
  // expect: strdup -1 = []
  text("upper", ToUpper("Hello, World 1"));
  // expect: upper = [HELLO, WORLD 1]
  text("lower", ToLower("Hello, World 1"));
  // expect: lower = [hello, world 1]
  show("asc empty", asc(""));
  // expect: asc empty = 0
  show("asc", asc("Abc"));
  // expect: asc = 65
  text("chr 65", chr(65));
  // expect: chr 65 = [A]
  text("chr 321", chr(321));
  // expect: chr 321 = [A]
  text("chr 0", chr(0));
  // expect: chr 0 = []
  show("chr 0 len", len(chr(0)));
  // expect: chr 0 len = 0
  show("strpos lo", strpos("lo", "hello", 0));
  // expect: strpos lo = 3
  show("strpos x", strpos("x", "hello", 0));
  // expect: strpos x = 5
  show("strpos l 3", strpos("l", "hello", 3));
  // expect: strpos l 3 = 3
  show("strpos l 4", strpos("l", "hello", 4));
  // expect: strpos l 4 = 5
  show("strpos empty", strpos("", "hello", 2));
  // expect: strpos empty = 2
  text("strovr in", strovr("XY", "abcdef", 2));
  // expect: strovr in = [abXYef]
  text("strovr past", strovr("XYZ", "abcd", 3));
  // expect: strovr past = [abcXYZ]
  text("strovr far", strovr("XY", "ab", 5));
  // expect: strovr far = [abXY]
}
