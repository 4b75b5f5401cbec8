// The scripts' file table: handle allocation, every handle error message, the byte
// layouts written and read, line and token reads, seeking and listing.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

#include "core/log.h"
#include "files/packwriter.h"
#include "files/vfile.h"
#include "runtime/files_table.h"
#include "support/fixtures.h"

using namespace h3;
using h3test::ReadFile;
using h3test::WriteFile;

namespace {

class FileTable : public testing::Test {
 protected:
  // Tests assert exact handle numbers starting from 1, so a slot left open by anything earlier
  // would shift them all. Clearing again in TearDown happens while dir_ still exists, because
  // members are destroyed only after TearDown has run.
  void SetUp() override { ClearFileTable(); }
  void TearDown() override { ClearFileTable(); }

  // Each call rewrites in.bin and takes a further slot, leaving the earlier handle open. Once a
  // test has called this again, it should read only from the newest handle.
  int OpenWith(const std::string& bytes) {
    WriteFile("in.bin", bytes);
    return hcfile_Open("in.bin", FILE_READ);
  }
  std::string Written(const std::function<void(int)>& write) {
    int f = hcfile_Open("out.bin", FILE_WRITE);
    write(f);
    // Closing comes before reading back, so that bytes still held in a write buffer are in the
    // file when it is compared.
    hcfile_Close(f);
    return ReadFile("out.bin");
  }
  // Only FatalError is turned into text; any other exception escapes and fails the test.
  std::string ErrorOf(const std::function<void()>& call) {
    try {
      call();
    } catch (const FatalError& e) {
      return e.what();
    }
    return "(no error)";
  }
  h3test::ScratchDir dir_;
};

}  // namespace

TEST_F(FileTable, HandlesAreTheLowestFreeSlots) {
  WriteFile("a.txt", "x");
  EXPECT_EQ(hcfile_Open("a.txt", FILE_READ), 1);
  // One file can be open many times. These fill all 50 slots, so the next open has none left.
  for (int i = 2; i <= 50; i++) ASSERT_EQ(hcfile_Open("a.txt", FILE_READ), i);
  // rfind with position 0 tests only whether the message starts with this text; what follows it is
  // left open.
  EXPECT_EQ(ErrorOf([] { hcfile_Open("a.txt", FILE_READ); }).rfind("hc_FileOpen() - Out of file handles! \n", 0), 0u);
  // Frees a slot in the middle: the next open must return 7, and may do so in the other mode.
  hcfile_Close(7);
  EXPECT_EQ(hcfile_Open("a.txt", FILE_WRITE), 7);
}

TEST_F(FileTable, FailedOpensReturnZeroAndBadModesFail) {
  EXPECT_EQ(hcfile_Open("missing.txt", FILE_READ), 0);
  EXPECT_EQ(hcfile_Open("no/such/dir/x.txt", FILE_WRITE), 0);
  // a.txt does not exist yet, so these also show that a bad mode is reported ahead of a missing
  // file, which would merely return 0.
  EXPECT_EQ(ErrorOf([] { hcfile_Open("a.txt", 3); }), "hc_FileOpen() - not a valid file mode!");
  EXPECT_EQ(ErrorOf([] { hcfile_Open("a.txt", 0); }), "hc_FileOpen() - not a valid file mode!");
  // the failed opens took no slot
  WriteFile("a.txt", "x");
  EXPECT_EQ(hcfile_Open("a.txt", FILE_READ), 1);
}

TEST_F(FileTable, WriteModeTurnsBackslashesIntoSlashes) {
  // Made beforehand because opening for writing does not create directories, as the failed open in
  // no/such/dir shows.
  system("mkdir -p sub");
  int f = hcfile_Open("sub\\w.txt", FILE_WRITE);
  ASSERT_NE(f, 0);
  hcfile_Write(f, "ok");
  hcfile_Close(f);
  EXPECT_EQ(ReadFile("sub/w.txt"), "ok");
}

