// The socket table and the message format. Fatal errors here carry no script location,
// as the socket messages are plain fatal errors of the engine.
#include "runtime/sockets.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "core/log.h"
#include "files/sandbox.h"

namespace h3 {

// Keeps script sockets in a table keyed by number, and turns ints, strings and files into byte
// messages over Socket::write and Socket::blockread. A script's number goes through sock_Find to
// get the Socket that the send and get functions work on. Each sender fills one buffer and makes a
// single write call; the getters read the same fields back in the same order, so a change to one
// side needs the same change to the other.
static std::map<int, std::unique_ptr<Socket>>& socket_table() {
  static std::map<int, std::unique_ptr<Socket>> table;
  return table;
}
static int next_socket = 1;

// Takes ownership of socket. The loop passes over 0, numbers still in use and kAccepted, because
// sock_Find answers kAccepted before it looks in the table and an entry stored there could not be
// reached.
int sock_Register(Socket* socket) {
  auto& table = socket_table();
  while (next_socket == 0 || next_socket == ServerSocket::kAccepted || table.count(next_socket))
    next_socket++;
  table[next_socket].reset(socket);
  return next_socket++;
}

Socket* sock_Find(int value) {
  // One object stands for every accepted connection. It lives outside the table, so sock_Close on
  // its number erases nothing.
  static Socket accepted;
  if (value == ServerSocket::kAccepted) return &accepted;
  auto& table = socket_table();
  auto it = table.find(value);
  return it == table.end() ? nullptr : it->second.get();
}

void sock_Close(int value) { socket_table().erase(value); }

ServerSocket& sock_Server() {
  static std::unique_ptr<ServerSocket> server;
  if (!server) server.reset(new ServerSocket);
  return *server;
}

std::string sock_UrlText(const std::string& url) { return ""; }
int sock_UrlImage(const std::string& url) { return -1; }

static void put16(std::vector<unsigned char>& out, unsigned v) {
  out.push_back(v & 255);
  out.push_back((v >> 8) & 255);
}
// Low half first, to match le32: 0x12345678 goes out as 78 56 34 12.
static void put32(std::vector<unsigned char>& out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}
static bool read_exact(Socket& s, int n, unsigned char* buffer) { return s.blockread(n, buffer) == n; }
static unsigned le16(const unsigned char* b) { return b[0] | (b[1] << 8); }
static uint32_t le32(const unsigned char* b) { return le16(b) | ((uint32_t)le16(b + 2) << 16); }

void sock_SendInt(Socket& s, int value) {
  std::vector<unsigned char> msg{'1'};
  put32(msg, (uint32_t)value);
  s.write((int)msg.size(), msg.data());
}

int sock_GetInt(Socket& s) {
  unsigned char type = 0;
  // A short read gives 0, the same result as a received 0, so callers cannot tell the two apart.
  if (!read_exact(s, 1, &type)) return 0;
  if (type != '1') err("SocketGetInt() - packet being received is not an int");
  unsigned char value[4];
  if (!read_exact(s, 4, value)) return 0;
  return (int)le32(value);
}

static const char* const kTooBig = "yeah uh dont send such big strings thru the network plz0r";

void sock_SendString(Socket& s, const std::string& text) {
  // Tested before put16, which keeps only the low 16 bits of the length.
  if (text.size() > (size_t)kMaxSocketString) err("%s", kTooBig);
  std::vector<unsigned char> msg{'3'};
  put16(msg, (unsigned)text.size());
  msg.insert(msg.end(), text.begin(), text.end());
  s.write((int)msg.size(), msg.data());
}

std::string sock_GetString(Socket& s) {
  unsigned char type = 0;
  if (!read_exact(s, 1, &type)) return "";
  if (type != '3') err("SocketGetString() - packet being received is not a string");
  unsigned char len[2];
  if (!read_exact(s, 2, len)) return "";
  unsigned n = le16(len);
  if (n > (unsigned)kMaxSocketString) err("%s", kTooBig);
  // Zero-filled with one spare byte, so the text is terminated even at full length or when the
  // read below stops early.
  unsigned char buffer[kMaxSocketString + 1] = {0};
  read_exact(s, (int)n, buffer);
  return std::string((const char*)buffer);  // ends at the first NUL
}

void sock_SendFile(Socket& s, const std::string& name, const std::string& contents) {
  std::vector<unsigned char> msg;
  put16(msg, (unsigned)name.size());
  msg.insert(msg.end(), name.begin(), name.end());
  put32(msg, (uint32_t)contents.size());
  msg.insert(msg.end(), contents.begin(), contents.end());
  s.write((int)msg.size(), msg.data());
}

std::string sock_GetFile(Socket& s, const std::string& save_name,
                         void (*check_name)(const char* path)) {
  check_name(save_name.c_str());
  unsigned char len[2];
  if (!read_exact(s, 2, len)) return "";
  // The extra zero byte ends the name; a length of 0 leaves just that byte and gives an empty
  // name.
  std::vector<unsigned char> name(le16(len) + 1, 0);
  read_exact(s, (int)name.size() - 1, name.data());
  std::string received((const char*)name.data());
  check_name(received.c_str());
  unsigned char size[4] = {0};
  read_exact(s, 4, size);
  const std::string& target = save_name.empty() ? received : save_name;
  FILE* f = sandbox_Allows(target.c_str()) ? fopen(target.c_str(), "wb") : nullptr;
  if (!f) err("SocketGetFile: couldn't open file for writing!");
  // The peer's size is not trusted for an allocation: the contents go through in pieces,
  // and a connection that stops early ends the file there.
  uint32_t left = le32(size);
  unsigned char piece[4096];
  while (left > 0) {
    // A size of 10000 is read as 4096, 4096 and 1808 bytes.
    int n = left < sizeof piece ? (int)left : (int)sizeof piece;
    if (!read_exact(s, n, piece)) break;
    fwrite(piece, 1, n, f);
    left -= n;
  }
  fclose(f);
  return target;
}

}  // namespace h3
