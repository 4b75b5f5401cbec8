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

// How the fast paths below see a byte: 1 a letter or _, 2 a digit, 3 a $ or ' (which make a
// name or a number a token that fails), 0 anything else.
struct WordTable {
  unsigned char cls[256] = {};
  bool name[256] = {};  // the bytes that continue a name: letters, digits, _
  WordTable() {
    for (int c = 'A'; c <= 'Z'; c++) cls[c] = cls[c + 32] = 1;
    cls['_'] = 1;
    for (int c = '0'; c <= '9'; c++) cls[c] = 2;
    cls['$'] = cls['\''] = 3;
    for (int c = 0; c < 256; c++) name[c] = cls[c] == 1 || cls[c] == 2;
  }
};

const WordTable kWord;

}  // namespace

void HCCompiler::bind_source() { set_text(source.data(), source.length()); }

void HCCompiler::set_text(const unsigned char* text, int length) {
  src_ = text;
  srclen_ = length;
  cache_at_ = -1;
  cache_from_ = -1;
  ws_from_ = -1;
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
  curfile_gen_++;
  bind_source();
}

namespace {

bool Same(const char* a, const char* b) {
  for (; *a && *a == *b; a++, b++) {
  }
  return *a == *b;
}

}  // namespace

bool HCCompiler::IsKeyword(const char* text) {
  // Keywords are matched exactly (lower case), so the first letter picks the candidates.
  switch (text[0]) {
    case 'c': return Same(text, "case");
    case 'd': return Same(text, "default");
    case 'e': return Same(text, "else");
    case 'f': return Same(text, "for");
    case 'i': return Same(text, "if") || Same(text, "int");
    case 's': return Same(text, "string") || Same(text, "struct") || Same(text, "switch");
    case 'v': return Same(text, "void");
    case 'w': return Same(text, "while");
    default: return false;
  }
}

bool HCCompiler::streq_rest(const char* a, const char* b) {
  for (;; a++, b++) {
    char x = *a, y = *b;
    if (x >= 'A' && x <= 'Z') x = (char)(x + 32);
    if (y >= 'A' && y <= 'Z') y = (char)(y + 32);
    if (x != y) return false;
    if (!x) return true;
  }
}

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
  // A peek reads the blanks and tags before a token, and the read after it reads them
  // again: the last stretch read is kept, with the line its tags gave.
  if (srcofs == ws_from_ && ws_from_ >= 0) {
    srcofs = ws_to_;
    if (ws_line_ >= 0) {
      linenum = ws_line_;
      line_tags_++;
    }
    return;
  }
  int from = srcofs, line = -1;
  bool file = false;
  int i = srcofs < 0 ? srclen_ : srcofs;
  const unsigned char* s = src_;
  while (i < srclen_) {
    unsigned c = s[i];
    if (c - 3u <= 29u) {  // 3..32: LF, CR, tab, space and the other control bytes
      i++;
    } else if (c == 2) {
      i++;
      linenum = srclen_ - i < 4 ? 0 : (int)((uint32_t)s[i] | (uint32_t)s[i + 1] << 8 | (uint32_t)s[i + 2] << 16 |
                                           (uint32_t)s[i + 3] << 24);
      i += 4;
      line = linenum;
      line_tags_++;
    } else if (c == 1) {
      int n = 0;
      for (i++; i < srclen_ && s[i]; i++)
        if (n < (int)sizeof curfile - 1) curfile[n++] = (char)s[i];
      curfile[n] = 0;
      i++;
      file = true;
      file_tags_++;
      curfile_gen_++;
    } else {
      break;
    }
  }
  if (srcofs < 0) return;
  srcofs = i;
  // A stretch with a file tag is not kept: it is rare, and curfile would have to be kept too.
  ws_from_ = file ? -1 : from;
  ws_to_ = i;
  ws_line_ = line;
}

bool HCCompiler::AtEnd() {
  ParseWhitespace();
  return at(srcofs) == 0;
}

void HCCompiler::claim_token() {
  if (cache_text_ == token) cache_at_ = -1;
}

