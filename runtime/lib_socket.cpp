// The socket builtins over the socket layer of runtime/sockets: typed messages, file
// transfer and URL fetches. This layer sends nothing and receives nothing.
#include <vector>

#include "core/log.h"
#include "files/vfile.h"
#include "runtime/HCCore.h"
#include "runtime/builtins.h"
#include "runtime/files_table.h"
#include "runtime/sockets.h"

namespace h3 {

namespace {
int Int() { return hc->ResolveOperand(); }
std::string Str() { return hc->ResolveString().c_str(); }

// Socket values are ours, so a value that names no socket is an execution error.
Socket& SocketFor(int value, const char* name) {
  Socket* s = sock_Find(value);
  if (!s) script_err("%s() - invalid socket (%d)", name, value);
  return *s;
}

void CheckPath(const char* path) { EnforceNoDirectories(string(path)); }
}  // namespace

void hc_Connect() { hc->int_return = sock_Register(new Socket(Str().c_str(), Socket::kClientPort)); }

void hc_GetConnection() { hc->int_return = sock_Server().accept(); }

void hc_SocketConnected() { hc->int_return = SocketFor(Int(), "SocketConnected").connected(); }

void hc_SocketHasData() { hc->int_return = SocketFor(Int(), "SocketHasData").dataready(); }

void hc_SocketSendInt() {
  int s = Int();
  int n = Int();
  sock_SendInt(SocketFor(s, "SocketSendInt"), n);
}

void hc_SocketGetInt() { hc->int_return = sock_GetInt(SocketFor(Int(), "SocketGetInt")); }

void hc_SocketSendString() {
  int s = Int();
  std::string text = Str();
  sock_SendString(SocketFor(s, "SocketSendString"), text);
}

void hc_SocketGetString() { hc->string_return = sock_GetString(SocketFor(Int(), "SocketGetString")).c_str(); }

void hc_SocketClose() {
  int s = Int();
  if (s == 0) return;
  SocketFor(s, "SocketClose");
  sock_Close(s);
}

// 204 has no handler of its own: it runs the one of GetUrlText.
void hc_SocketSendFloat() { hc_GetUrlText(); }

// 205 has no handler of its own: it runs the one of GetUrlText.
void hc_SocketGetFloat() { hc_GetUrlText(); }

void hc_GetUrlText() { hc->string_return = sock_UrlText(Str()).c_str(); }

void hc_GetUrlImage() { hc->int_return = sock_UrlImage(Str()); }

void hc_SocketSendFile() {
  int s = Int();
  std::string name = Str();
  Socket& socket = SocketFor(s, "SocketSendFile");
  CheckPath(name.c_str());
  VFILE* f = vopen(name.c_str());
  if (!f)
    err("ehhhhhh here's a tip. SocketSendFile can't send a file that doesnt exist (you tried to send %s)",
        name.c_str());
  std::vector<char> contents(filesize(f));
  int got = contents.empty() ? 0 : vread(contents.data(), (int)contents.size(), f);
  vclose(f);
  sock_SendFile(socket, name, std::string(contents.begin(), contents.begin() + (got > 0 ? got : 0)));
}

void hc_SocketGetFile() {
  int s = Int();
  std::string save = Str();
  hc->string_return = sock_GetFile(SocketFor(s, "SocketGetFile"), save, CheckPath).c_str();
}

}  // namespace h3
