// string and rawmem: the substring rule clips bounds; rawmem checks every access and,
// as its design requires, ends the process at once on a violation.
#include "core/string.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace h3 {

// Implements the checked byte buffer and the text value's case, substring and comparison rules. A
// buffer's storage grows in whole 32-byte hunks while its length stays exact. Code that writes
// through get must then call touch, because growth carries over only the bytes so marked.
bool die_on_violate = true;

rawmem::rawmem(int n, const char* use) { resize(n, use); }

void rawmem::resize(int n, const char* use) {
  if (use) use_ = use;
  if (n < 0) n = 0;
  // Rounds up to whole hunks: 33 bytes need 64. Shrinking keeps the storage, and growing moves it,
  // so pointers from an earlier get no longer hold.
  size_t need = ((size_t)n + 31) / 32 * 32;
  if (need > data_.size()) {
    // New storage keeps only the bytes marked as written; everything else starts at zero.
    std::vector<unsigned char> grown(need, 0);
    std::copy(data_.begin(), data_.begin() + touched_, grown.begin());
    data_.swap(grown);
  }
  length_ = n;
  if (touched_ > n) touched_ = n;
}

unsigned char* rawmem::get(int offset, int count) {
  if (offset < 0) {
    if (die_on_violate) {
      printf("rawmem$get: %s: prefix violation (offset=%d,count=%d)\n", use(), -offset, count);
      fflush(stdout);
      exit(-1);
    }
    return data_.data();
  }
  // With length 10, offset 8 and count 3 end at byte 10, one past the last, and are reported as 1
  // over. The sum is widened so that it cannot overflow.
  if (count > 0 && (long long)offset + count - 1 >= length_) {
    if (die_on_violate) {
      printf("rawmem$get: %s: suffix violation (offset=%d,count=%d)\n", use(), offset + count - length_, count);
      fflush(stdout);
      exit(-1);
    }
    return data_.data();
  }
  return data_.data() + offset;
}

void rawmem::touch(int offset, int count) {
  if (offset + count > touched_) touched_ = offset + count > length_ ? length_ : offset + count;
}

void rawmem::become_string(const char* text) {
  int n = (int)strlen(text);
  // The length includes the terminating zero, and must be set first because get checks against it.
  resize(n + 1);
  memcpy(get(0, n + 1), text, n + 1);
  touch(0, n + 1);
}

void rawmem::consolidate() {
  data_.resize(((size_t)length_ + 31) / 32 * 32);
  data_.shrink_to_fit();
}

void rawmem::report() const {
  int bytes = (int)data_.size();
  printf("$ MEM REPORT <%s> # ", use());
  printf("<L%d:%d%%> <H%d> <T%d:%d%%>\n", length_, bytes ? length_ * 100 / bytes : 0, hunks(), touched_,
         length_ ? touched_ * 100 / length_ : 0);
}

string string::upper() const {
  string r(*this);
  for (char& c : r.s_) c = (char)toupper((unsigned char)c);
  return r;
}

string string::lower() const {
  string r(*this);
  for (char& c : r.s_) c = (char)tolower((unsigned char)c);
  return r;
}

string string::mid(int start, int count) const {
  int len = length();
  if (count <= 0 || start >= len) return string();
  // A negative start uses up count: start -2 with count 5 gives the first 3 characters. right
  // relies on this when asked for more than the text holds.
  if (start < 0) {
    count += start;
    start = 0;
    if (count <= 0) return string();
  }
  if ((long long)start + count >= len) count = len - start;
  return string(s_.substr(start, count));
}

int string::cmp(const string& o) const { return strcmp(s_.c_str(), o.s_.c_str()); }

bool string::compare(const linked_node* other) const {
  // A null or a node that is not a string yields null here, so the result is false.
  const string* o = dynamic_cast<const string*>(other);
  return o && *o > *this;
}

}  // namespace h3
