// The code buffer: little-endian emits and grabs, cursor rules, growth, file blocks, and the
// records of the compiled-code files in their exact bytes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bytecode/Chunk.h"
#include "bytecode/records.h"
#include "files/packwriter.h"
#include "files/vfile.h"
#include "support/fixtures.h"
#include "tests/files/files_support.h"

using h3::Chunk;

namespace {

using Bytes = std::vector<unsigned char>;

// Stops at length() rather than the capacity, so comparing two results checks the number of bytes
// in use as well as their values.
Bytes Contents(const Chunk& c) { return Bytes(c.data(), c.data() + c.length()); }

// What a new or cleared buffer looks like.
void ExpectFresh(const Chunk& c) {
  EXPECT_EQ(c.capacity(), 10000);
  EXPECT_EQ(c.length(), 0);
  EXPECT_EQ(c.curpos(), 0);
}

// Fills through EmitC, so the buffer grows by the normal emit rule and, on a fresh Chunk, the
// cursor ends at n.
void EmitN(Chunk& c, int n, unsigned char byte = 0xAB) {
  for (int i = 0; i < n; i++) c.EmitC(byte);
}

// A count-prefixed block as the files hold it; count may disagree with the bytes.
std::string Block(int32_t count, const std::string& bytes) {
  std::string s(4, 0);
  // The shift works on an unsigned value, so a negative count has a defined pattern: -1 becomes
  // four 0xFF bytes and 5 becomes 05 00 00 00.
  uint32_t u = (uint32_t)count;
  for (int i = 0; i < 4; i++) s[i] = (char)(u >> (8 * i));
  return s + bytes;
}

// A read-only stdio file over the given bytes.
struct MemFile {
  // The bytes are copied into the object because fmemopen reads straight from the buffer it is
  // given, which must live as long as the stream.
  explicit MemFile(const std::string& bytes) : data(bytes) {
    f = fmemopen(data.empty() ? nullptr : &data[0], data.size(), "rb");
    // The temporary file is empty too, so the reader meets end of file at once, just as with an
    // empty memory stream.
    if (!f) f = tmpfile();  // fmemopen refuses an empty buffer on some libcs
  }
  // The stream is closed here, before the members are destroyed, so it never outlives the string
  // it reads from.
  ~MemFile() { fclose(f); }
  std::string data;
  FILE* f;
};

// Everything written to a temporary stdio file.
template <class Fn>
std::string Written(Fn write) {
  // The callback must leave the position at the end of its output, because that position is taken
  // as the number of bytes to read back.
  FILE* f = tmpfile();
  write(f);
  // Taken before the rewind, which would reset the position to 0.
  long n = ftell(f);
  rewind(f);
  std::string s(n, 0);
  EXPECT_EQ(fread(&s[0], 1, n, f), (size_t)n);
  fclose(f);
  return s;
}

}  // namespace

TEST(Chunk, NewBufferIsTenThousandZeroBytesWithNothingInUse) {
  Chunk c;
  ExpectFresh(c);
  // With nothing in use a grab returns 0 and leaves the cursor alone, although the capacity holds
  // readable bytes.
  EXPECT_EQ(c.GrabC(), 0);
  EXPECT_EQ(c.curpos(), 0);
}

TEST(Chunk, EmitsAreLittleEndianAndGrabsReadThemBack) {
  Chunk c;
  c.EmitD(16909060);  // 0x01020304
  c.EmitW(0xBEEF);
  c.EmitD(-2);
  c.EmitString("ab");
  // 4 + 2 + 4 bytes for the numbers and 3 for the string, since EmitString also stores the
  // terminating NUL.
  EXPECT_EQ(Contents(c), (Bytes{4, 3, 2, 1, 0xEF, 0xBE, 0xFE, 0xFF, 0xFF, 0xFF, 'a', 'b', 0}));
  // The emits left the cursor at the end, where each grab would find too few bytes and return 0.
  c.setpos(0);
  EXPECT_EQ(c.GrabD(), 16909060);
  // Sign extension would turn this into -16657.
  EXPECT_EQ(c.GrabW(), 0xBEEF);  // unsigned
  EXPECT_EQ(c.GrabD(), -2);      // signed
  EXPECT_STREQ(c.GrabString().c_str(), "ab");
  EXPECT_EQ(c.curpos(), 13);
}

