// The engine's own text value and the checked byte buffer behind it.
// Out-of-range indexing gives 0, substrings clip their bounds, comparisons are byte-wise.
#pragma once

#include <string>
#include <vector>

namespace h3 {

// A node of an intrusive doubly linked list; compare(other) is true when other is greater.
struct linked_node {
  linked_node* next = nullptr;
  linked_node* prev = nullptr;
  virtual ~linked_node() = default;
  virtual bool compare(const linked_node* other) const { return false; }
};

// An int that ignores values outside its inclusive limits.
class rangenum {
 public:
  rangenum(int lo, int hi) : lo_(lo), hi_(hi), value_(0) {}
  void set(int v) {
    if (v >= lo_ && v <= hi_) value_ = v;
  }
  int get() const { return value_; }

 private:
  int lo_, hi_, value_;
};

extern bool die_on_violate;

// A growable byte buffer allocated in 32-byte hunks, with checked access.
class rawmem {
 public:
  explicit rawmem(int n = 0, const char* use = nullptr);
  void resize(int n, const char* use = nullptr);
  unsigned char* get(int offset, int count);
  void become_string(const char* text);
  void consolidate();
  void report() const;
  void touch(int offset, int count);
  int length() const { return length_; }
  int hunks() const { return (int)(data_.size() / 32); }
  int touched() const { return touched_; }
  const char* use() const { return use_.empty() ? "*UNKNOWN*" : use_.c_str(); }

 private:
  std::string use_;
  std::vector<unsigned char> data_;
  int length_ = 0;
  int touched_ = 0;
};

// A cursor into a rawmem.
class rawptr {
 public:
  explicit rawptr(rawmem& mem) : mem_(mem), pos_(0, mem.length() - 1) {}
  void seek(int offset) { pos_.set(offset); }
  int tell() const { return pos_.get(); }
  unsigned char* get(int n) { return mem_.get(pos_.get(), n); }
  void touch(int n) { mem_.touch(pos_.get(), n); }

 private:
  rawmem& mem_;
  rangenum pos_;
};

// The engine's string: kept in a std::string, with the edge behaviour scripts see.
class string : public linked_node {
 public:
  string() = default;
  string(const char* text) : s_(text ? text : "") {}
  explicit string(char c) : s_(1, c) {}
  string(const std::string& s) : s_(s) {}
  string(const string& other) = default;
  string(string&& other) noexcept = default;
  string& operator=(const string& other) {
    if (this != &other) s_ = other.s_;
    return *this;
  }
  string& operator=(string&& other) noexcept {
    s_.swap(other.s_);
    return *this;
  }
  string& operator=(const char* text) {
    s_ = text ? text : "";
    return *this;
  }

  void assign(const char* text) {
    if (text) s_ = text;
  }
  int length() const { return (int)s_.size(); }
  const char* c_str() const { return s_.c_str(); }
  const std::string& std() const { return s_; }
  std::string& std() { return s_; }
  char operator[](int i) const { return (i < 0 || i >= length()) ? 0 : s_[i]; }

  string& operator+=(const string& s) {
    s_ += s.s_;
    return *this;
  }
  string& operator+=(const char* s) {
    if (s) s_ += s;
    return *this;
  }
  string& operator+=(char c) {
    s_ += c;
    return *this;
  }
  string operator+(const string& s) const { return string(s_ + s.s_); }

  string upper() const;
  string lower() const;
  string mid(int start, int count) const;
  string operator()(int start, int count) const { return mid(start, count); }
  string left(int n) const { return mid(0, n); }
  string right(int n) const { return n <= 0 ? string() : mid(length() - n, n); }

  // Byte-wise up to the terminating zero, as strcmp compares.
  int cmp(const string& o) const;
  bool operator==(const string& o) const { return cmp(o) == 0; }
  bool operator!=(const string& o) const { return cmp(o) != 0; }
  bool operator<(const string& o) const { return cmp(o) < 0; }
  bool operator>(const string& o) const { return cmp(o) > 0; }
  bool operator<=(const string& o) const { return cmp(o) <= 0; }
  bool operator>=(const string& o) const { return cmp(o) >= 0; }
  bool compare(const linked_node* other) const override;

 private:
  std::string s_;
};

}  // namespace h3