void HCCompiler::SetToken(int start, int n) {
  claim_token();
  if (start >= 0 && start + 16 <= srclen_ && n <= 16) {
    memcpy(token, src_ + start, 16);  // most tokens are short: a fixed copy, the NUL below cuts it
  } else if (start >= 0 && start + n <= srclen_) {
    memcpy(token, src_ + start, (size_t)n);
  } else {
    for (int i = 0; i < n; i++) token[i] = (char)at(start + i);
  }
  token[n] = 0;
}

void HCCompiler::ParseIdentifier() {
  int start = srcofs;
  bool odd = false;  // a $ or ' in the run
  if (start >= 0) {
    int i = start;
    for (; i < srclen_; i++) {
      unsigned char c = src_[i];
      if (chr_table[c] == lxIDENT) continue;
      if (chr_table[c] != lxNUMBER) break;
      odd = odd || c == '$' || c == '\'';
    }
    srcofs = i;
  }
  int n = srcofs - start;
  if (n == 0)
    raise("%s(%d) : error: only A-Z, 0-9, and underscore allowed in identifiers. found '%c'", curfile,
          linenum, at(srcofs));
  if (n > kMaxToken) raise("%s(%d): token is longer than %d characters", curfile, linenum, kMaxToken);
  SetToken(start, n);
  if (!odd) return;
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
    claim_token();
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
  bool odd = false;  // a $ or ' after the first character
  if (c == '$') {
    for (srcofs++; IsHexNumberChar(at(srcofs)); srcofs++) odd = odd || at(srcofs) == '$' || at(srcofs) == '\'';
  } else {
    for (; chr_table[at(srcofs)] == lxNUMBER; srcofs++) odd = odd || at(srcofs) == '$' || at(srcofs) == '\'';
  }
  int n = srcofs - start;
  if (n > kMaxToken) raise("%s(%d): token is longer than %d characters", curfile, linenum, kMaxToken);
  SetToken(start, n);
  if (c != '$' && !odd) {
    long long v = 0;
    for (const char* d = token; *d; d++) {
      v = v * 10 + (*d - '0');
      if (v > INT_MAX) v = INT_MAX;
    }
    token_value = (int)v;
    return;
  }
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
  raise("%s(%d): A number cannot contain a quote unless it is the first characer: %s", curfile, linenum, token);
}

