// The socket layer under the socket builtins, and the message format written over it.
// The layer here is empty: nothing is sent or received and every operation has a fixed result.
#pragma once

#include <string>

namespace h3 {

// A stream connection. The base class is this system's layer: it connects nowhere,
// reports every write as sent, never receives, always has "data ready" and is never
// connected. A working layer derives from it.
class Socket {
 public:
  static const int kClientPort = 45150;
  Socket() = default;
  Socket(const char* host, int port) {}
  virtual ~Socket() = default;
  virtual int write(int n, const void* bytes) { return 1; }
  // Receives exactly n bytes into buffer; the number of bytes received (0 here).
  virtual int blockread(int n, void* buffer) { return 0; }
  virtual int dataready() { return 1; }
  virtual int connected() { return 0; }
};

// The listening side. accept() returns this layer's fixed answer without waiting.
class ServerSocket {
 public:
  static const int kAccepted = (int)0xDEADBEEF;
  virtual ~ServerSocket() = default;
  virtual int accept() { return kAccepted; }
};

// Script socket values: non-zero numbers for the sockets of a table of ours, so a stale
// or made-up value is an execution error instead of a wild pointer. The value
// GetConnection hands out (ServerSocket::kAccepted) names a fixed unconnected socket.
int sock_Register(Socket* socket);
// Null for 0 and for values that name no socket.
Socket* sock_Find(int value);
// Destroys the socket; 0 and unknown values do nothing.
void sock_Close(int value);
// The listening socket, created on first use.
ServerSocket& sock_Server();

// URL fetches of this layer: the empty text and image handle -1.
std::string sock_UrlText(const std::string& url);
int sock_UrlImage(const std::string& url);

// Messages (all integers little-endian):
//   int    '1', 32-bit value
//   string '3', 16-bit length n (at most 4095), n bytes
//   file   16-bit name length m, m bytes of name, 32-bit size s, s bytes (no type byte)
const int kMaxSocketString = 4095;
void sock_SendInt(Socket& s, int value);
// 0 when nothing was received; another type byte is fatal.
int sock_GetInt(Socket& s);
// Longer than kMaxSocketString is fatal.
void sock_SendString(Socket& s, const std::string& text);
// Empty when nothing was received; another type byte or a length above the limit is fatal.
std::string sock_GetString(Socket& s);
void sock_SendFile(Socket& s, const std::string& name, const std::string& contents);
// Receives a file message and writes it to save_name, or to the received name when
// save_name is empty; both names are checked with check_name before anything is written.
// Returns the name written, or the empty text when no name length could be read.
std::string sock_GetFile(Socket& s, const std::string& save_name,
                         void (*check_name)(const char* path));

}  // namespace h3
