// Packfiles and virtual files: member lookup, shared read positions, the read family,
// and packfiles that are not what they claim to be.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>

#include "files/packwriter.h"
#include "files/vfile.h"
#include "support/fixtures.h"
#include "tests/files/files_support.h"

using namespace h3;
using h3test::FatalMessage;
using h3test::ReadAll;
using h3test::WriteFile;

namespace {

// Each test works in its own scratch directory. The helper gives "(null)" for a path that does not
// open, which keeps a missing file apart from an empty one.
struct VFile : h3test::PackTest {
  h3test::ScratchDir dir;
  std::string opened(const char* path) {
    VFILE* f = vopen(path);
    if (!f) return "(null)";
    std::string s = ReadAll(f);
    vclose(f);
    return s;
  }
};

// The digit at position p is p % 10, so a byte read tells where it was read from: position 96
// holds '6'.
std::string Digits(int n) {
  std::string s;
  for (int i = 0; i < n; i++) s += (char)('0' + i % 10);
  return s;
}

TEST_F(VFile, MembersAreFoundIgnoringCaseAndSlashKind) {
  pack_Write("a.pak", {{"maps/town.map", "TOWN"}, {"Data\\Intro.TXT", "intro"}});
  MountVFile("a.pak");
  // Backslashes are turned into slashes in the stored name, but its case is kept; case is ignored
  // only when a path is compared.
  EXPECT_EQ(pack[0].entries[1].name, "Data/Intro.TXT");
  struct {
    const char* path;
    const char* content;
  } cases[] = {{"maps/town.map", "TOWN"},   {"MAPS\\TOWN.MAP", "TOWN"}, {"data/intro.txt", "intro"},
               {"maps/town.ma", "(null)"}, {"maps/town.map2", "(null)"}, {"town.map", "(null)"}};
  for (auto& c : cases) EXPECT_EQ(opened(c.path), c.content) << c.path;
}

TEST_F(VFile, StoredBackslashesReadAsSlashes) {
  std::string bytes = pack_Build({{"maps/town.map", "x"}});
  // Entry 0 starts right after the header with its name, and character 4 of maps/town.map is the
  // slash. The directory is stored XORed with a key, so the new character has to be XORed too.
  bytes[kPackHeaderSize + 4] = (char)('\\' ^ kPackDirectoryKey);  // as a writer that kept '\'
  WriteFile("a.pak", bytes);
  MountVFile("a.pak");
  EXPECT_EQ(pack[0].entries[0].name, "maps/town.map");
}

TEST_F(VFile, LaterPackWinsAndPlainFilesFillTheGaps) {
  pack_Write("one.pak", {{"same.txt", "from one"}, {"only1.txt", "only one"}});
  // The same name in another case still hides the member of the pack mounted earlier, while
  // only1.txt remains reachable there.
  pack_Write("two.pak", {{"SAME.TXT", "from two"}});
  WriteFile("disk.txt", "from disk");
  MountVFile("one.pak");
  MountVFile("two.pak");
  EXPECT_EQ(opened("same.txt"), "from two");
  EXPECT_EQ(opened("only1.txt"), "only one");
  EXPECT_EQ(opened("disk.txt"), "from disk");
  EXPECT_EQ(opened("nowhere.txt"), "(null)");
  EXPECT_TRUE(VExist("only1.txt"));
  EXPECT_FALSE(Exist("only1.txt"));  // Exist looks at the disk only
}

// The disk file wins only when the flag is set and the file exists; in the other three
// combinations the member is read.
TEST_F(VFile, OverrideFlagLetsAPlainFileWin) {
  struct {
    bool override_flag, on_disk;
    const char* content;
  } cases[] = {{true, true, "disk"}, {false, true, "member"}, {true, false, "member"}, {false, false, "member"}};
  for (auto& c : cases) {
    PackMember m{"f.txt", "member"};
    m.override_flag = c.override_flag;
    pack_Write("o.pak", {m});
    // Clears the file left by the case before, since the third case needs the disk to be empty.
    remove("f.txt");
    if (c.on_disk) WriteFile("f.txt", "disk");
    MountVFile("o.pak");
    EXPECT_EQ(opened("f.txt"), c.content) << c.override_flag << c.on_disk;
    // Without this the packs would pile up from case to case, and one left mounted could answer
    // for the next.
    vfile_UnmountAll();
  }
}

TEST_F(VFile, InterleavedReadsOfTwoMembersKeepTheirOwnPositions) {
  pack_Write("a.pak", {{"a", "abcdefgh"}, {"b", "12345678"}});
  MountVFile("a.pak");
  VFILE* a = vopen("a");
  VFILE* b = vopen("b");
  std::string got;
  // Two bytes are read at a time and the third stays zero, so the buffer can be appended as a
  // string.
  char c[3] = {};
  for (int i = 0; i < 4; i++) {
    vread(c, 2, a);
    got += c;
    vread(c, 2, b);
    got += c;
  }
  EXPECT_EQ(got, "ab12cd34ef56gh78");
  vclose(a);
  vclose(b);
}

TEST_F(VFile, HandlesOnOneMemberShareItsPositionAndReopeningRewinds) {
  pack_Write("a.pak", {{"m", "abcdef"}});
  MountVFile("a.pak");
  // The position belongs to the member and not to the handle. The first read moves it to 1, the
  // second vopen sets it back to 0, and then one reads 'a' and two reads 'b', which leaves it at 2
  // for both.
  VFILE* one = vopen("m");
  EXPECT_EQ(vgetc(one), 'a');
  VFILE* two = vopen("m");  // rewinds the member for both handles
  EXPECT_EQ(vgetc(one), 'a');
  EXPECT_EQ(vgetc(two), 'b');
  EXPECT_EQ(vtell(one), 2);
  vclose(one);
  vclose(two);
}

TEST_F(VFile, ReadsStopAtTheMembersEnd) {
  pack_Write("a.pak", {{"first", Digits(100)}, {"second", "XYZW"}});
  MountVFile("a.pak");
  VFILE* f = vopen("first");
  char buf[16];
  vseek(f, 96, 0);
  // Only positions 96 to 99 are left, so 10 requested bytes yield 4. The second member is there to
  // show up in the result if a read ran on past the end.
  EXPECT_EQ(vread(buf, 10, f), 4);
  EXPECT_EQ(std::string(buf, 4), "6789");
  EXPECT_EQ(vread(buf, 10, f), 0);
  EXPECT_TRUE(veof(f));
  EXPECT_EQ(vgetc(f), -1);
  // At the end vgetw gives 0, the same as a stored zero word, while vgetc gives -1, which no byte
  // can equal.
  EXPECT_EQ(vgetw(f), 0);
  EXPECT_EQ(vread(buf, 0, f), 0);
  vclose(f);
}

TEST_F(VFile, SeekOriginsOnAMember) {
  pack_Write("a.pak", {{"m", Digits(100)}});
  MountVFile("a.pak");
  VFILE* f = vopen("m");
  struct {
    int offset, origin, tell;
  } steps[] = {{5, 0, 5}, {3, 1, 8}, {-2, 1, 6}, {10, 2, 90}, {-10, 2, 90}, {0, 2, 100}, {40, 7, 100}, {0, 0, 0}};
  // The steps build on each other: 5, then +3 gives 8, then -2 gives 6. From the end the sign of
  // the offset is ignored, so 10 and -10 both give 90. The unknown origin 7 leaves the position at
  // 100.
  for (auto& s : steps) {
    vseek(f, s.offset, s.origin);
    EXPECT_EQ(vtell(f), s.tell) << s.offset << "," << s.origin;
  }
  vseek(f, 90, 0);
  EXPECT_EQ(vgetc(f), '0');
  // Positions are not bounded; outside the member nothing is read.
  vseek(f, -5, 0);
  EXPECT_EQ(vtell(f), -5);
  EXPECT_EQ(vgetc(f), -1);
  EXPECT_TRUE(veof(f)) << "a read-until-end loop must finish before the member too";
  vseek(f, 150, 0);
  EXPECT_EQ(vgetc(f), -1);
  // Any int a script passes is well-defined: positions wrap as 32-bit ints.
  vseek(f, INT_MAX, 0);
  // INT_MAX twice is 4294967294, which is -2 as a 32-bit int.
  vseek(f, INT_MAX, 1);
  EXPECT_EQ(vtell(f), -2);
  // Counted back from the end, 100 - 2147483648 = -2147483548. INT_MIN has no positive counterpart
  // in an int, so dropping its sign has to cope with this value as well.
  vseek(f, INT_MIN, 2);
  EXPECT_EQ(vtell(f), 100 + INT_MIN);
  EXPECT_EQ(vgetc(f), -1);
  // A position far outside does no lasting harm: after a seek back into the member, reading works
  // again.
  vseek(f, 99, 0);
  EXPECT_EQ(vgetc(f), '9');
  vclose(f);
}

TEST_F(VFile, ShortReadsIntoWideValuesLeaveTheRestZero) {
  const std::string bytes = "\x01\x02\x03\x04\x05\x06\x07\x08";
  pack_Write("a.pak", {{"m", bytes}});
  WriteFile("plain.bin", bytes);
  MountVFile("a.pak");
  for (const char* path : {"m", "plain.bin"}) {
    VFILE* f = vopen(path);
    // Starts with all bits set, so upper bytes that the two-byte read failed to clear would show
    // as 0xFFFF0201 instead of 0x0201.
    int32_t v = -1;
    EXPECT_EQ(vread(&v, 2, f), 2);
    EXPECT_EQ(v, 0x0201) << path;
    uint16_t w = 0;
    EXPECT_EQ(vread(&w, 2, f), 2);
    EXPECT_EQ(w, 0x0403);
    EXPECT_EQ(vgetw(f), 0x0605);
    double d = 1.5;
    // The seventh byte alone goes into an eight-byte double. The rest of 1.5 must be cleared,
    // which the raw bits show as exactly 7.
    EXPECT_EQ(vread(&d, 1, f), 1);
    uint64_t raw;
    memcpy(&raw, &d, 8);
    EXPECT_EQ(raw, 7u);
    // Seven bytes have been read by now, yet filesize reports the whole length and not what is
    // left.
    EXPECT_EQ(filesize(f), 8);
    vclose(f);
  }
}

TEST_F(VFile, LineReadsKeepTheNewlineAndStopAtTheMember) {
  pack_Write("a.pak", {{"m", "one\r\ntwo\nlast"}, {"n", "NEXT\n"}});
  MountVFile("a.pak");
  VFILE* f = vopen("m");
  char buf[8];
  const char* expected[] = {"one\r\n", "two\n", "last", ""};
  for (const char* e : expected) {
    // The filler makes a missing terminator visible, above all in the fourth read, which starts at
    // the end and must leave an empty string.
    memset(buf, 'x', sizeof buf);
    vgets(buf, sizeof buf, f);
    EXPECT_STREQ(buf, e);
  }
  vseek(f, 0, 0);
  // A size of 3 leaves room for two characters and the terminator; the rest of the line stays
  // unread, so the position is 2.
  vgets(buf, 3, f);  // at most size - 1 characters
  EXPECT_STREQ(buf, "on");
  EXPECT_EQ(vtell(f), 2);
  vclose(f);
}

TEST_F(VFile, FormattedReadsOnMembersAndPlainFiles) {
  const std::string text = "  word 42\n-7 tail";
  pack_Write("a.pak", {{"m", text}, {"n", "GLUED 9"}});
  WriteFile("plain.txt", text);
  MountVFile("a.pak");
  for (const char* path : {"m", "plain.txt"}) {
    VFILE* f = vopen(path);
    char word[32];
    // Positions in the text: two blanks and "word" end at 6, " 42" at 9, and the newline with "-7"
    // at 12. The failed number scan then takes one blank and stops at 13, where "tail" begins.
    int a = 0, b = 0;
    EXPECT_EQ(_vscanf(f, "%s", word), 1);
    EXPECT_STREQ(word, "word");
    EXPECT_EQ(vtell(f), 6) << path;
    EXPECT_EQ(_vscanf(f, "%d", &a), 1);
    EXPECT_EQ(_vscanf(f, "%d", &b), 1);
    EXPECT_EQ(a, 42);
    EXPECT_EQ(b, -7);
    EXPECT_EQ(_vscanf(f, "%d", &a), 0);  // "tail" is no number: only the blank is consumed
    EXPECT_EQ(vtell(f), 13) << path;
    EXPECT_EQ(_vscanf(f, "%s", word), 1);
    EXPECT_STREQ(word, "tail");  // not "tailGLUED": the member ends here
    // With no input left the result is EOF, whereas the failed match above gave 0; a caller can
    // tell the end from a word that is no number.
    EXPECT_EQ(_vscanf(f, "%s", word), EOF);
    vclose(f);
  }
}

// Every step of a scan must consume in a member what it consumes in a plain file: a NUL
// byte that made a member's scan stand still would make a script's token loop hang.
TEST_F(VFile, FormattedReadsConsumeInAMemberWhatTheyConsumeInAPlainFile) {
  // Texts with NUL bytes carry their length, because a string built from the bare literal would
  // stop at the first NUL.
  const std::string texts[] = {
      std::string("ab\0cd ef", 8),                   // NUL inside a word
      std::string("\0\0 x", 4),                     // a word of NULs only
      "-x 5",                                         // a sign that no digit follows
      "12abc 7",                                      // a number glued to a word
      "   ",                                          // nothing but blanks
      std::string(300, ' ') + "4711" + std::string(300, '9'),  // past the first copy
  };
  int t = 0;
  for (const std::string& text : texts) {
    // Both names get the same number: t is raised only after the second use, which is why the
    // message below prints t - 1.
    std::string member = "m" + std::to_string(t), plain = "plain" + std::to_string(t++) + ".txt";
    pack_Write((member + ".pak").c_str(), {{member, text}, {"next", "GLUED"}});
    MountVFile((member + ".pak").c_str());
    WriteFile(plain, text);
    std::vector<std::string> seen[2];
    for (int k = 0; k < 2; k++) {
      VFILE* f = vopen(k == 0 ? member.c_str() : plain.c_str());
      for (int step = 0; step < 6; step++) {
        char word[16] = "-";
        // Even steps read a word and odd steps a number. The limit of 15 leaves space for the
        // terminator in word, and the starting values "-" and -1 stay in the record when a scan
        // stores nothing.
        int n = -1, r = step % 2 ? _vscanf(f, "%d", &n) : _vscanf(f, "%15s", word);
        // Each step is recorded as result, word, number and position. For "-x 5" the first entry
        // is "1 -x -1 @2". Comparing whole lists also catches a scan that returns the right value
        // but consumes a different amount.
        seen[k].push_back(std::to_string(r) + " " + word + " " + std::to_string(n) + " @" + std::to_string(vtell(f)));
      }
      vclose(f);
    }
    EXPECT_EQ(seen[0], seen[1]) << "text " << t - 1;
  }
}

TEST_F(VFile, FormattedReadOfALongWordInAMember) {
  std::string word(1000, 'w');
  pack_Write("a.pak", {{"m", " " + word + " end"}});
  MountVFile("a.pak");
  VFILE* f = vopen("m");
  // Room for 1000 characters and the terminator, since a plain %s has no limit. The leading blank
  // is consumed too, so the position ends at 1001.
  std::vector<char> buf(1100);
  EXPECT_EQ(_vscanf(f, "%s", buf.data()), 1);
  EXPECT_EQ(std::string(buf.data()), word);
  EXPECT_EQ(vtell(f), 1001);
  vclose(f);
}

TEST_F(VFile, MountingALongPathKeepsItWhole) {
  // A path of 124 characters, to show that the stored pack name is not cut.
  std::string name = std::string(120, 'p') + ".pak";
  pack_Write(name.c_str(), {{"m", "x"}});
  MountVFile(name.c_str());
  EXPECT_EQ(pack[0].name, name);
  EXPECT_EQ(opened("m"), "x");
}

TEST_F(VFile, BadPackfilesAreFatalAndNameTheFile) {
  std::string good = pack_Build({{"a", "hello"}, {"b", "world"}});
  // Overwrites bytes at an offset and keeps the length the same, so each case damages one field of
  // an otherwise valid pack.
  auto patched = [&](size_t at, std::string bytes) {
    std::string s = good;
    s.replace(at, bytes.size(), bytes);
    return s;
  };
  // Directory fields must be XORed as in a real pack, or they would decode to other values. The
  // header fields are stored plainly and are patched without it.
  auto scrambled = [](std::string s) {
    for (char& c : s) c = (char)(c ^ kPackDirectoryKey);
    return s;
  };
  // Within an entry the name takes 256 bytes, the size follows at 256 and the start at 260. The
  // version is at offset 6 of the header and the four-byte count at 7, low byte first.
  const size_t e1 = kPackHeaderSize + kPackEntrySize;  // the second directory entry
  // Some values sit right at a limit: a size of 6 for the five bytes of "world" is one too many.
  // The huge count is 0x40000000, and multiplied by an entry of at least 264 bytes it no longer
  // fits in 32 bits, so the directory check must not wrap round to a small number.
  struct {
    const char* what;
    std::string bytes;
    const char* message;
  } cases[] = {
      {"empty", "", "*error* x.pak is not a valid packfile. \n"},
      {"magic", patched(0, "H3PAC"), "*error* x.pak is not a valid packfile. \n"},
      {"version", patched(6, "\x02"), "*error* x.pak is an incompatible packfile version. (ver reported: 2) \n"},
      {"no count", good.substr(0, 9), "*error* x.pak is a damaged packfile; its header is cut short. \n"},
      {"short directory", good.substr(0, kPackHeaderSize + kPackEntrySize + 10),
       "*error* x.pak is a damaged packfile; its directory of 2 entries runs past the end of the file. \n"},
      {"negative count", patched(7, "\xff\xff\xff\xff"),
       "*error* x.pak is a damaged packfile; its directory of -1 entries runs past the end of the file. \n"},
      {"huge count", patched(7, std::string("\x00\x00\x00\x40", 4)),
       "*error* x.pak is a damaged packfile; its directory of 1073741824 entries runs past the end of the file. \n"},
      {"unterminated name", patched(e1, scrambled(std::string(256, 'n'))),
       "*error* x.pak is a damaged packfile; the name of entry 1 has no terminator. \n"},
      {"member past the end", patched(e1 + 256, scrambled(std::string("\x06\x00\x00\x00", 4))),
       "*error* x.pak is a damaged packfile; member b lies outside the file. \n"},
      {"negative start", patched(e1 + 260, scrambled("\xff\xff\xff\xff")),
       "*error* x.pak is a damaged packfile; member b lies outside the file. \n"},
      {"negative size", patched(e1 + 256, scrambled("\xfe\xff\xff\xff")),
       "*error* x.pak is a damaged packfile; member b lies outside the file. \n"},
  };
  for (auto& c : cases) {
    WriteFile("x.pak", c.bytes);
    EXPECT_EQ(FatalMessage([] { MountVFile("x.pak"); }), c.message) << c.what;
    // A refused pack must not count as mounted, otherwise its slot would stay taken and later
    // look-ups would search it.
    EXPECT_EQ(filesmounted, 0) << c.what;
  }
  EXPECT_EQ(FatalMessage([] { MountVFile("missing.pak"); }),
            "*error* Unable to mount missing.pak; file not found. \n");
}

TEST_F(VFile, AnEleventhPackIsFatal) {
  pack_Write("a.pak", {{"m", "x"}});
  // The same file may be mounted repeatedly and takes a new slot each time, so one small pack is
  // enough to fill them all.
  for (int i = 0; i < kMaxPacks; i++) MountVFile("a.pak");
  EXPECT_EQ(FatalMessage([] { MountVFile("a.pak"); }),
            "Too many packfiles mounted! You know, there's no limit to the number of files you can stick in one...");
}

}  // namespace

namespace {

TEST(VFileStartup, TheConfigurationMountsPacksBeforeAnythingElse) {
  h3test::ScratchDir dir;
  WriteFile("halda.cfg", "mount1 missing.pak\n");
  // Runs the whole program in the scratch directory, where it finds halda.cfg. The failed mount
  // ends it with status 1, and the error output carries one newline more than the message itself.
  h3test::RunResult r = h3test::RunGame(dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.error, "*error* Unable to mount missing.pak; file not found. \n\n");
}

}  // namespace