// The punctuation token that starts at ofs, its length in n; null for a byte that starts
// none (the position then moves one byte on and the token keeps its text).
static inline const char* PuncAt(unsigned char c, unsigned char next, int& n) {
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

// Punctuation texts have one or two characters.
static void CopyPunc(char* to, const char* p) {
  to[0] = p[0];
  to[1] = p[1];
  if (p[1]) to[2] = 0;
}

void HCCompiler::ParsePunc() {
  int n;
  const char* p = PuncAt(at(srcofs), at(srcofs + 1), n);
  if (p) {
    claim_token();
    CopyPunc(token, p);
  }
  srcofs += n;
}

// The common tokens, a name of letters, digits and _ or a decimal number of plain digits,
// read straight into `to` at srcofs (which holds the token's first byte). False, with nothing
// changed, for everything else, which the careful readers take (and whose errors they raise).
inline bool HCCompiler::FastWord(char* to, int& value) {
  const unsigned char* s = src_ + srcofs;
  const unsigned char* end = src_ + srclen_;
  const unsigned char* p = s;
  if (kWord.cls[*s] == 1) {
    while (p < end && kWord.name[*p]) p++;
    value = 0;
  } else {
    long long v = 0;
    for (; p < end && kWord.cls[*p] == 2; p++) {
      v = v * 10 + (*p - '0');
      if (v > INT_MAX) v = INT_MAX;
    }
    value = (int)v;
  }
  int n = (int)(p - s);
  if (p < end && kWord.cls[*p] == 3) return false;
  if (n <= 16 && srcofs + 16 <= srclen_)
    memcpy(to, s, 16);  // a fixed copy; the NUL cuts it
  else if (n <= kMaxToken)
    memcpy(to, s, (size_t)n);
  else
    return false;
  to[n] = 0;
  srcofs += n;
  return true;
}

void HCCompiler::GetToken() {
  if (TakeKept()) {
    token = cache_text_;
    token_value = cache_value_;
    srcofs = cache_end_;
    return;
  }
  int from = srcofs;
  SkipBlank();
  token_value = 0;
  int start = srcofs;
  if (cache_at_ == start) {
    token = cache_text_;
    token_value = cache_value_;
    srcofs = cache_end_;
    return;
  }
  unsigned char first = at(srcofs);
  if (kWord.cls[first] == 1 || kWord.cls[first] == 2) {
    claim_token();
    if (FastWord(token, token_value)) {
      cache_text_ = token;
      cache_value_ = token_value;
      KeepFrom(from, start);
      cache_at_ = start;
      cache_end_ = srcofs;
      return;
    }
  }
  switch (chr_table[first]) {
    case lxNUMBER: ParseNumber(); break;
    case lxIDENT: ParseIdentifier(); break;
    default: {
      // A byte that starts no token leaves the token as it was: nothing to remember.
      int n;
      const char* p = PuncAt(at(start), at(start + 1), n);
      srcofs += n;
      if (!p) return;
      claim_token();
      CopyPunc(token, p);
      break;
    }
  }
  cache_text_ = token;
  cache_value_ = token_value;
  KeepFrom(from, start);
  cache_at_ = start;
  cache_end_ = srcofs;
}

void HCCompiler::GetToken(int n) {
  for (int i = 0; i < n; i++) GetToken();
}

void HCCompiler::GetIdentifierToken() {
  ParseWhitespace();
  // A name of letters, digits and _ reads as FastWord reads it; anything else (a name that
  // starts with a digit, say) the careful way. The token's value stays as it was.
  if (srcofs >= 0 && srcofs < srclen_ && kWord.cls[src_[srcofs]] == 1) {
    claim_token();
    int value;
    if (FastWord(token, value)) return;
  }
  ParseIdentifier();
}

const char* HCCompiler::PeekUncached(int save) {
  unsigned char c = at(srcofs);
  char* other = token == token_buf_[0] ? token_buf_[1] : token_buf_[0];
  if (chr_table[c] != lxNUMBER && chr_table[c] != lxIDENT) {
    // Punctuation never fails to read: it is kept in the other buffer directly.
    int n;
    const char* p = PuncAt(c, at(srcofs + 1), n);
    if (!p) {
      srcofs = save;
      return token;
    }
    CopyPunc(other, p);
    cache_text_ = other;
    cache_value_ = 0;
    KeepFrom(save, srcofs);
    cache_at_ = srcofs;
    cache_end_ = srcofs + n;
    srcofs = save;
    return other;
  }
  if (kWord.cls[c] == 1 || kWord.cls[c] == 2) {
    int value;
    int at_start = srcofs;
    if (FastWord(other, value)) {
      cache_text_ = other;
      cache_value_ = value;
      KeepFrom(save, at_start);
      cache_at_ = at_start;
      cache_end_ = srcofs;
      srcofs = save;
      return other;
    }
  }
  // Read into the other buffer, which then holds the kept token, and keep the current one.
  char* current = token;
  int value = token_value;
  token = other;
  GetToken();
  token = current;
  token_value = value;
  srcofs = save;
  return cache_text_;
}

namespace {

// How SkipBrackets treats each byte: blanks, tags, the first byte of a name or a decimal
// number, bytes that start tokens which may fail to read ($ hex numbers, ' constants), the
// quote, the braces, other punctuation, and bytes that start no token at all.
enum : unsigned char { skNONE, skBLANK, skFILE, skLINE, skEND, skNAME, skDIGIT, skHARD, skQUOTE, skOPEN,
                       skCLOSE, skPUNC };

struct SkipTable {
  unsigned char cls[256];
  // Blanks 1, punctuation, name and digit bytes 2: the bytes of runs that hold no brace,
  // quote, tag or token that may fail.
  unsigned char plain[256];
  SkipTable() {
    for (int c = 0; c < 256; c++) cls[c] = skNONE;
    for (int c = 3; c <= 32; c++) cls[c] = skBLANK;
    cls[0] = skEND;
    cls[1] = skFILE;
    cls[2] = skLINE;
    for (int c = 'A'; c <= 'Z'; c++) cls[c] = cls[c + 32] = skNAME;
    cls['_'] = skNAME;
    for (int c = '0'; c <= '9'; c++) cls[c] = skDIGIT;
    cls['$'] = cls['\''] = skHARD;
    for (const char* p = "!&|+-<>=%()*,./:;[]^~"; *p; p++) cls[(unsigned char)*p] = skPUNC;
    cls['"'] = skQUOTE;
    cls['{'] = skOPEN;
    cls['}'] = skCLOSE;
    for (int c = 0; c < 256; c++)
      plain[c] = cls[c] == skBLANK ? 1 : cls[c] == skPUNC || cls[c] == skNAME || cls[c] == skDIGIT ? 2 : 0;
  }
};

const SkipTable kSkip;

}  // namespace

void HCCompiler::SkipBrackets() {
  // The scan pass passes over every function body here, so the tokens are skipped without
  // being read; only those that may fail to read (hex numbers, character constants, names
  // and numbers holding $ or ', overlong ones) are read in full, for their errors. Skipping
  // a two-character token a byte at a time comes to the same, as none holds a brace or a
  // quote. The open blocks are a list rather than a recursion, so that no nesting depth
  // can exhaust the stack; the innermost one is reported.
  std::vector<std::pair<std::string, int>>& open = open_blocks_;  // kept, so that it is not made each time
  open.clear();
  open.push_back({curfile, linenum});
  // A byte that starts no token (a stray backslash) and the end of the stream both read the
  // last token again, so what that token was decides what they do: after a } the block ends,
  // after a { another one opens, after a quote raw text is skipped up to the next quote.
  char last = TokenIs("}") ? '}' : TokenIs("{") ? '{' : TokenIs("\"") ? '"' : 0;
  const unsigned char* s = src_;
  int i = srcofs;
  int careful_to = -1;  // up to here each token is taken on its own (see below)
  for (;;) {
    if (i > careful_to && i >= 0 && i < srclen_ && kSkip.plain[s[i]]) {
      // A run of plain bytes is passed in one go. Read token by token it ends the same way,
      // with the last token something other than a brace or a quote when the run held more
      // than blanks, unless the byte after it starts a token that may fail ($ or ') or a
      // name in it may be too long: then the run is read token by token after all.
      int from = i;
      const unsigned char* p = s + i;
      const unsigned char* end = s + srclen_;
      // Four bytes a round while there are four: the bound is tested once for them.
      while (end - p >= 4 && kSkip.plain[p[0]] && kSkip.plain[p[1]] && kSkip.plain[p[2]] && kSkip.plain[p[3]]) p += 4;
      while (p < end && kSkip.plain[*p]) p++;
      i = (int)(p - s);
      if ((i < srclen_ && kSkip.cls[s[i]] == skHARD) || i - from > kMaxToken) {
        careful_to = i;
        i = from;
      } else {
        // Only what comes after a brace or a quote asks whether the run held more than blanks.
        for (int k = from; last && k < i; k++)
          if (kSkip.plain[s[k]] == 2) last = 0;
        continue;
      }
    }
    unsigned char c = i >= 0 && i < srclen_ ? s[i] : 0;
    switch (kSkip.cls[c]) {
      case skBLANK:
        for (i++; i < srclen_ && kSkip.cls[s[i]] == skBLANK; i++) {
        }
        break;
      case skNONE:
        i++;
        if (last == '}') {
          open.pop_back();
        } else if (last == '{') {
          open.push_back({curfile, linenum});
        } else if (last == '"') {
          srcofs = i;
          SkipRawString();
          i = srcofs;
        }
        break;
      case skLINE:
        // A line tag sets the line, as ParseWhitespace would (its cache of the stretch is of
        // no use here: the skipping never comes back).
        if (i + 5 <= srclen_) {
          linenum = (int)((uint32_t)s[i + 1] | (uint32_t)s[i + 2] << 8 | (uint32_t)s[i + 3] << 16 |
                          (uint32_t)s[i + 4] << 24);
          line_tags_++;
          i += 5;
          break;
        }
        [[fallthrough]];
      case skFILE:
        srcofs = i;
        ParseWhitespace();
        i = srcofs;
        break;
      case skEND:
        if (last != '}') raise("%s(%d): No matching bracket.", open.back().first.c_str(), open.back().second);
        i++;
        open.pop_back();
        break;
      case skNAME:
      case skDIGIT: {
        // Letters and _ continue a name, digits both; a $ or ' inside makes a bad token.
        int start = i;
        if (kSkip.cls[c] == skNAME)
          for (i++; i < srclen_ && (kSkip.cls[s[i]] == skNAME || kSkip.cls[s[i]] == skDIGIT); i++) {
          }
        else
          for (i++; i < srclen_ && kSkip.cls[s[i]] == skDIGIT; i++) {
          }
        if ((i < srclen_ && kSkip.cls[s[i]] == skHARD) || i - start > kMaxToken) {
          srcofs = start;
          GetToken();
          i = srcofs;
        }
        last = 0;
        break;
      }
      case skHARD:
        srcofs = i;
        GetToken();
        i = srcofs;
        last = 0;
        break;
      case skQUOTE:
        srcofs = i + 1;
        SkipRawString();
        i = srcofs;
        last = '"';
        break;
      case skOPEN:
        i++;
        open.push_back({curfile, linenum});
        last = '{';
        break;
      case skCLOSE:
        i++;
        open.pop_back();
        last = '}';
        break;
      default:
        i++;
        last = 0;
        break;
    }
    if (open.empty()) break;
  }
  srcofs = i;
  claim_token();
  strcpy(token, "}");
  token_value = 0;
}

bool HCCompiler::SkipToToken(unsigned char target) {
  // Every case that needs the real reading (a token that may fail, a byte that starts no
  // token, the end of the stream) goes back and leaves it to the caller.
  int save = srcofs, save_line = linenum;
  std::string save_file = curfile;
  const unsigned char* s = src_;
  int i = srcofs;
  for (;;) {
    unsigned char c = i >= 0 && i < srclen_ ? s[i] : 0;
    if (c == target) break;
    switch (kSkip.cls[c]) {
      case skBLANK:
        i++;
        continue;
      case skFILE:
      case skLINE:
        srcofs = i;
        ParseWhitespace();
        i = srcofs;
        continue;
      case skNAME:
      case skDIGIT: {
        int start = i;
        bool plain = true;
        for (;; i++) {
          unsigned char b = i < srclen_ ? s[i] : 0;
          if (chr_table[b] != lxNUMBER && (c < 'A' || chr_table[b] != lxIDENT)) break;
          if (b == '$' || b == '\'') plain = false;
        }
        if (plain && i - start <= kMaxToken) continue;
        break;
      }
      case skPUNC:
      case skQUOTE:
      case skOPEN:
      case skCLOSE:
        i++;
        continue;
      default:
        break;
    }
    srcofs = save;
    linenum = save_line;
    snprintf(curfile, sizeof curfile, "%s", save_file.c_str());
    curfile_gen_++;
    return false;
  }
  srcofs = i + 1;
  claim_token();
  token[0] = (char)target;
  token[1] = 0;
  token_value = 0;
  return true;
}

bool HCCompiler::NextIs(int n, const char* text) {
  int save = srcofs;
  std::string saved(token);
  GetToken(n);
  bool r = TokenIs(text);
  claim_token();
  strcpy(token, saved.c_str());
  srcofs = save;
  return r;
}

void HCCompiler::ExpectFailed(const char* text) {
  raise("%s(%d): Expecting \"%s\", but got \"%s\" instead", curfile, linenum, text, token);
}

}  // namespace h3
