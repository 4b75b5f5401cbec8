// The lexer: reads the preprocessed stream one token at a time on demand, consuming the file
// and line tags so that every error can name its file and line. No token list is kept.
#include <climits>
#include <cstring>

#include "compiler/HCCompiler.h"

namespace h3 {

namespace {

// The token buffer holds 2050 characters and its NUL.
constexpr int kMaxToken = 2050;

enum : unsigned char { lxNONE, lxPUNC, lxNUMBER, lxIDENT };

struct escape_sequence {
  char text[3];
  unsigned char value;
};

const escape_sequence escape_codes[10] = {
    {"\\t", 9},   {"\\v", 11}, {"\\n", 10}, {"\\r", 13},  {"\\f", 12},
    {"\\b", 8},   {"\\\\", 92}, {"\\'", 39}, {"\\\"", 34}, {"\\0", 0},
};

const escape_sequence* GetEscapeSequence(const char* text) {
  for (const escape_sequence& e : escape_codes)
    if (text[0] == e.text[0] && text[0] && text[1] == e.text[1]) return &e;
  return nullptr;
}

const char* const kKeywords[] = {"int", "string", "void", "struct", "for", "while",
                                 "if", "else", "switch", "case", "default"};

}  // namespace

void HCCompiler::bind_source() {
  src_ = source.data();
  srclen_ = source.length();
}

void HCCompiler::Init_Lexical() {
  memset(chr_table, lxPUNC, sizeof chr_table);
  chr_table[1] = chr_table[2] = chr_table['\n'] = chr_table['\r'] = chr_table[' '] = lxNONE;
  for (int c = '0'; c <= '9'; c++) chr_table[c] = lxNUMBER;
  chr_table['$'] = chr_table['\''] = lxNUMBER;
  for (int c = 'A'; c <= 'Z'; c++) chr_table[c] = chr_table[c + 32] = lxIDENT;
  chr_table['_'] = lxIDENT;
  srcofs = 0;
  linenum = 0;
  curfile[0] = 0;
  bind_source();
}

bool HCCompiler::IsKeyword(const char* text) {
  for (const char* k : kKeywords)
    if (strcmp(text, k) == 0) return true;
  return false;
}

bool HCCompiler::streq(const char* a, const char* b) {
  for (;; a++, b++) {
    char x = *a, y = *b;
    if (x >= 'A' && x <= 'Z') x = (char)(x + 32);
    if (y >= 'A' && y <= 'Z') y = (char)(y + 32);
    if (x != y) return false;
    if (!x) return true;
  }
}

bool HCCompiler::TokenIs(const char* text) const { return streq(token, text); }

bool HCCompiler::IsHexNumberChar(unsigned char c) const {
  return chr_table[c] == lxNUMBER || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

int HCCompiler::hextoi(char* text) {
  if (strlen(text) > 8) raise("%s(%d): Hex number too long, should be eight digits or less", curfile, linenum);
  uint32_t result = 0;
  for (char* c = text; *c; c++) {
    if (*c >= 'A' && *c <= 'Z') *c = (char)(*c + 32);
    int ch = (unsigned char)*c, digit;
    if (ch < ':') {
      digit = ch - 48;
    } else {
      if (ch > 'f') raise("%s(%d): Invalid hex number", curfile, linenum);
      digit = ch - 87;
    }
    result = result * 16 + (uint32_t)digit;
  }
  return (int)result;
}

void HCCompiler::ParseWhitespace() {
  for (;;) {
    unsigned char c = at(srcofs);
    if (c >= 3 && c <= 32) {
      srcofs++;
    } else if (c == 1) {
      int n = 0;
      for (srcofs++; at(srcofs); srcofs++)
        if (n < (int)sizeof curfile - 1) curfile[n++] = (char)at(srcofs);
      curfile[n] = 0;
      srcofs++;
    } else if (c == 2) {
      srcofs++;
      linenum = srclen_ - srcofs < 4 ? 0
                                     : (int)((uint32_t)src_[srcofs] | (uint32_t)src_[srcofs + 1] << 8 |
                                             (uint32_t)src_[srcofs + 2] << 16 |
                                             (uint32_t)src_[srcofs + 3] << 24);
      srcofs += 4;
    } else {
      return;
    }
  }
}

bool HCCompiler::AtEnd() {
  ParseWhitespace();
  return at(srcofs) == 0;
}

void HCCompiler::SetToken(int start, int n) {
  for (int i = 0; i < n; i++) token[i] = (char)at(start + i);
  token[n] = 0;
}

void HCCompiler::ParseIdentifier() {
  int start = srcofs;
  while (chr_table[at(srcofs)] == lxIDENT || chr_table[at(srcofs)] == lxNUMBER) srcofs++;
  int n = srcofs - start;
  if (n == 0)
    raise("%s(%d) : error: only A-Z, 0-9, and underscore allowed in identifiers. found '%c'", curfile,
          linenum, at(srcofs));
  if (n > kMaxToken) raise("%s(%d): token is longer than %d characters", curfile, linenum, kMaxToken);
  SetToken(start, n);
  for (const char* c = token; *c; c++) {
    if (*c == '$') raise("%s(%d) : syntax error: '$' not allowed here: %s", curfile, linenum, token);
    if (*c == '\'') raise("%s(%d) : syntax error: single quote not allowed here: %s", curfile, linenum, token);
  }
}

void HCCompiler::ParseNumber() {
  unsigned char c = at(srcofs);
  if (c == '\'') {
    if (at(srcofs + 1) != '\\') {
      SetToken(srcofs, 3);
      bool closed = at(srcofs + 2) == '\'';
      token_value = at(srcofs + 1);
      srcofs += 3;
      if (!closed) raise("%s(%d) : syntax error: invalid character constant", curfile, linenum);
      return;
    }
    int n = 0;
    token[n++] = '\'';
    srcofs++;
    for (;;) {
      unsigned char b = at(srcofs);
      if (b == '\'' || b == 0 || b == '\n' || b == '\r') break;
      int take = (b == '\\' && at(srcofs + 1) == '\'' && at(srcofs + 2) == '\'') ? 2 : 1;
      // Anything longer than six characters is rejected below, so a cut text loses nothing.
      for (int i = 0; i < take; i++, srcofs++)
        if (n < kMaxToken) token[n++] = (char)at(srcofs);
    }
    if (at(srcofs) == '\'') {
      if (n < kMaxToken) token[n++] = '\'';
      srcofs++;
    }
    token[n] = 0;
    const char* t = token + 1;
    if (t[0] == '\\' && t[1] == 'x') {
      if (n != 6 || token[5] != '\'')
        raise("%s(%d) : syntax error: invalid hex escape sequence: %s", curfile, linenum, token);
      char hex[3] = {token[3], token[4], 0};
      token_value = hextoi(hex);
      return;
    }
    const escape_sequence* e = GetEscapeSequence(t);
    if (!e || n > 4)
      raise("%s(%d) : syntax error: invalid character constant escape sequence: %s", curfile, linenum, token);
    token_value = strcmp(token, "'\\'") == 0 ? 92 : e->value;
    return;
  }
  int start = srcofs;
  if (c == '$') {
    srcofs++;
    while (IsHexNumberChar(at(srcofs))) srcofs++;
  } else {
    while (chr_table[at(srcofs)] == lxNUMBER) srcofs++;
  }
  int n = srcofs - start;
  if (n > kMaxToken) raise("%s(%d): token is longer than %d characters", curfile, linenum, kMaxToken);
  SetToken(start, n);
  if (c == '$') {
    if (strchr(token + 1, '$'))
      raise("%s(%d): A hex number cannot contain more than one dollar sign: %s", curfile, linenum, token);
    if (strchr(token, '\''))
      raise("%s(%d): A hex number cannot contain quotes: %s", curfile, linenum, token);
    token_value = hextoi(token + 1);
    return;
  }
  if (strchr(token, '$'))
    raise("%s(%d): A number cannot contain a dollar sign unless it is the first character: %s", curfile,
          linenum, token);
  if (strchr(token, '\''))
    raise("%s(%d): A number cannot contain a quote unless it is the first characer: %s", curfile, linenum,
          token);
  long long v = 0;
  for (const char* d = token; *d; d++) {
    v = v * 10 + (*d - '0');
    if (v > INT_MAX) v = INT_MAX;
  }
  token_value = (int)v;
}

// The punctuation token that starts at ofs, its length in n; null for a byte that starts
// none (the position then moves one byte on and the token keeps its text).
static const char* PuncAt(unsigned char c, unsigned char next, int& n) {
  n = 1;
  switch (c) {
    case '!': return next == '=' ? (n = 2, "!=") : "!";
    case '&': return next == '&' ? (n = 2, "&&") : "&";
    case '|': return next == '|' ? (n = 2, "||") : "|";
    case '+': return next == '+' ? (n = 2, "++") : next == '=' ? (n = 2, "+=") : "+";
    case '-': return next == '-' ? (n = 2, "--") : next == '=' ? (n = 2, "-=") : "-";
    case '<': return next == '=' ? (n = 2, "<=") : next == '<' ? (n = 2, "<<") : "<";
    case '>': return next == '=' ? (n = 2, ">=") : next == '>' ? (n = 2, ">>") : ">";
    // == reads as the one-character token =, both characters consumed.
    case '=': return next == '=' ? (n = 2, "=") : "=";
    case '"': return "\"";
    case '%': return "%";
    case '(': return "(";
    case ')': return ")";
    case '*': return "*";
    case ',': return ",";
    case '.': return ".";
    case '/': return "/";
    case ':': return ":";
    case ';': return ";";
    case '[': return "[";
    case ']': return "]";
    case '^': return "^";
    case '{': return "{";
    case '}': return "}";
    case '~': return "~";
    default: return nullptr;
  }
}

void HCCompiler::ParsePunc() {
  int n;
  const char* p = PuncAt(at(srcofs), at(srcofs + 1), n);
  if (p) strcpy(token, p);
  srcofs += n;
}

void HCCompiler::GetToken() {
  ParseWhitespace();
  token_value = 0;
  switch (chr_table[at(srcofs)]) {
    case lxNUMBER: ParseNumber(); break;
    case lxIDENT: ParseIdentifier(); break;
    default: ParsePunc(); break;
  }
}

void HCCompiler::GetToken(int n) {
  for (int i = 0; i < n; i++) GetToken();
}

void HCCompiler::GetIdentifierToken() {
  ParseWhitespace();
  ParseIdentifier();
}

const char* HCCompiler::Peek() {
  int save = srcofs;
  ParseWhitespace();
  unsigned char c = at(srcofs);
  if (chr_table[c] != lxNUMBER && chr_table[c] != lxIDENT) {
    // Punctuation never fails to read and changes nothing but the token, so it is peeked
    // without reading it.
    int n;
    const char* p = PuncAt(c, at(srcofs + 1), n);
    srcofs = save;
    return p ? p : token;
  }
  int value = token_value;
  size_t len = strlen(token);
  peek_save_.assign(token, len);
  GetToken();
  peek_.assign(token);
  memcpy(token, peek_save_.data(), len);
  token[len] = 0;
  token_value = value;
  srcofs = save;
  return peek_.c_str();
}

bool HCCompiler::NextIs(const char* text) { return streq(Peek(), text); }

bool HCCompiler::NextIs(int n, const char* text) {
  int save = srcofs;
  std::string saved(token);
  GetToken(n);
  bool r = TokenIs(text);
  strcpy(token, saved.c_str());
  srcofs = save;
  return r;
}

bool HCCompiler::Expect(const char* text) {
  GetToken();
  if (!TokenIs(text))
    raise("%s(%d): Expecting \"%s\", but got \"%s\" instead", curfile, linenum, text, token);
  return true;
}

}  // namespace h3