// A grab is all or nothing. With 3 bytes left, GrabC moves by 1 and GrabW by 2, but GrabD returns
// 0 and stays put instead of building a number from the three bytes.
TEST(Chunk, GrabsYieldZeroWithoutMovingWhenTooFewBytesRemain) {
  struct Case {
    int left;  // bytes between the cursor and len
    int c, w, d;  // cursor movement of GrabC, GrabW, GrabD
  } cases[] = {{0, 0, 0, 0}, {1, 1, 0, 0}, {3, 1, 2, 0}, {4, 1, 2, 4}};
  for (const Case& k : cases) {
    Chunk c;
    EmitN(c, 10, 0x11);
    // setpos returns the position it reached, so start is 10 - left and serves as the base for the
    // movement checks.
    int start = c.setpos(10 - k.left);
    // Each byte is 0x11, so a partly assembled value would be non-zero and could not pass for the
    // expected 0.
    int got = k.d ? 0x11111111 : 0;
    EXPECT_EQ(c.GrabD(), got) << k.left;
    EXPECT_EQ(c.curpos(), start + k.d) << k.left;
    // The grab before may have moved the cursor, so each width starts again from the same place.
    c.setpos(start);
    EXPECT_EQ(c.GrabW(), k.w ? 0x1111 : 0) << k.left;
    EXPECT_EQ(c.curpos(), start + k.w) << k.left;
    c.setpos(start);
    EXPECT_EQ(c.GrabC(), k.c ? 0x11 : 0) << k.left;
    EXPECT_EQ(c.curpos(), start + k.c) << k.left;
  }
}

TEST(Chunk, WritingAfterMovingBackOverwritesInPlace) {
  Chunk c;
  EmitN(c, 10, 7);
  c.setpos(2);
  c.EmitC(99);
  // The emit replaced the byte at 2 and left the length alone, because the cursor was still inside
  // the bytes in use.
  EXPECT_EQ(c.length(), 10);
  EXPECT_EQ(c[2], 99);
  EXPECT_EQ(c[3], 7);
  // A write running past len extends it.
  c.setpos(8);
  // The four bytes go to 8..11: two replace old ones and two are new, so the length becomes 12 and
  // index 11 holds the high byte, 1.
  c.EmitD(0x01020304);
  EXPECT_EQ(c.length(), 12);
  EXPECT_EQ(c[11], 1);
}

TEST(Chunk, SetposClampsIntoTheBytesInUse) {
  Chunk c;
  EmitN(c, 10);
  EXPECT_EQ(c.setpos(-5), 0);
  // The upper limit is the length, 10, and not the last index, so the cursor may stand just behind
  // the last byte, where appending continues.
  EXPECT_EQ(c.setpos(17), 10);
  EXPECT_EQ(c.curpos(), 10);
  EXPECT_EQ(c.setpos(4), 4);
}

TEST(Chunk, IndexingOutsideTheBytesInUseGivesZero) {
  Chunk c;
  EmitN(c, 3, 5);
  // Bytes 3..6 now hold 0x7F, so the 0 read at index 3 below comes from the check against the
  // length and not from the memory itself.
  c.SetD(3, 0x7F7F7F7F);  // lands in the capacity beyond len
  EXPECT_EQ(c[2], 5);
  EXPECT_EQ(c[3], 0);
  EXPECT_EQ(c[-1], 0);
  EXPECT_EQ(c[1000000], 0);
}

