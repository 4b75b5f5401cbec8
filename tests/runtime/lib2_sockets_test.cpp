// The socket message format over a recording/feeding socket, and this layer's fixed results.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/log.h"
#include "runtime/sockets.h"
#include "support/fixtures.h"

using namespace h3;

namespace {
// Records what is written and hands out the bytes it was given.
struct PipeSocket : Socket {
  std::string sent;
  std::string incoming;
  // Offset of the next unread byte in incoming. A test that replaces incoming after a successful
  // read has to set this back to 0.
  size_t pos = 0;
  // Returns 1 whatever the length, the same result the plain Socket gives in the fixed-results
  // test below.
  int write(int n, const void* bytes) override {
    sent.append((const char*)bytes, n);
    return 1;
  }
  int blockread(int n, void* buffer) override {
    // All or nothing: a request for more than is left returns 0 and moves neither pos nor the
    // buffer. The unsigned subtraction needs pos to stay within incoming, or it would wrap to a
    // huge count.
    if (incoming.size() - pos < (size_t)n) return 0;
    memcpy(buffer, incoming.data() + pos, n);
    pos += n;
    return n;
  }
};

// Appends byte by byte, so zeros inside a message are kept; a string made from a plain literal
// would stop at the first one.
std::string bytes(std::initializer_list<int> list) {
  std::string s;
  for (int b : list) s += (char)b;
  return s;
}

// Gives the fatal message, or a placeholder that matches no expected text when nothing was thrown.
std::string fatal_of(const std::function<void()>& f) {
  try {
    f();
  } catch (const FatalError& e) {
    return e.what();
  }
  return "(no error)";
}

// Passed to sock_GetFile as its name check. The distinct "rejected" text proves that the callback
// itself raised the error.
void reject_dirs(const char* path) {
  std::string p = path;
  if (p.find("..") != std::string::npos) throw FatalError(("rejected " + p).c_str());
}
}  // namespace

TEST(SocketMessages, SendWritesTheTypedLittleEndianFormat) {
  PipeSocket s;
  // 258 is 0x0102, so after the type byte '1' the low byte 2 comes first, then 1 and two zeros.
  sock_SendInt(s, 258);
  EXPECT_EQ(s.sent, bytes({0x31, 2, 1, 0, 0}));
  s.sent.clear();
  sock_SendString(s, "ab");
  EXPECT_EQ(s.sent, bytes({0x33, 2, 0, 97, 98}));
  s.sent.clear();
  // A file has no type byte: a two-byte name length and the name, then a four-byte size and the
  // contents.
  sock_SendFile(s, "f.txt", "xyz");
  EXPECT_EQ(s.sent, bytes({5, 0}) + "f.txt" + bytes({3, 0, 0, 0}) + "xyz");
}

TEST(SocketMessages, StringsUpTo4095BytesPassAndLongerOnesAreFatal) {
  PipeSocket s;
  sock_SendString(s, std::string(4095, 'x'));
  EXPECT_EQ(s.sent.size(), 3u + 4095u);
  EXPECT_EQ(fatal_of([&] { sock_SendString(s, std::string(4096, 'x')); }),
            "yeah uh dont send such big strings thru the network plz0r");
  s.incoming = bytes({'3', 0x00, 0x10});  // length 4096
  EXPECT_EQ(fatal_of([&] { sock_GetString(s); }),
            "yeah uh dont send such big strings thru the network plz0r");
}

TEST(SocketMessages, ReceiveReadsBackWhatSendWrote) {
  PipeSocket s;
  sock_SendInt(s, -7);
  sock_SendString(s, "hello");
  s.incoming = s.sent + bytes({'3', 5, 0, 'a', 'b', 0, 'c', 'd'});
  EXPECT_EQ(sock_GetInt(s), -7);
  EXPECT_EQ(sock_GetString(s), "hello");
  EXPECT_EQ(sock_GetString(s), "ab");  // ends at the first NUL
}

TEST(SocketMessages, WrongTypeBytesAreFatalAndNothingReceivedGivesDefaults) {
  PipeSocket s;
  EXPECT_EQ(sock_GetInt(s), 0);
  EXPECT_EQ(sock_GetString(s), "");
  // pos is still 0 here, since the two empty reads above took nothing.
  s.incoming = "3";
  EXPECT_EQ(fatal_of([&] { sock_GetInt(s); }), "SocketGetInt() - packet being received is not an int");
  s.incoming = "1";
  // The rejected read has already consumed the type byte, so the position must go back for the new
  // input.
  s.pos = 0;
  EXPECT_EQ(fatal_of([&] { sock_GetString(s); }),
            "SocketGetString() - packet being received is not a string");
  s.incoming = bytes({'1', 1, 2});  // the value is cut short
  s.pos = 0;
  EXPECT_EQ(sock_GetInt(s), 0);
}

TEST(SocketMessages, GetFileWritesTheReceivedFileAndChecksNamesFirst) {
  h3test::ScratchDir dir;
  PipeSocket s;
  EXPECT_EQ(sock_GetFile(s, "", reject_dirs), "");  // no name length: nothing happens

  // The carriage return, line feed and NUL would be changed or cut by text-mode writing or
  // C-string handling; the explicit 6 keeps them all.
  sock_SendFile(s, "got.bin", std::string("a\r\nb\0c", 6));
  s.incoming = s.sent;
  EXPECT_EQ(sock_GetFile(s, "", reject_dirs), "got.bin");
  EXPECT_EQ(h3test::ReadFile("got.bin"), std::string("a\r\nb\0c", 6));

  s.pos = 0;
  // A name given by the caller replaces the one in the message.
  EXPECT_EQ(sock_GetFile(s, "saved.bin", reject_dirs), "saved.bin");
  EXPECT_EQ(h3test::ReadFile("saved.bin"), std::string("a\r\nb\0c", 6));

  s.sent.clear();
  sock_SendFile(s, "../x", "evil");
  s.incoming = s.sent;
  s.pos = 0;
  EXPECT_EQ(fatal_of([&] { sock_GetFile(s, "", reject_dirs); }), "rejected ../x");
  EXPECT_FALSE(h3test::FileExists("../x"));
}

TEST(SocketLayer, FixedResultsOfThisSystem) {
  Socket s("example.org", Socket::kClientPort);
  // Filled beforehand to show that a read returning 0 leaves the buffer untouched.
  char buf[4] = {'k', 'e', 'e', 'p'};
  EXPECT_EQ(s.write(4, "data"), 1);
  EXPECT_EQ(s.blockread(4, buf), 0);
  EXPECT_EQ(std::string(buf, 4), "keep");
  EXPECT_EQ(s.dataready(), 1);
  EXPECT_EQ(s.connected(), 0);
  EXPECT_EQ(sock_Server().accept(), (int)0xDEADBEEF);
  EXPECT_EQ(sock_UrlText("http://x/"), "");
  EXPECT_EQ(sock_UrlImage("http://x/a.png"), -1);
}

TEST(SocketTable, ValuesAreNonZeroAndStaleValuesNameNoSocket) {
  // The test never deletes these sockets itself; it releases them by closing their handles.
  int a = sock_Register(new Socket);
  int b = sock_Register(new Socket);
  EXPECT_NE(a, 0);
  EXPECT_NE(a, b);
  EXPECT_NE(sock_Find(a), nullptr);
  sock_Close(a);
  EXPECT_EQ(sock_Find(a), nullptr);
  EXPECT_EQ(sock_Find(0), nullptr);
  EXPECT_NE(sock_Find(ServerSocket::kAccepted), nullptr);
  sock_Close(0);  // does nothing
  sock_Close(b);
}
