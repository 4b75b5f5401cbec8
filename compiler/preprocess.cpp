// The preprocessor: follows #include, records #define, removes comments, substitutes macros
// and collapses blanks into one stream with file and line tags for the lexer.
#include <cstring>
#include <memory>

#include "compiler/HCCompiler.h"
#include "core/log.h"
#include "files/vfile.h"

namespace h3 {

namespace {

// Limits of the collection buffers and the tables.
constexpr int kMaxMacros = 2048;
constexpr int kMaxMacroName = 256;
constexpr int kMaxMacroValue = 2048;
constexpr int kMaxIdentifier = 255;
constexpr int kMaxIncludeName = 255;
constexpr int kMaxDirectiveWord = 255;
// The same file reached under two spellings (a.hc, ./a.hc) is not caught as circular, so
// nesting needs a bound of its own.
constexpr int kMaxIncludeDepth = 64;
// Macro values multiply the source; no real game comes near this.
constexpr int kMaxSourceBytes = 64 << 20;

enum : unsigned char { ppILLEGAL, ppBLANK, ppPUNC, ppCOPY, ppIDENT, ppQUOTE, ppDIRECTIVE, ppLF };

const char kEscapes[10][3] = {"\\t", "\\v", "\\n", "\\r", "\\f", "\\b", "\\\\", "\\'", "\\\"", "\\0"};

bool IsEscapePair(const char* p) {
  if (p[0] != '\\') return false;
  for (const char* e : kEscapes)
    if (p[1] == e[1]) return true;
  return false;
}

// The text of a source file and two NULs, which end it whatever comes last (a NUL in the file
// ends it early as well).
struct SourceText {
  std::unique_ptr<char[]> bytes;
  const char* data() const { return bytes.get(); }
};

bool ReadSource(const char* name, SourceText& text) {
  VFILE* f = vopen(name);
  if (!f) return false;
  // Most sources are included files of a few kilobytes: a first read tells their size. Only
  // a longer file is measured for the rest, which spares the system calls of measuring.
  const int kFirst = 64 << 10;
  text.bytes.reset(new char[kFirst + 2]);
  int got = vread(text.bytes.get(), kFirst, f);
  if (got < 0) got = 0;
  if (got == kFirst) {
    int n = filesize(f);
    if (n < 0) n = 0;
    if (n <= kFirst) {
      got = n;  // no more than the file is said to hold
    } else {
      std::unique_ptr<char[]> all(new char[(size_t)n + 2]);
      memcpy(all.get(), text.bytes.get(), (size_t)kFirst);
      int more = vread(all.get() + kFirst, n - kFirst, f);
      got = kFirst + (more < 0 ? 0 : more);
      text.bytes = std::move(all);
    }
  }
  text.bytes[got] = text.bytes[got + 1] = 0;
  vclose(f);
  return true;
}

}  // namespace

void HCCompiler::Init_pptbl() {
  memset(pptbl, ppILLEGAL, sizeof pptbl);
  pptbl['\t'] = pptbl['\r'] = pptbl[' '] = ppBLANK;
  for (const char* c = "!%&()*+,-./:;<=>[\\]^{}~|"; *c; c++) pptbl[(unsigned char)*c] = ppPUNC;
  for (int c = '0'; c <= '9'; c++) pptbl[c] = ppCOPY;
  pptbl['$'] = pptbl['\''] = ppCOPY;
  for (int c = 'A'; c <= 'Z'; c++) pptbl[c] = pptbl[c + 32] = ppIDENT;
  pptbl['_'] = ppIDENT;
  pptbl['"'] = ppQUOTE;
  pptbl['#'] = ppDIRECTIVE;
  pptbl['\n'] = ppLF;
  for (int c = 0; c < 256; c++) {
    pp_plain_[c] = (pptbl[c] == ppPUNC && c != '/') || (pptbl[c] == ppCOPY && c != '\'');
    pp_word_[c] = pptbl[c] == ppCOPY || pptbl[c] == ppIDENT;
  }
}

int HCCompiler::zstrcmp(const char* a, const char* b) { return strcmp(a, b) == 0 ? 0 : -1; }

void HCCompiler::stripdefinevalue(std::string& text) {
  size_t a = text.find("//"), b = text.find("/*");
  size_t cut = a < b ? a : b;
  if (cut != std::string::npos) text.resize(cut);
}

// The stream is written straight into `source`, whose bytes grow without being copied.
inline unsigned char* HCCompiler::pp_room(int n) {
  if ((long long)source.length() + n > kMaxSourceBytes)
    raise("%s(%d) : fatal error: the preprocessed source is larger than %d bytes", pp_file_.c_str(),
          pp_line_, kMaxSourceBytes);
  return source.Extend(n);
}

inline void HCCompiler::pp_emit(const void* bytes, int n) {
  memcpy(pp_room(n), bytes, (size_t)n);
}

void HCCompiler::AddDefine(const char* name, const char* value) {
  defines.push_back(new Define(name, value));
  const std::string& n = defines.back()->name;
  define_index_.emplace(n, (int)defines.size() - 1);
  macro_lengths_[(unsigned char)n[0]] |= LengthBit((int)n.size());
}

bool HCCompiler::MacroMayBe(const char* name, int n) const {
  return (macro_lengths_[(unsigned char)name[0]] & LengthBit(n)) != 0;
}

void HCCompiler::pp_filetag(const char* name) {
  unsigned char tag = 1;
  pp_emit(&tag, 1);
  pp_emit(name, (int)strlen(name) + 1);
}

void HCCompiler::pp_linetag(int line) {
  unsigned char* tag = pp_room(5);
  tag[0] = 2;
  for (int i = 0; i < 4; i++) tag[i + 1] = (unsigned char)((uint32_t)line >> (8 * i));
}

bool HCCompiler::PreProcess(const char* name) {
  Init_pptbl();
  total_lines = 0;
  include_stack.clear();
  source.clear();
  preprocessing_ = true;
  try {
    Process(name);
  } catch (...) {
    source.clear();  // a failed compilation leaves no stream behind
    throw;
  }
  preprocessing_ = false;
  source.Fit();
  bind_source();
  return true;
}

bool HCCompiler::Process(const char* name) {
  for (const std::string& s : include_stack)
    if (zstrcmp(s.c_str(), name) == 0) raise("preprocessor step: circular dependencies on %s", name);
  include_stack.push_back(name);
  if (compiling_system) AddSourceFile(name);
  SourceText buf;
  if (!ReadSource(name, buf)) {
    include_stack.pop_back();
    raise("preprocess step: could not open %s", name);
  }

  std::string outer_file = pp_file_;
  int outer_line = pp_line_;
  pp_file_ = name;
  pp_line_ = 1;
  pp_filetag(name);
  pp_linetag(1);

  // Most text comes out as it went in; such a stretch is emitted in one piece when
  // something that changes it comes (run is where the pending stretch starts).
  const char* p = buf.data();
  const char* run = p;
  auto flush = [&](const char* upto) {
    if (upto > run) pp_emit(run, (int)(upto - run));
  };
  for (;;) {
    // Punctuation, digits, single blanks and the names no macro begins like go out as they
    // are: passed over in a tight loop.
    for (;;) {
      unsigned char b = (unsigned char)*p;
      if (pp_plain_[b] || (b == ' ' && pptbl[(unsigned char)p[1]] != ppBLANK)) {
        p++;
      } else if (pptbl[b] == ppIDENT && macro_lengths_[b] == 0) {
        const char* word = p;
        while (pp_word_[(unsigned char)*p]) p++;
        if (p - word > kMaxIdentifier) {
          p = word;  // the identifier case below raises the error
          break;
        }
      } else {
        break;
      }
    }
    unsigned char c = (unsigned char)*p;
    if (c == 0) break;
    switch (pptbl[c]) {
      case ppBLANK: {
        if (c == ' ' && pptbl[(unsigned char)p[1]] != ppBLANK) {
          p++;
          continue;
        }
        flush(p);
        *pp_room(1) = ' ';
        while (pptbl[(unsigned char)*p] == ppBLANK) p++;
        run = p;
        continue;
      }
      case ppLF:
        flush(p);
        pp_line_++;
        pp_linetag(pp_line_);
        total_lines++;
        run = ++p;
        continue;
      case ppDIRECTIVE: {
        flush(p);
        p++;
        while (*p == ' ' || *p == '\t') p++;
        if (!*p) raise("%s(%d) : fatal error: premature end of file", pp_file_.c_str(), pp_line_);
        const char* w = p;
        while (*p && *p != ' ' && *p != '\t' && *p != '\n' && *p != '\r') p++;
        std::string word(w, (size_t)(p - w));
        while (*p == ' ' || *p == '\t') p++;
        if (word == "include") {
          pp_include(p);
        } else if (word == "define") {
          pp_define(p);
        } else {
          if ((int)word.size() > kMaxDirectiveWord) word.resize(kMaxDirectiveWord);
          raise("%s(%d) : fatal error: invalid preprocessor command '%s'", pp_file_.c_str(), pp_line_, word.c_str());
        }
        run = p;
        continue;
      }
      case ppQUOTE: {
        p++;
        while (*p && *p != '\n' && *p != '"') p++;
        if (*p == '"') {
          p++;
          continue;
        }
        // A literal not closed on its line is closed here, and its LF is stepped over
        // without a line tag.
        flush(p);
        pp_emit("\"", 1);
        run = ++p;
        continue;
      }
      case ppIDENT: {
        const char* start = p;
        while (pp_word_[(unsigned char)*p]) p++;
        int n = (int)(p - start);
        if (n > kMaxIdentifier)
          raise("%s(%d) : error: identifier is longer than %d characters", pp_file_.c_str(), pp_line_, kMaxIdentifier);
        auto it = MacroMayBe(start, n) ? define_index_.find(std::string_view(start, (size_t)n)) : define_index_.end();
        if (it != define_index_.end()) {
          flush(start);
          const std::string& v = defines[it->second]->value;
          pp_emit(v.data(), (int)v.size());
          run = p;
        }
        continue;
      }
      default:
        break;
    }
    if (c == '/' && p[1] == '/') {
      flush(p);
      while (*p && *p != '\n') p++;
      run = p;
    } else if (c == '/' && p[1] == '*') {
      flush(p);
      p += 2;
      while (*p && !(p[0] == '*' && p[1] == '/')) {
        if (*p == '\n') {
          pp_line_++;
          total_lines++;
        }
        p++;
      }
      pp_linetag(pp_line_);
      if (*p) p += 2;
      run = p;
    } else if (c == '\'') {
      p++;
      while (*p && *p != '\n' && *p != '\r' && *p != '\'') p += IsEscapePair(p) ? 2 : 1;
      if (*p == '\'') p++;
    } else if (pptbl[c] == ppPUNC || pptbl[c] == ppCOPY) {
      p++;
    } else {
      raise("%s(%d) : error: illegal character '0x%x' (%c)", pp_file_.c_str(), pp_line_, c, c);
    }
  }
  flush(p);
  include_stack.pop_back();
  pp_file_ = outer_file;
  pp_line_ = outer_line;
  return true;
}

void HCCompiler::pp_include(const char*& p) {
  if (!*p) raise("%s(%d) : error: '#include' : expecting a quoted filename, found end of file", pp_file_.c_str(), pp_line_);
  if (*p == '\n' || *p == '\r')
    raise("%s(%d) : error: '#include' : expecting a quoted filename, found newline", pp_file_.c_str(), pp_line_);
  if (*p != '"') raise("%s(%d) : error: '#include' : missing opening quote", pp_file_.c_str(), pp_line_);
  const char* start = ++p;
  while (*p && *p != '\n' && *p != '\r' && *p != '"') p++;
  if (*p != '"') raise("%s(%d) : error: '#include' : missing closing quote", pp_file_.c_str(), pp_line_);
  if (p - start > kMaxIncludeName)
    raise("%s(%d) : error: '#include' : file name is longer than %d characters", pp_file_.c_str(), pp_line_,
          kMaxIncludeName);
  if ((int)include_stack.size() >= kMaxIncludeDepth)
    raise("%s(%d) : fatal error: '#include' : files nested more than %d deep", pp_file_.c_str(), pp_line_,
          kMaxIncludeDepth);
  std::string name(start, (size_t)(p - start));
  std::string includer = pp_file_;
  Process(name.c_str());
  while (*p && *p != '\n') p++;
  if (*p) p++;
  pp_filetag(includer.c_str());
  pp_line_++;
  pp_linetag(pp_line_);
  total_lines++;
}

void HCCompiler::pp_define(const char*& p) {
  if (!*p) raise("%s(%d) : error: '#define' : expected an identifier, found end of file", pp_file_.c_str(), pp_line_);
  if (*p == '\n' || *p == '\r')
    raise("%s(%d) : error: '#define' : expected an identifier, found newline", pp_file_.c_str(), pp_line_);
  if (pptbl[(unsigned char)*p] != ppIDENT)
    raise("%s(%d): error : '#define' : macro name must be a valid identifier", pp_file_.c_str(), pp_line_);
  const char* start = p;
  while (pptbl[(unsigned char)*p] == ppIDENT || (*p >= '0' && *p <= '9')) p++;
  if (!*p) raise("%s(%d): error: '#define' : unexpected end of file", pp_file_.c_str(), pp_line_);
  if (*p != ' ' && *p != '\t' && *p != '\n' && *p != '\r')
    raise("%s(%d): error: '#define' : invalid macro name", pp_file_.c_str(), pp_line_);
  int n = (int)(p - start);
  if (n > kMaxMacroName)
    raise("%s(%d) : error: '#define' : macro names must be 256 characters or less (found %d characters)",
          pp_file_.c_str(), pp_line_, n);
  std::string name(start, (size_t)n);
  while (*p == ' ' || *p == '\t') p++;
  const char* v = p;
  while (*p && *p != '\n') p++;
  int vn = (int)(p - v);
  if (vn > kMaxMacroValue)
    raise("%s(%d) : error: '#define' : macro values must be 2048 characters or less (found %d characters)",
          pp_file_.c_str(), pp_line_, vn);
  std::string value(v, (size_t)vn);
  stripdefinevalue(value);
  pp_line_++;
  pp_linetag(pp_line_);
  total_lines++;
  auto it = define_index_.find(name);
  if (it != define_index_.end()) {
    warnings.push_back(va("%s(%d) : warning: '%s' : macro redefinition", pp_file_.c_str(), pp_line_, name.c_str()));
    if (!quiet_) log("%s", warnings.back().c_str());
    defines[it->second]->value = value;
  } else {
    if ((int)defines.size() >= kMaxMacros)
      raise("%s(%d) : fatal error: too many macros. only 2048 macros are allowed.", pp_file_.c_str(), pp_line_);
    AddDefine(name.c_str(), value.c_str());
  }
  if (*p) p++;
}

}  // namespace h3