TEST(Chunk, SetDPatchesAJumpPlaceholderWithoutMovingCursorOrLength) {
  Chunk c;
  c.EmitC(4);  // opGOTO
  c.EmitD(0);
  c.EmitC(1);
  // Bytes 1..4 are replaced. The opcode in front and the byte behind stay, which is what lets a
  // jump target be filled in once it is known.
  c.SetD(1, 0x0A0B0C0D);
  EXPECT_EQ(Contents(c), (Bytes{4, 0x0D, 0x0C, 0x0B, 0x0A, 1}));
  EXPECT_EQ(c.curpos(), 6);
  EXPECT_EQ(c.length(), 6);
  // Offsets -2 to 1 are addressed, so only bytes 0 and 1 become 0xFF and byte 2 keeps its 0x0C.
  c.SetD(-2, -1);  // outside the buffer: only the bytes inside are written
  // Only the first of the four bytes fits, at 9999. The other three are dropped and the buffer
  // does not grow for them.
  c.SetD(c.capacity() - 1, -1);
  EXPECT_EQ(c[0], 0xFF);
  EXPECT_EQ(c[1], 0xFF);
  EXPECT_EQ(c[2], 0x0C);
  EXPECT_EQ(c.capacity(), 10000);
}

// For EmitC, 9997 + 2 = 9999 stays below 10000 while 9998 + 2 reaches it. The two wider emits have
// their limits at 9997 and 9995 in the same way.
TEST(Chunk, GrowsWhileTwoToFiveBytesOfRoomRemain) {
  // Each emit checks len + k >= capacity first (k = 2, 3, 5), so the last bytes never fill.
  struct Case {
    int before;  // len before the emit
    void (*emit)(Chunk&);
    int capacity;
  } cases[] = {
      {9997, [](Chunk& c) { c.EmitC(1); }, 10000},
      {9998, [](Chunk& c) { c.EmitC(1); }, 20000},  // the 9999th byte grows the buffer
      {9996, [](Chunk& c) { c.EmitW(1); }, 10000},
      {9997, [](Chunk& c) { c.EmitW(1); }, 20000},
      {9994, [](Chunk& c) { c.EmitD(1); }, 10000},
      {9995, [](Chunk& c) { c.EmitD(1); }, 20000},
  };
  for (const Case& k : cases) {
    Chunk c;
    EmitN(c, k.before, 3);
    // The filling itself must not have grown the buffer. Its last EmitC runs at length 9997 at
    // most, one short of the limit.
    EXPECT_EQ(c.capacity(), 10000) << k.before;
    k.emit(c);
    EXPECT_EQ(c.capacity(), k.capacity) << k.before;
    EXPECT_EQ(c[0], 3);
    // The low byte comes first, so the value 1 shows up at this index for all three widths.
    EXPECT_EQ(c[k.before], 1);
  }
}

TEST(Chunk, GrowthKeepsContentsAndCursorAndZeroFillsTheRest) {
  Chunk c;
  // Growth happens at lengths 9998 and 19998, which leaves a capacity of 30000.
  EmitN(c, 25000, 9);
  c.setpos(5);
  // Expand adds one step of 10000 whether or not there is room left.
  c.Expand();
  EXPECT_EQ(c.capacity(), 40000);
  EXPECT_EQ(c.curpos(), 5);
  EXPECT_EQ(c[24999], 9);
  // Read through data() because the index operator gives 0 beyond the length whatever the memory
  // holds.
  EXPECT_EQ(c.data()[25000], 0);
  EXPECT_EQ(c.data()[39999], 0);
}

