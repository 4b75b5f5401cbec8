// The preprocessed stream byte for byte, and the tokens the lexer reads from it.
#include <gtest/gtest.h>

#include "compile_support.h"

using namespace h3;
using namespace h3test;

namespace {

// The stream as readable text: file tags as <name>, line tags as @n.
std::string Stream(const Chunk& c) {
  std::string s;
  // The loop has no step of its own, as a file tag, a line tag and a plain byte each take a
  // different length.
  for (int i = 0; i < c.length();) {
    unsigned char b = c[i];
    if (b == 1) {
      s += "<";
      // The name runs up to a zero byte; the i++ after the loop steps over that zero.
      for (i++; c[i]; i++) s += (char)c[i];
      s += ">";
      i++;
    } else if (b == 2) {
      // The line is four bytes, lowest first, after the tag byte: 2, 3, 0, 0, 0 becomes @3 and
      // takes five bytes.
      s += "@" + std::to_string(c[i + 1] | c[i + 2] << 8 | c[i + 3] << 16 | c[i + 4] << 24);
      i += 5;
    } else {
      s += (char)b;
      i++;
    }
  }
  return s;
}

// The compiler comes from the caller so that a test can preprocess twice with the same macros; the
// stream itself starts afresh each time.
std::string Preprocess(const std::string& text, HCCompiler& cc) {
  WriteFile("system.hc", text);
  cc.PreProcess("system.hc");
  return Stream(cc.source);
}

TEST(Preprocessor, WritesTheStreamWithFileAndLineTags) {
  ScratchDir dir;
  struct Case {
    // A std::string rather than a char pointer, because one case holds a zero byte, at which the
    // preprocessor stops reading.
    std::string text;
    const char* stream;
  } cases[] = {
      {"a/* x */b", "<system.hc>@1a@1b"},
      {"a /* one\ntwo */ b\nc", "<system.hc>@1a @2 b@3c"},
      {"x // note\ny", "<system.hc>@1x @2y"},
      {"a \t  \r b\r\n", "<system.hc>@1a b @2"},
      {"last line without LF", "<system.hc>@1last line without LF"},
      {std::string("a\0b", 3), "<system.hc>@1a"},
      {"#define X 5 // five\nX+1", "<system.hc>@1@25 +1"},
      {"#define E\nE+1", "<system.hc>@1@2+1"},
      {"#define Max 5\nMax MAX max", "<system.hc>@1@25 MAX max"},
      {"#define A B\n#define B 3\nA B", "<system.hc>@1@2@3B 3"},
      {"#define S \"a//b\"\nS", "<system.hc>@1@2\"a"},
      {"#define X 1\n\"X // /* # X\" 'X' X", "<system.hc>@1@2\"X // /* # X\" 'X' 1"},
      {"x = 'a'; // c\ny = 'a'//c\n", "<system.hc>@1x = 'a'; @2y = 'a'@3"},
      {"s = \"open\nnext", "<system.hc>@1s = \"open\"next"},
      {"  #  define   Y 2\nY", "<system.hc>@1 @22"},
      {"#define Z 7\r\nZ", "<system.hc>@1@27\r"},
      {"12ab $ff 0x10", "<system.hc>@112ab $ff 0x10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A compiler keeps its macros between runs, and several cases define X, so each case gets a
    // new one.
    HCCompiler cc(true);
    EXPECT_EQ(Preprocess(c.text, cc), c.stream);
  }
}

TEST(Preprocessor, IncludedTextCarriesItsOwnTagsAndReturnsToTheNextLine) {
  ScratchDir dir;
  WriteFile("inc.hc", "i\nj");
  HCCompiler cc(true);
  EXPECT_EQ(Preprocess("a\n#include \"inc.hc\" trailing\nb", cc),
            "<system.hc>@1a@2<inc.hc>@1i@2j<system.hc>@3b");
  EXPECT_EQ(cc.total_lines, 3);
}

TEST(Preprocessor, MacrosOutliveTheirCompilation) {
  ScratchDir dir;
  HCCompiler cc(true);
  Preprocess("#define N 1\n#define N 2\n", cc);
  EXPECT_EQ(cc.warnings, std::vector<std::string>{"system.hc(3) : warning: 'N' : macro redefinition"});
  EXPECT_EQ(Preprocess("N", cc), "<system.hc>@12");
  EXPECT_EQ(Preprocess("SCAN_ESC _os", cc), "<system.hc>@101 \"win\"");
}

// The first illegal byte ends the compilation, so only 0xef of the three leading bytes is named.
// The hex form is not padded: byte 1 is 0x1.
TEST(Preprocessor, RejectsIllegalBytes) {
  ScratchDir dir;
  struct Case {
    std::string text;
    const char* error;
  } cases[] = {
      {"\xef\xbb\xbfint x;", "system.hc(1) : error: illegal character '0xef' (\xef)"},
      {"int x;\n\x01", "system.hc(2) : error: illegal character '0x1' (\x01)"},
      {"`", "system.hc(1) : error: illegal character '0x60' (`)"},
  };
  for (const Case& c : cases) {
    Compilation r = CompileSystem(c.text);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error(), c.error);
  }
}

struct Token {
  std::string text;
  int value;
  bool operator==(const Token& o) const { return text == o.text && value == o.value; }
};

// Lets a failed comparison of token lists print as text=value.
std::ostream& operator<<(std::ostream& os, const Token& t) { return os << t.text << "=" << t.value; }

std::vector<Token> Lex(const std::string& text) {
  WriteFile("system.hc", text);
  HCCompiler cc(true);
  cc.PreProcess("system.hc");
  cc.Init_Lexical();
  std::vector<Token> out;
  for (;;) {
    // Blanks and tags are skipped before the end test; otherwise trailing ones would lead to one
    // more GetToken, which at the end reads the last token again.
    cc.ParseWhitespace();
    if (cc.srcofs >= cc.source.length()) return out;
    cc.GetToken();
    out.push_back({cc.token, cc.token_value});
  }
}

// The longest operator wins, so +++ is ++ and +, while == comes out as a single =. Hex digits are
// lowered and fill 32 bits, so $FFFFFFFF is -1, but a decimal too large stays at 2147483647. A
// quoted lone backslash is 92, and with one more quote behind it an escaped quote, 39.
TEST(Lexer, SplitsTokensAndValues) {
  ScratchDir dir;
  struct Case {
    const char* text;
    std::vector<Token> tokens;
  } cases[] = {
      {"a==b", {{"a", 0}, {"=", 0}, {"b", 0}}},
      {"a!=b<=c>>d", {{"a", 0}, {"!=", 0}, {"b", 0}, {"<=", 0}, {"c", 0}, {">>", 0}, {"d", 0}}},
      {"x+++y", {{"x", 0}, {"++", 0}, {"+", 0}, {"y", 0}}},
      {"a&&b||c-=d", {{"a", 0}, {"&&", 0}, {"b", 0}, {"||", 0}, {"c", 0}, {"-=", 0}, {"d", 0}}},
      {"'A' ''' ' '", {{"'A'", 65}, {"'''", 39}, {"' '", 32}}},
      {"'\\n' '\\'' '\\\\' '\\x41' '\\0'", {{"'\\n'", 10}, {"'\\''", 39}, {"'\\\\'", 92}, {"'\\x41'", 65},
                                           {"'\\0'", 0}}},
      {"'\\'", {{"'\\'", 92}}},
      {"$ff $FF $0FF $FFFFFFFF $", {{"$ff", 255}, {"$ff", 255}, {"$0ff", 255}, {"$ffffffff", -1}, {"$", 0}}},
      {"12ab 0x10", {{"12", 12}, {"ab", 0}, {"0", 0}, {"x10", 0}}},
      {"99999999999 2147483647", {{"99999999999", 2147483647}, {"2147483647", 2147483647}}},
      // A backslash outside a literal is skipped and leaves the token as it was.
      {"a \\ b", {{"a", 0}, {"a", 0}, {"b", 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Lex(c.text), c.tokens);
  }
}

TEST(Lexer, PeekingLeavesTheTokenAndPositionAlone) {
  ScratchDir dir;
  WriteFile("system.hc", "x\n42 (");
  HCCompiler cc(true);
  cc.PreProcess("system.hc");
  cc.Init_Lexical();
  cc.GetToken();
  int at = cc.srcofs;
  EXPECT_TRUE(cc.NextIs("42"));
  EXPECT_STREQ(cc.token, "x");
  EXPECT_EQ(cc.token_value, 0);
  EXPECT_EQ(cc.srcofs, at);
  // The line of the peeked token stays, as the peek read its line tag.
  EXPECT_EQ(cc.linenum, 2);
  // Looks two tokens ahead, past 42.
  EXPECT_TRUE(cc.NextIs(2, "("));
  EXPECT_STREQ(cc.token, "x");
  EXPECT_TRUE(cc.TokenIs("X"));
  cc.GetToken(2);
  // At the end the last token is read again while the position moves on.
  int end = cc.srcofs;
  cc.GetToken();
  EXPECT_STREQ(cc.token, "(");
  // The token never turns empty at the end, so a reading loop has to test the position, as Lex
  // does.
  EXPECT_GT(cc.srcofs, end);
}

TEST(Lexer, KnowsItsKeywordsByExactCase) {
  EXPECT_TRUE(HCCompiler::IsKeyword("int"));
  EXPECT_FALSE(HCCompiler::IsKeyword("Int"));
  EXPECT_FALSE(HCCompiler::IsKeyword("return"));
  EXPECT_TRUE(HCCompiler::streq("INT", "int"));
  // A prefix is not a match: streq ignores case but not length.
  EXPECT_FALSE(HCCompiler::streq("in", "int"));
}

}  // namespace