TEST_F(FileTable, EveryBuiltinNamesItsHandleFault) {
  WriteFile("r.txt", "data");
  int r = hcfile_Open("r.txt", FILE_READ);    // 1
  int w = hcfile_Open("w.txt", FILE_WRITE);   // 2
  ASSERT_EQ(r, 1);
  ASSERT_EQ(w, 2);
  // Within the range of 50 slots but not open, since r and w took 1 and 2.
  const int closed = 3;
  // The modes a builtin accepts, used below to pick a handle of the opposite mode.
  enum Kind { kReads, kWrites, kBoth };
  struct Case {
    const char* name;
    Kind kind;
    std::function<void(int)> call;
    // Expected messages for handle 0, a handle outside the table, a closed slot and a handle of
    // the wrong mode. A null zero means that handle 0 is accepted silently; a null wrong means
    // that both modes are allowed.
    const char *zero, *invalid, *not_open, *wrong;
  };
  const char* yo = "Yo, you be writin' to a file that aint open, foo.";
  const char* notopen = "File is not open.";
  const char* invalid = "given file handle is not a valid file handle.";
  const char* closedmsg = "given file handle is not open.";
  const char* shared = "file handle is either invalid or file is not open.";
  const char* readmode = "given file handle is a read-mode file.";
  const char* writemode = "given file handle is a write-mode file.";
  // The rows differ on purpose: some builtins have a message for each fault, while others share
  // one text for handle 0, out of range and not open. Scripts see these words, so each row pins
  // them exactly.
  Case cases[] = {
      {"FileClose", kBoth, [](int h) { hcfile_Close(h); }, nullptr, "uhh, given file handle is not a valid file handle.", closedmsg, nullptr},
      {"FileWrite", kWrites, [](int h) { hcfile_Write(h, "x"); }, yo, invalid, closedmsg, readmode},
      {"FileWriteln", kWrites, [](int h) { hcfile_Writeln(h, "x"); }, yo, invalid, closedmsg, readmode},
      {"FileReadln", kReads, [](int h) { hcfile_Readln(h); }, notopen, invalid, closedmsg, writemode},
      {"FileReadToken", kReads, [](int h) { hcfile_ReadToken(h); }, notopen, invalid, closedmsg, writemode},
      {"FileSeekLine", kReads, [](int h) { hcfile_SeekLine(h, 0); }, notopen, invalid, closedmsg, writemode},
      {"FileEOF", kReads, [](int h) { hcfile_EOF(h); }, notopen, invalid, closedmsg, writemode},
      {"FileSeekPos", kBoth, [](int h) { hcfile_SeekPos(h, 0, 0); }, shared, shared, shared, nullptr},
      {"FileCurrentPos", kBoth, [](int h) { hcfile_CurrentPos(h); }, shared, shared, shared, nullptr},
      {"FileWriteByte", kWrites, [](int h) { hcfile_WriteByte(h, 1); }, shared, shared, shared, readmode},
      {"FileWriteWord", kWrites, [](int h) { hcfile_WriteWord(h, 1); }, shared, shared, shared, readmode},
      {"FileWriteQuad", kWrites, [](int h) { hcfile_WriteQuad(h, 1); }, shared, shared, shared, readmode},
      {"FileWriteString", kWrites, [](int h) { hcfile_WriteString(h, "x"); }, shared, shared, shared, readmode},
      {"FileReadByte", kReads, [](int h) { hcfile_ReadByte(h); }, shared, shared, shared, writemode},
      {"FileReadWord", kReads, [](int h) { hcfile_ReadWord(h); }, shared, shared, shared, writemode},
      {"FileReadQuad", kReads, [](int h) { hcfile_ReadQuad(h); }, shared, shared, shared, writemode},
      {"FileReadString", kReads, [](int h) { hcfile_ReadString(h); }, shared, shared, shared, writemode},
  };
  for (const Case& c : cases) {
    std::string prefix = std::string("hc_") + c.name + "() - ";
    auto call = [&](int h) { return ErrorOf([&] { c.call(h); }); };
    EXPECT_EQ(call(0), c.zero ? prefix + c.zero : "(no error)") << c.name;
    // 51 is the first number past the 50 slots; -1 and 1000 lie further out on either side.
    for (int bad : {51, -1, 1000})
      EXPECT_EQ(call(bad), prefix + c.invalid) << c.name << " " << bad;
    EXPECT_EQ(call(closed), prefix + c.not_open) << c.name;
    // FileClose has no wrong-mode message and is skipped here. That also keeps r and w open for
    // all later rows, which need them.
    if (c.wrong) {
      // A reading builtin is given the write handle and a writing one the read handle.
      EXPECT_EQ(call(c.kind == kReads ? w : r), prefix + c.wrong) << c.name;
    }
  }
}