TEST(Chunk, ClearAndBecome) {
  Chunk a;
  EmitN(a, 12000, 6);
  a.setpos(3);
  Chunk b;
  b.EmitC(1);
  // The old byte in b is replaced, not appended to, and the source is not changed.
  b.become(a);
  EXPECT_EQ(b.capacity(), 20000);
  EXPECT_EQ(b.length(), 12000);
  // The cursor goes to the end of the copied bytes and does not take over the source's position 3,
  // so emits into the copy append.
  EXPECT_EQ(b.curpos(), 12000);
  EXPECT_EQ(Contents(b), Contents(a));
  b.clear();
  ExpectFresh(b);
  // Clearing the copy leaves the source's length as it was.
  EXPECT_EQ(a.length(), 12000);
}

TEST(Chunk, GrabStringStopsAtTheEndOfTheBytesInUse) {
  Chunk c;
  c.EmitString("hi");
  c.EmitC('x');
  c.EmitC('y');  // no NUL before len
  c.setpos(0);
  EXPECT_STREQ(c.GrabString().c_str(), "hi");
  // The cursor also passes the NUL, so the next string starts right behind it.
  EXPECT_EQ(c.curpos(), 3);
  EXPECT_STREQ(c.GrabString().c_str(), "xy");
  // Without a NUL the string ends at the length, and the cursor stops there without counting a
  // terminator.
  EXPECT_EQ(c.curpos(), 5);
  EXPECT_STREQ(c.GrabString().c_str(), "");
  EXPECT_EQ(c.curpos(), 5);
}

TEST(ChunkFile, SaveWritesTheCountThenTheBytes) {
  Chunk c;
  c.EmitD(0x01020304);
  c.EmitC(9);
  // Saving ignores the cursor: all five bytes are written, not just those from position 1 on.
  c.setpos(1);
  EXPECT_EQ(Written([&](FILE* f) { EXPECT_TRUE(c.SaveChunk(f)); }),
            Block(5, std::string("\x04\x03\x02\x01\x09", 5)));
  Chunk empty;
  EXPECT_EQ(Written([&](FILE* f) { EXPECT_TRUE(empty.SaveChunk(f)); }), Block(0, ""));
}

// The capacity is the count rounded up to a multiple of 10000. A block of exactly 10000 gets no
// spare room, unlike a buffer filled by emits, and an empty block gets no storage.
TEST(ChunkFile, LoadSizesTheCapacityInStepsOfTenThousand) {
  struct Case {
    int n, capacity;
  } cases[] = {{0, 0}, {1, 10000}, {10000, 10000}, {10001, 20000}, {25000, 30000}};
  for (const Case& k : cases) {
    MemFile m(Block(k.n, std::string(k.n, 'q')) + "trailing");
    Chunk c;
    // Old contents and the larger old capacity must both be gone after the load.
    EmitN(c, 30000);
    ASSERT_TRUE(c.LoadChunk(m.f)) << k.n;
    EXPECT_EQ(c.capacity(), k.capacity) << k.n;
    EXPECT_EQ(c.length(), k.n);
    EXPECT_EQ(c.curpos(), 0);
    // For the empty block this reads index -1, which the bounds rule turns into 0.
    EXPECT_EQ(c[k.n - 1], k.n ? 'q' : 0);
    EXPECT_EQ(ftell(m.f), 4 + k.n) << "reads exactly its block";
  }
  // An empty loaded buffer grows on the first emit.
  MemFile m(Block(0, ""));
  Chunk c;
  ASSERT_TRUE(c.LoadChunk(m.f));
  // 0 + 2 already reaches a capacity of 0, so the first emit allocates the first step before it
  // stores its byte.
  c.EmitC(7);
  EXPECT_EQ(c.capacity(), 10000);
  EXPECT_EQ(c.length(), 1);
}

