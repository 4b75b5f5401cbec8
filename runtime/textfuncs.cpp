// Byte strings without an encoding: positions count bytes from 0, and the substring
// rules (left, right, mid with their clipping) are the engine string's.
#include "runtime/textfuncs.h"

#include <climits>
#include <new>

#include "core/log.h"

namespace h3 {

// Converts, compares, searches, splits and wraps byte strings for callers that count positions
// from 0. The token functions rest on two scanners: TokenCount and GetToken take tokens from
// WalkTokens, while TokenLeft and TokenRight cut the text at a position from GetTokenPos, which
// counts runs of delimiters instead. The functions share no state, and results come back as new
// values with the arguments left unchanged.
int str_val(const string& s) {
  const std::string& t = s.std();
  size_t i = 0;
  while (i < t.size() && (t[i] == ' ' || (t[i] >= '\t' && t[i] <= '\r'))) i++;
  bool negative = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
  long long v = 0;
  for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; i++) {
    v = v * 10 + (t[i] - '0');
    // The cap is one above INT_MAX so that "-2147483648" still comes out exactly; without a minus
    // sign the same value is lowered to INT_MAX below.
    if (v > 2147483648LL) v = 2147483648LL;  // saturated; more digits change nothing
  }
  if (negative) v = -v;
  if (v > INT_MAX) return INT_MAX;
  return (int)v;
}

int str_cmp(const string& a, const string& b) {
  // Runs to the longer length, so the result for a text and its prefix depends on what operator[]
  // gives past the shorter one's end. Bytes compare unsigned, putting 0x80 and up after ASCII.
  int n = a.length() > b.length() ? a.length() : b.length();
  for (int i = 0; i < n; i++) {
    int x = (unsigned char)a[i], y = (unsigned char)b[i];
    if (x != y) return x - y;
  }
  return 0;
}

string str_dup(const string& s, int n) {
  string r;
  if (n <= 0 || s.length() == 0) return r;
  // Multiplied in 64 bits, since the product of two ints can overflow an int before it is
  // compared.
  if ((long long)s.length() * n > INT_MAX) script_err("strdup() - result would be longer than 2147483647 bytes.");
  long long bytes = (long long)s.length() * n;
  try {
    // Reserving the full size first brings an allocation failure here, where it becomes a script
    // error, and spares the loop repeated growth.
    r.std().reserve((size_t)bytes);
  } catch (const std::bad_alloc&) {
    script_err("strdup() - not enough memory for a text of %lld bytes.", bytes);
  }
  for (int i = 0; i < n; i++) r += s;
  return r;
}

int str_asc(const string& s) { return (unsigned char)s[0]; }

string str_chr(int n) {
  // Only the low byte counts: 321 gives 65, "A". A zero byte gives the empty string.
  char c = (char)(n & 0xFF);
  return c ? string(c) : string();
}

// The lowest i >= start where mid(i, length of sub) equals sub, else the length of s.
int str_pos(const string& sub, const string& s, int start) {
  int n = s.length();
  if (start >= n) return n;
  if (sub.length() == 0) return start;
  size_t at = s.std().find(sub.std(), start < 0 ? 0 : (size_t)start);
  return at == std::string::npos ? n : (int)at;
}

// Sizes in 64 bits: a position far below 0 asks for more of the right side than the text
// has, which is the whole text.
string str_ovr(const string& over, const string& s, int pos) {
  // For "XY" over "abcdef" at 2, rest is 6 - 2 - 2 = 2, giving "ab" + "XY" + "ef". At 5 it is -1:
  // nothing remains on the right and the result grows to "abcdeXY".
  long long rest = (long long)s.length() - pos - over.length();
  if (rest < 0) return s.left(pos) + over;
  return s.left(pos) + over + s.right(rest > INT_MAX ? INT_MAX : (int)rest);
}

namespace {

bool IsDelim(char c, const string& delims) { return delims.std().find(c) != std::string::npos; }

// Calls visit(index, begin, end) for each token until it returns true.
template <typename Visit>
void WalkTokens(const string& s, const string& delims, Visit visit) {
  int n = s.length(), i = 0, index = 0;
  while (i < n) {
    while (i < n && IsDelim(s[i], delims)) i++;
    int begin = i;
    while (i < n && !IsDelim(s[i], delims)) i++;
    // The begin test drops the empty stretch after trailing delimiters, so tokens are never empty
    // and index counts real tokens from 0.
    if (i > begin && visit(index++, begin, i)) return;
  }
}

}  // namespace

int TokenCount(const string& s, const string& delims) {
  int count = 0;
  WalkTokens(s, delims, [&](int, int, int) {
    count++;
    return false;
  });
  return count;
}

string GetToken(const string& s, const string& delims, int n) {
  string token;
  WalkTokens(s, delims, [&](int index, int begin, int end) {
    if (index != n) return false;
    token = s.mid(begin, end - begin);
    return true;
  });
  return token;
}

// Finds the n-th run of adjacent delimiters, counted from 1: its first byte when start is 0,
// otherwise the first byte after it. In "a,,b,c" with n = 2 these are 4 and 5. A leading run
// counts as the first. The result is 0 when there is no such position.
int GetTokenPos(const string& s, const string& delims, int n, int start) {
  if (n == 0) return 0;
  int runs = 0;
  bool prev_delim = false;
  for (int p = 0; p < s.length(); p++) {
    bool delim = IsDelim(s[p], delims);
    if (delim && !prev_delim) {
      runs++;
      if (runs == n && start == 0) return p;
    } else if (!delim && prev_delim && runs == n) {
      return p;
    }
    prev_delim = delim;
  }
  return 0;
}

string TokenLeft(const string& s, const string& delims, int n) {
  if (n <= 0) return string();
  return s.left(GetTokenPos(s, delims, n, 0));
}

string TokenRight(const string& s, const string& delims, int n) {
  if (n <= 0) return s;
  return s.right(s.length() - GetTokenPos(s, delims, n, 1) + 1);
}

// Breaks lines greedily at spaces, keeping existing newlines. With one unit per byte and width 5,
// "ab cd ef" sums 2, then 5, then 8, so the second space becomes a newline. A word wider than
// width stays whole.
string WrapText(const string& s, int width, const std::function<int(const string&)>& textWidth) {
  string out = s;
  std::string& t = out.std();
  size_t line = 0;
  while (line <= t.size()) {
    size_t end = t.find('\n', line);
    if (end == std::string::npos) end = t.size();
    if (textWidth(string(t.substr(line, end - line))) > width) {
      size_t word = line;
      size_t space = t.find(' ', word);
      if (space > end) space = end;
      int sum = textWidth(string(t.substr(word, space - word)));
      while (space < end) {
        word = space + 1;
        size_t next = t.find(' ', word);
        if (next > end) next = end;
        string w(t.substr(word, next - word));
        sum += textWidth(string(" ") + w);
        if (sum > width) {
          // Swapping one byte for another keeps the length, so end and next remain valid offsets.
          t[space] = '\n';
          sum = textWidth(w);
        }
        space = next;
      }
    }
    line = end + 1;
  }
  return out;
}

}  // namespace h3