TEST_F(FileTable, WritesUseTheByteLayoutOfTheFiles) {
  // Numbers are cut to their width: 256 + 65 leaves byte 65, 'A', and 65536 + 258 leaves 258,
  // stored low byte first as 02 01. Strings carry a two-byte length and no terminator, so an empty
  // one is just two zeros. Expected bytes containing a zero need an explicit length, and "\x00" is
  // kept apart from "abc" because a hex escape would otherwise swallow the letters.
  struct Case {
    const char* what;
    std::function<void(int)> write;
    std::string bytes;
  } cases[] = {
      {"writeln", [](int f) { hcfile_Writeln(f, "ab"); }, "ab\r\n"},
      {"write", [](int f) { hcfile_Write(f, "ab"); hcfile_Write(f, ""); }, "ab"},
      {"byte", [](int f) { hcfile_WriteByte(f, 256 + 65); hcfile_WriteByte(f, -1); }, "A\xff"},
      {"word", [](int f) { hcfile_WriteWord(f, 65536 + 258); }, std::string("\x02\x01", 2)},
      {"quad", [](int f) { hcfile_WriteQuad(f, -2); }, "\xfe\xff\xff\xff"},
      {"string", [](int f) { hcfile_WriteString(f, "abc"); }, std::string("\x03\x00" "abc", 5)},
      {"empty string", [](int f) { hcfile_WriteString(f, ""); }, std::string("\0\0", 2)},
  };
  for (const Case& c : cases) EXPECT_EQ(Written(c.write), c.bytes) << c.what;
}

TEST_F(FileTable, NumbersAndStringsReadBack) {
  // The 12 bytes are a string of 2 + 3, a quad of 4, a word of 2 and a single byte, read back in
  // that order below. The quad comes back signed as -2, while the byte 0x80 comes back as 128.
  int f = OpenWith(std::string("\x03\x00" "abc" "\xfe\xff\xff\xff" "\x02\x01" "\x80", 12));
  EXPECT_EQ(hcfile_ReadString(f).std(), "abc");
  EXPECT_EQ(hcfile_ReadQuad(f), -2);
  EXPECT_EQ(hcfile_ReadWord(f), 258);
  EXPECT_EQ(hcfile_ReadByte(f), 128);
  // The end is reported as soon as the last byte has been taken, without a failed read first.
  EXPECT_EQ(hcfile_EOF(f), 1);
  // at the end every number reads as 0
  EXPECT_EQ(hcfile_ReadByte(f), 0);
  EXPECT_EQ(hcfile_ReadWord(f), 0);
  EXPECT_EQ(hcfile_ReadQuad(f), 0);
  EXPECT_EQ(hcfile_ReadString(f).std(), "");
}

TEST_F(FileTable, ShortReadsKeepOnlyTheBytesThatWereThere) {
  int f = OpenWith("\x05\x06\x07");
  // The missing fourth byte counts as 0 in the highest place, so 05 06 07 gives 0x00070605.
  EXPECT_EQ(hcfile_ReadQuad(f), 0x070605);
  f = OpenWith("\x09");
  EXPECT_EQ(hcfile_ReadWord(f), 9);
  // a string's text stops at its first NUL and at the end of the file
  f = OpenWith(std::string("\x05\x00" "ab\0cd", 7));
  EXPECT_EQ(hcfile_ReadString(f).std(), "ab");
  // The length claims 9 characters but only 3 follow.
  f = OpenWith(std::string("\x09\x00" "abc", 5));
  EXPECT_EQ(hcfile_ReadString(f).std(), "abc");
}

TEST_F(FileTable, WriteStringRefusesTextsItsLengthCannotHold) {
  std::string most(65535, 'x');
  // 65535 is the largest length two bytes can hold, and those two bytes bring the file to 65537.
  EXPECT_EQ(Written([&](int f) { hcfile_WriteString(f, most); }).size(), 65537u);
  int f = hcfile_Open("big.bin", FILE_WRITE);
  EXPECT_EQ(ErrorOf([&] { hcfile_WriteString(f, std::string(65536, 'x')); }).rfind("hc_FileWriteString() - ", 0), 0u);
}

TEST_F(FileTable, LinesComeBackWholeWithoutTheirEnds) {
  // Longer than the 255-character pieces that FileSeekLine counts, so a line read has to join
  // several pieces into one result.
  std::string long_line(600, 'z');
  int f = OpenWith("one\r\ntwo\n" + long_line + "\nlast");
  EXPECT_EQ(hcfile_Readln(f).std(), "one");
  EXPECT_EQ(hcfile_Readln(f).std(), "two");
  EXPECT_EQ(hcfile_Readln(f).std(), long_line);
  EXPECT_EQ(hcfile_Readln(f).std(), "last");
  EXPECT_EQ(hcfile_Readln(f).std(), "");
  EXPECT_EQ(hcfile_EOF(f), 1);
  // a piece is read up to its line feed and cut at its first carriage return
  f = OpenWith("a\rb\nc");
  EXPECT_EQ(hcfile_Readln(f).std(), "a");
  EXPECT_EQ(hcfile_Readln(f).std(), "c");
}