// The new bytes go behind the length, not at the cursor. The flag only decides whether the cursor
// stays at 3 or returns to 0.
TEST(ChunkFile, AppendAddsBehindAndKeepsOrResetsTheCursor) {
  for (bool keep : {true, false}) {
    Chunk c;
    c.EmitBytes("1234567", 7);
    c.setpos(3);
    MemFile m(Block(5, "abcde"));
    ASSERT_TRUE(c.Append(m.f, keep));
    EXPECT_EQ(c.length(), 12);
    EXPECT_EQ(c.curpos(), keep ? 3 : 0);
    EXPECT_EQ(std::string((const char*)c.data(), 12), "1234567abcde");
    EXPECT_EQ(c.capacity(), 10000);
  }
  Chunk big;
  // The largest fill that still leaves the capacity at 10000. The three appended bytes bring the
  // length to 10001 and so force a second step.
  EmitN(big, 9998);
  MemFile m(Block(3, "xyz"));
  ASSERT_TRUE(big.Append(m.f, false));
  EXPECT_EQ(big.capacity(), 20000);
  EXPECT_EQ(big[10000], 'z');
}

// A damaged file never makes the buffer read or reserve more than the file holds.
TEST(ChunkFile, DamagedBlocksFailWithWhatWasThere) {
  struct Case {
    const char* what;
    std::string file;
    int len;  // bytes loaded
  } cases[] = {
      {"count beyond the file", Block(2000000000, "abc"), 3},
      {"count just past the file", Block(6, "abcde"), 5},
      {"negative count", Block(-1, "abc"), 0},
      {"count cut short", std::string("\x05\x00", 2), 0},
      {"no count", "", 0},
  };
  for (const Case& k : cases) {
    MemFile m(k.file);
    Chunk c;
    EXPECT_FALSE(c.LoadChunk(m.f)) << k.what;
    EXPECT_EQ(c.length(), k.len) << k.what;
    EXPECT_EQ(c.capacity(), k.len ? 10000 : 0) << k.what;
    EXPECT_EQ(c.curpos(), 0);

    // A second stream is needed because the load above has already consumed the first one.
    MemFile m2(k.file);
    Chunk a;
    a.EmitBytes("12", 2);
    a.setpos(1);
    EXPECT_FALSE(a.Append(m2.f, true)) << k.what;
    // The two old bytes stay in front of whatever could be read.
    EXPECT_EQ(a.length(), 2 + k.len) << k.what;
    EXPECT_EQ(a[0], '1');
    EXPECT_EQ(a.curpos(), 1);
    EXPECT_LE(a.capacity(), 10000) << k.what;
  }
}

TEST(ChunkFile, LoadsABlockLargerThanOneReadPiece) {
  // The count is odd, so pieces of any even size leave a shorter last one.
  int n = 3 * 1024 * 1024 + 17;
  std::string bytes(n, 0);
  for (int i = 0; i < n; i++) bytes[i] = (char)(i * 7);
  MemFile m(Block(n, bytes));
  Chunk c;
  ASSERT_TRUE(c.LoadChunk(m.f));
  EXPECT_EQ(c.length(), n);
  // For 3145745 bytes this gives 3150000.
  EXPECT_EQ(c.capacity(), (n + 9999) / 10000 * 10000);
  EXPECT_EQ(std::string((const char*)c.data(), n), bytes);
}

// ---- records ----

namespace {

// The name must fit in 80 bytes, since the copy is not bounded. The rest of the field stays zero.
std::string Bytes80(const char* name) {
  std::string s(80, 0);
  memcpy(&s[0], name, strlen(name));
  return s;
}

// A count with no bytes behind it is exactly one little-endian 32-bit field.
std::string D(int32_t v) { return Block(v, ""); }

}  // namespace

