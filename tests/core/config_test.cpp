// Reading halda.cfg: key and first word per line, comments, limits, lookups, write-back.
#include <gtest/gtest.h>

#include <string>

#include "core/config.h"
#include "core/log.h"
#include "support/fixtures.h"

using h3test::ReadFile;
using h3test::ScratchDir;
using h3test::WriteFile;

namespace {

// Writes a config text to the scratch directory, has it read, and checks what the lookup, change
// and write functions then give. These functions take no object and work on one shared table, so
// each test loads its own content before asking. The ScratchDir must exist before Load, as the
// file is written by its bare name.
void Load(const std::string& text) {
  WriteFile("halda.cfg", text);
  h3::cfg_Init("halda.cfg");
}

}  // namespace

// Keys ignore case and end at a blank, so "xres=640" is a key of its own with an empty value. Two
// slashes start a comment, one does not.
TEST(Config, LinesGiveKeyAndFirstWord) {
  ScratchDir dir;
  Load("XRES 640\nxres=640\nappname My Game\n# yres 1\n//yres 2\n/slash 3\n  \t indented   7  \nalone\n");
  struct Case {
    const char* key;
    const char* value;  // null: absent
    int as_int;
  } cases[] = {
      {"xres", "640", 640},      {"xres=640", "", 0}, {"appname", "My", 0}, {"yres", nullptr, -1},
      {"//yres", nullptr, -1},   {"/slash", "3", 3},  {"indented", "7", 7}, {"alone", "", 0},
      {"#", nullptr, -1},
  };
  for (const Case& c : cases) {
    const char* v = h3::cfg_GetKeyValue(c.key);
    if (c.value) {
      ASSERT_NE(v, nullptr) << c.key;
      EXPECT_STREQ(v, c.value) << c.key;
      EXPECT_TRUE(h3::cfg_KeyPresent(c.key)) << c.key;
    } else {
      EXPECT_EQ(v, nullptr) << c.key;
      EXPECT_FALSE(h3::cfg_KeyPresent(c.key)) << c.key;
    }
    // An absent key gives -1, while a present one without a number, such as appname, gives 0.
    EXPECT_EQ(h3::cfg_GetIntKeyValue(c.key), c.as_int) << c.key;
  }
}

TEST(Config, FirstOfRepeatedKeysWinsAndFinalNewlineIsOptional) {
  ScratchDir dir;
  Load("gamerate 60\ngamerate 30");
  EXPECT_EQ(h3::cfg_GetIntKeyValue("GameRate"), 60);
  h3::cfg_WriteConfig();
  // Writing back keeps the repeated line and adds no final newline.
  EXPECT_EQ(ReadFile("halda.cfg"), "gamerate 60\ngamerate 30");
}

TEST(Config, KeyAndValueLimits) {
  ScratchDir dir;
  std::string key24(24, 'k'), value81(81, 'v');
  Load(key24 + " " + value81 + "\n");
  // A key may have 24 characters and a longer one is an error, but a value is just cut to 80.
  EXPECT_EQ(std::string(h3::cfg_GetKeyValue(key24.c_str())), std::string(80, 'v'));
  EXPECT_THROW(Load(std::string(25, 'k') + " 1\n"), h3::FatalError);
  try {
    Load(std::string(25, 'k') + "\n");
  } catch (const h3::FatalError& e) {
    EXPECT_STREQ(e.what(), "cfg_Init(), key too big");
  }
}

TEST(Config, SurvivesAnyBytes) {
  ScratchDir dir;
  // The length 6 keeps the zero byte in the string; the line ends there for the reader, so its key
  // is a.
  std::string weird = std::string("a\0b 1\n", 6) + "\r\nkey\tval\r\n";
  // A long line is read in pieces of 1023 characters, each a line of its own.
  weird += std::string(3000, ' ') + "far 9\n";
  // 1020 blanks and abc fill one piece of 1023, so def 1 becomes the next line and abc has no
  // value.
  weird += std::string(1020, ' ') + "abcdef 1";  // no final newline
  Load(weird);
  EXPECT_STREQ(h3::cfg_GetKeyValue("key"), "val");
  EXPECT_TRUE(h3::cfg_KeyPresent("a"));
  EXPECT_STREQ(h3::cfg_GetKeyValue("far"), "9");
  EXPECT_STREQ(h3::cfg_GetKeyValue("abc"), "");
  EXPECT_STREQ(h3::cfg_GetKeyValue("def"), "1");
}

TEST(Config, MissingFileIsEmpty) {
  ScratchDir dir;
  h3::cfg_Init("halda.cfg");
  EXPECT_FALSE(h3::cfg_KeyPresent("xres"));
  EXPECT_EQ(h3::cfg_GetIntKeyValue("xres"), -1);
}

TEST(Config, SetDeleteWriteAndTokenize) {
  ScratchDir dir;
  Load("a 1\n");
  // A default only fills a gap: a keeps 1, and b is added.
  h3::cfg_SetDefaultKeyValue("a", "9");
  h3::cfg_SetDefaultKeyValue("b", "2");
  h3::cfg_SetKeyValue("c", "x");
  h3::cfg_DeleteKey("c");
  h3::cfg_SetKeyValue("list", "a,,b,");
  auto parts = h3::cfg_Tokenize("list", ',');
  // Empty parts count, also after the last comma, and an empty value still gives one part. The
  // assert guards the indexing below.
  ASSERT_EQ(parts.size(), 4u);
  EXPECT_STREQ(parts[0].c_str(), "a");
  EXPECT_STREQ(parts[1].c_str(), "");
  EXPECT_STREQ(parts[2].c_str(), "b");
  EXPECT_STREQ(parts[3].c_str(), "");
  h3::cfg_SetKeyValue("e", "");
  EXPECT_EQ(h3::cfg_Tokenize("e", ',').size(), 1u);
  h3::cfg_DeleteKey("list");
  h3::cfg_DeleteKey("e");
  h3::cfg_WriteConfig();
  // Deleted keys are not written, and the added b gets a line of its own.
  EXPECT_EQ(ReadFile("halda.cfg"), "a 1\nb 2");
}