TEST_F(FileTable, SeekLineCountsPiecesFromTheStart) {
  std::string long_line(300, 'q');  // two pieces of at most 255
  int f = OpenWith("l0\nl1\n" + long_line + "\nl3\n");
  hcfile_SeekLine(f, 1);
  EXPECT_EQ(hcfile_Readln(f).std(), "l1");
  // Going back to 0 after reading l1 shows that lines are counted from the start of the file, not
  // from the current position.
  hcfile_SeekLine(f, 0);
  EXPECT_EQ(hcfile_Readln(f).std(), "l0");
  // The 300 characters take two counts, 255 and then the remaining 45 with the line feed. l0, l1
  // and these two pieces are numbers 0 to 3, which makes l3 number 4.
  hcfile_SeekLine(f, 4);
  EXPECT_EQ(hcfile_Readln(f).std(), "l3");
  // The count is far beyond the file, so the loop has to end with the data and not with the
  // number.
  hcfile_SeekLine(f, 2000000000);  // stops at the end
  EXPECT_EQ(hcfile_EOF(f), 1);
}

TEST_F(FileTable, TokensAreWordsOfAtMost254Characters) {
  std::string word(300, 'w');
  // Leading blanks, a tab and a carriage return with line feed all separate words. The
  // 300-character word is handed out as 254 and then the remaining 46, so no characters are lost.
  int f = OpenWith("  alpha\tbeta\r\ngamma " + word);
  EXPECT_EQ(hcfile_ReadToken(f).std(), "alpha");
  EXPECT_EQ(hcfile_ReadToken(f).std(), "beta");
  EXPECT_EQ(hcfile_ReadToken(f).std(), "gamma");
  EXPECT_EQ(hcfile_ReadToken(f).std(), std::string(254, 'w'));
  EXPECT_EQ(hcfile_ReadToken(f).std(), std::string(46, 'w'));
  EXPECT_EQ(hcfile_ReadToken(f).std(), "");
}

TEST_F(FileTable, SeekAndPositionInBothModes) {
  int f = OpenWith("0123456789");
  hcfile_SeekPos(f, 4, SEEK_SET);
  EXPECT_EQ(hcfile_CurrentPos(f), 4);
  // 4 + 2 lands on '6'. Below, 3 back from the end of 10 bytes lands on '7', which leaves the
  // position at 8 and the end not yet reached.
  hcfile_SeekPos(f, 2, SEEK_CUR);
  EXPECT_EQ(hcfile_ReadByte(f), '6');
  hcfile_SeekPos(f, -3, SEEK_END);
  EXPECT_EQ(hcfile_ReadByte(f), '7');
  EXPECT_EQ(hcfile_EOF(f), 0);
  std::string out = Written([](int w) {
    hcfile_Write(w, "abcdef");
    EXPECT_EQ(hcfile_CurrentPos(w), 6);
    // Seeking back in a written file overwrites in place: X replaces b, and cdef stays.
    hcfile_SeekPos(w, 1, SEEK_SET);
    hcfile_Write(w, "X");
  });
  EXPECT_EQ(out, "aXcdef");
}