TEST(Records, VariableRecordHasTheFileLayout) {
  h3::int_t v;
  h3::SetName(v.name, "b");
  v.offset = 1;
  v.size = 12;
  v.dimcount = 2;
  v.dims[0] = 3;
  v.dims[1] = 4;
  // Set so that the comparison below would fail if the initializer text found its way into the
  // record.
  v.initializer = "=5";
  // The 80-byte name, three numbers and then just dimcount dimensions: 80 + 12 + 8 = 100 bytes.
  std::string want = Bytes80("b") + D(1) + D(12) + D(2) + D(3) + D(4);
  EXPECT_EQ(Written([&](FILE* f) { EXPECT_TRUE(v.write(f)); }), want);

  // A scalar writes no dims at all.
  h3::string_t s;
  h3::SetName(s.name, "title");
  s.offset = 7;
  s.size = 1;
  s.dims[0] = 99;  // unused entries are not written
  EXPECT_EQ(Written([&](FILE* f) { EXPECT_TRUE(s.write(f)); }),
            Bytes80("title") + D(7) + D(1) + D(0));

  MemFile m(want);
  h3::int_t r;
  // A stale value, to show that read empties the field instead of leaving it.
  r.initializer = "=old";
  ASSERT_TRUE(r.read(m.f));
  EXPECT_STREQ(r.name, "b");
  EXPECT_EQ(r.offset, 1);
  EXPECT_EQ(r.size, 12);
  EXPECT_EQ(r.dimcount, 2);
  EXPECT_EQ(r.dims[1], 4);
  EXPECT_EQ(r.dims[2], 0);
  EXPECT_EQ(r.initializer, "") << "files carry no initializer";
}

TEST(Records, FunctionRecordHasTheFileLayout) {
  h3::function_t f;
  h3::SetName(f.name, "walk");
  f.numargs = 1;
  f.numlocals = 2;
  f.returntype = h3::typeSTRING;
  f.codeofs = 100;
  // Four different bytes, so a wrong byte order would show.
  f.codeend = 0x01020304;
  f.core = 1;
  f.localtypes[0] = h3::typeINT;
  f.localtypes[1] = h3::typeSTRING;
  h3::SetName(f.localnames[0], "steps");
  h3::SetName(f.localnames[1], "s");
  std::string want = D(1) + D(2) + D(3) + D(100) + D(0x01020304) + std::string(1, 1) +
                     Bytes80("walk") + std::string("\x01\x03", 2) + Bytes80("steps") +
                     Bytes80("s");
  // The fixed part is five numbers, the core byte and the name: 20 + 1 + 80. Each local then adds
  // one type byte and an 80-byte name, with all types ahead of all names.
  ASSERT_EQ(want.size(), 101u + 2 + 160);
  EXPECT_EQ(Written([&](FILE* file) { EXPECT_TRUE(f.write(file)); }), want);

  // Through a Chunk: the same bytes, and the reader leaves the cursor after the record.
  Chunk c;
  EXPECT_TRUE(f.write(c));
  // A byte behind the record lets the cursor check below show that the reader takes only what
  // belongs to it.
  c.EmitC(0x55);
  EXPECT_EQ(std::string((const char*)c.data(), c.length()), want + "\x55");
  c.setpos(0);
  h3::function_t r;
  ASSERT_TRUE(r.read(c));
  EXPECT_EQ(c.curpos(), (int)want.size());
  EXPECT_STREQ(r.name, "walk");
  EXPECT_EQ(r.numargs, 1);
  EXPECT_EQ(r.numlocals, 2);
  EXPECT_EQ(r.returntype, 3);
  EXPECT_EQ(r.codeofs, 100);
  EXPECT_EQ(r.codeend, 0x01020304);
  EXPECT_EQ(r.core, 1);
  EXPECT_EQ(r.localtypes[1], 3);
  EXPECT_STREQ(r.localnames[0], "steps");
  EXPECT_STREQ(r.localnames[1], "s");
}

