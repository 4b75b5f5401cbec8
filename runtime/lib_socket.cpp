// The socket builtins: fixed results, there is no network layer behind them.
// Stubs so far: each reads its arguments and returns 0 or the empty string.
#include "runtime/HCCore.h"
#include "runtime/builtins.h"

namespace h3 {

void hc_Connect() {
  SkipArgs("3");
  hc->int_return = 0;
}

void hc_GetConnection() {
  hc->int_return = 0;
}

void hc_SocketConnected() {
  SkipArgs("1");
  hc->int_return = 0;
}

void hc_SocketHasData() {
  SkipArgs("1");
  hc->int_return = 0;
}

void hc_SocketGetString() {
  SkipArgs("1");
  hc->string_return = "";
}

void hc_SocketSendString() {
  SkipArgs("13");
}

void hc_SocketClose() {
  SkipArgs("1");
}

void hc_SocketSendInt() {
  SkipArgs("11");
}

void hc_SocketGetInt() {
  SkipArgs("1");
  hc->int_return = 0;
}

// 204 has no handler of its own: it runs the one of GetUrlText.
void hc_SocketSendFloat() { hc_GetUrlText(); }

// 205 has no handler of its own: it runs the one of GetUrlText.
void hc_SocketGetFloat() { hc_GetUrlText(); }

void hc_GetUrlText() {
  SkipArgs("3");
  hc->string_return = "";
}

void hc_GetUrlImage() {
  SkipArgs("3");
  hc->int_return = 0;
}

void hc_SocketSendFile() {
  SkipArgs("13");
}

void hc_SocketGetFile() {
  SkipArgs("13");
  hc->string_return = "";
}

}  // namespace h3