// A position no int can hold would come back wrapped from FileCurrentPos, and a loop that
// reads until FileEOF would never end.
TEST_F(FileTable, SeeksPastTheIntRangeLeaveThePosition) {
  int r = OpenWith("0123456789");
  hcfile_SeekPos(r, INT_MAX, SEEK_SET);
  // INT_MAX on top of INT_MAX is out of range, so the seek is dropped and the old position stays.
  hcfile_SeekPos(r, INT_MAX, SEEK_CUR);
  EXPECT_EQ(hcfile_CurrentPos(r), INT_MAX);
  // A position far past the last byte still counts as the end, so a read loop terminates.
  EXPECT_EQ(hcfile_EOF(r), 1);
  hcfile_SeekPos(r, 3, 7);  // no such origin
  EXPECT_EQ(hcfile_CurrentPos(r), INT_MAX);
  int w = hcfile_Open("out.bin", FILE_WRITE);
  hcfile_Write(w, "abc");
  hcfile_SeekPos(w, INT_MAX, SEEK_SET);
  hcfile_SeekPos(w, 1, SEEK_CUR);
  EXPECT_EQ(hcfile_CurrentPos(w), INT_MAX);

  // The rest repeats the checks on a packfile member, where seeking from the end follows another
  // rule than in a plain file.
  pack_Write("game.pak", {{"m.bin", "0123456789"}});
  MountVFile("game.pak");
  int m = hcfile_Open("m.bin", FILE_READ);
  hcfile_SeekPos(m, INT_MIN, SEEK_END);  // the sign is ignored, so 2147483648 before the end
  // 10 - 2147483648 is -2147483638, which still fits an int. The LL suffix makes the arithmetic
  // 64-bit.
  EXPECT_EQ(hcfile_CurrentPos(m), 10 - 2147483648LL);
  hcfile_SeekPos(m, INT_MIN, SEEK_CUR);  // would pass INT_MIN: dropped
  EXPECT_EQ(hcfile_CurrentPos(m), 10 - 2147483648LL);
  // Going one back from the end of 10 bytes gives position 9, which also shows that the member is
  // still readable after the extreme seeks.
  hcfile_SeekPos(m, -1, SEEK_END);
  EXPECT_EQ(hcfile_ReadByte(m), '9');
  // Slots go first, so that none is still open on a member when the pack is unmounted. TearDown
  // clears only the table, so without the unmount the pack would stay mounted for later tests.
  ClearFileTable();
  vfile_UnmountAll();
}

TEST_F(FileTable, ListFilePatternEndsEachNameWithABar) {
  WriteFile("A.MAP", "");
  WriteFile("b.txt", "");
  // Matching ignores case both ways, and the names come back in lower case whatever the file on
  // disk is called.
  EXPECT_EQ(hcfile_ListPattern("*.map").std(), "a.map|");
  EXPECT_EQ(hcfile_ListPattern("B.TXT").std(), "b.txt|");
  EXPECT_EQ(hcfile_ListPattern("*.png").std(), "");
}

TEST(EnforceNoDirectories, RefusesPathsOutsideTheGame) {
  // A leading slash or backslash, a drive colon and two dots in a row are each refused, even in
  // the middle of a name such as "a..b".
  for (const char* bad : {"../x", "/x", "\\x", "c:x", "a..b"})
    EXPECT_THROW(EnforceNoDirectories(bad), FatalError) << bad;
  // Subdirectories, an empty name and single dots are allowed.
  for (const char* good : {"dir/x", "", "x.txt", ".hidden"}) EXPECT_NO_THROW(EnforceNoDirectories(good)) << good;
  // Needs no failure branch for a missing throw, since the loop above has already required "../x"
  // to throw.
  try {
    EnforceNoDirectories("../x");
  } catch (const FatalError& e) {
    EXPECT_STREQ(e.what(), "hc does not allow accessing dir: ../x");
  }
}

TEST_F(FileTable, ReadSlotsReadPackfileMembers) {
  pack_Write("game.pak", {{"data/lines.txt", "first\r\nsecond\r\n"}, {"data/nums.bin", std::string("\x01\x02\x03\x04\x05", 5)}});
  MountVFile("game.pak");
  // Member names match regardless of case, and backslashes count as slashes.
  int text = hcfile_Open("DATA\\LINES.TXT", FILE_READ);
  int nums = hcfile_Open("data/nums.bin", FILE_READ);
  ASSERT_NE(text, 0);
  ASSERT_NE(nums, 0);
  // interleaved reads of two members of one pack each get their own bytes
  EXPECT_EQ(hcfile_Readln(text).std(), "first");
  EXPECT_EQ(hcfile_ReadWord(nums), 0x0201);
  EXPECT_EQ(hcfile_Readln(text).std(), "second");
  EXPECT_EQ(hcfile_EOF(text), 1);
  hcfile_SeekPos(nums, -1, SEEK_END);  // from a member's end the sign is ignored
  // One back from the end of 5 bytes is 4, so the quad below finds a single byte, 5, and takes the
  // rest as 0.
  EXPECT_EQ(hcfile_CurrentPos(nums), 4);
  EXPECT_EQ(hcfile_ReadQuad(nums), 5);
  // The text member was at its end; seeking by line starts over from its first byte.
  hcfile_SeekLine(text, 1);
  EXPECT_EQ(hcfile_ReadToken(text).std(), "second");
  ClearFileTable();
  vfile_UnmountAll();
}