TEST(Records, NamesKeepTheBytesAfterTheirNulAndAreCutAt79) {
  // Only the text up to the first NUL counts; a written record repeats the whole field.
  std::string field = Bytes80("ab");
  // The NUL is at index 2, so this byte is not part of the name but must survive reading and
  // writing.
  field[5] = 'z';
  MemFile m(field + D(0) + D(1) + D(0));
  h3::int_t v;
  ASSERT_TRUE(v.read(m.f));
  EXPECT_STREQ(v.name, "ab");
  EXPECT_EQ(Written([&](FILE* f) { v.write(f); }).substr(0, 80), field);

  // The field has no NUL at all. The reader ends the name inside its 80 bytes, so only 79
  // characters remain.
  MemFile full(std::string(80, 'n') + D(0) + D(1) + D(0));
  ASSERT_TRUE(v.read(full.f));
  EXPECT_EQ(strlen(v.name), 79u);

  h3::SetName(v.name, std::string(100, 'k').c_str());
  EXPECT_EQ(strlen(v.name), 79u);
}

TEST(Records, DamagedRecordsFailInsteadOfOverrunning) {
  h3::function_t f;
  f.numlocals = 1;
  // 101 + 1 + 80 = 182 bytes. The cases below cut this record at different places.
  std::string good = Written([&](FILE* file) { f.write(file); });
  struct Case {
    const char* what;
    std::string bytes;
    bool var;  // a var_t record, else a function_t
  } cases[] = {
      {"nine dims", Bytes80("v") + D(0) + D(1) + D(9), true},
      {"negative dims", Bytes80("v") + D(0) + D(1) + D(-1), true},
      {"dims cut short", Bytes80("v") + D(0) + D(1) + D(2) + D(3), true},
      {"name cut short", std::string(40, 'v'), true},
      {"61 locals", D(0) + D(61) + D(5) + D(0) + D(0) + std::string(1, 0) + Bytes80("f"), false},
      {"negative locals", D(0) + D(-3) + D(5) + D(0) + D(0) + std::string(1, 0) + Bytes80("f"),
       false},
      {"local names cut short", good.substr(0, good.size() - 1), false},
      {"header cut short", good.substr(0, 20), false},
  };
  for (const Case& k : cases) {
    MemFile m(k.bytes);
    if (k.var) {
      h3::int_t v;
      EXPECT_FALSE(v.read(m.f)) << k.what;
      // Even after a failed read the count must not exceed the array, so code that loops over the
      // dimensions stays inside it.
      EXPECT_LE(v.dimcount, h3::MAX_DIMS) << k.what;
    } else {
      h3::function_t r;
      EXPECT_FALSE(r.read(m.f)) << k.what;
      EXPECT_LE(r.numlocals, h3::MAX_LOCALS) << k.what;
    }
  }
  // The uncut record must still load, which shows that the cut records fail because of the cut.
  MemFile ok(good);
  h3::function_t r;
  EXPECT_TRUE(r.read(ok.f));
}

// A map's code block may come from a packfile member: reading stops at the member's end even
// when the count claims more, and the pack's next member is not read as code.
using PackChunk = h3test::PackTest;

TEST_F(PackChunk, LoadsFromAMemberWithoutReadingPastIt) {
  h3test::ScratchDir dir;
  // short.blk claims 1000 bytes but holds 2, with another member listed after it, so a reader that
  // trusted the count would run on into foreign bytes.
  h3::pack_Write("data.pak", {{"good.blk", Block(3, "abc")},
                              {"short.blk", Block(1000, "xy")},
                              {"next.txt", "NEXT MEMBER"}});
  h3::MountVFile("data.pak");
  struct Case {
    const char* member;
    bool whole;
    std::string bytes;
  } cases[] = {{"good.blk", true, "abc"}, {"short.blk", false, "xy"}};
  for (const Case& k : cases) {
    h3::VFILE* f = h3::vopen(k.member);
    // Fatal, because the load below needs an open file.
    ASSERT_NE(f, nullptr) << k.member;
    Chunk c;
    // The short member reports failure, yet its two real bytes are kept, as with a damaged stdio
    // file.
    EXPECT_EQ(c.LoadChunk(f), k.whole) << k.member;
    EXPECT_EQ(std::string((const char*)c.data(), c.length()), k.bytes) << k.member;
    h3::vclose(f);
  }
}
