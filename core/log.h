// The line log h3.txt, the shared formatter va, and the one fatal-error path err.
// err never returns: it logs, closes the video, shuts SDL down and ends the process.
#pragma once

#include <stdexcept>
#include <string>

namespace h3 {

extern bool log_on;
extern bool logconsole;

// Installed by the video layer at start (sdl_Close); err calls it before shutting down.
extern void (*vid_Close)();

void log_Init(bool on);
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
char* va(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void err(const char* format, ...) __attribute__((format(printf, 1, 2)));
// err with a message that is not a format (compiler texts, script texts).
[[noreturn]] void err_text(const char* message);

// Script execution errors raised outside the interpreter (bad handles, bad fonts, ...):
// the interpreter installs its error function, which appends the running function, file
// and line; until it exists they are plain fatal errors. The hook must not return.
extern void (*script_error_hook)(const char* message);
[[noreturn]] void script_err(const char* format, ...) __attribute__((format(printf, 1, 2)));

void showMessageBox(const char* message);
void writeToConsole(const char* text);
void initConsole();

// Tests replace the end of the process with a handler. It runs after the message has been
// logged and must not return (throw instead); if it does return, the process ends anyway.
using FatalHandler = void (*)(const char* message);
void err_SetHandler(FatalHandler handler);

// What the throwing handler of the tests carries.
struct FatalError : std::runtime_error {
  explicit FatalError(const char* message) : std::runtime_error(message) {}
};
[[noreturn]] void err_ThrowHandler(const char* message);

}  // namespace h3
