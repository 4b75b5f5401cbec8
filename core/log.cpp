// Log lines, va and err. The log file is opened and closed for every line so that it
// is complete up to the last line even when the process dies.
#include "core/log.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

// Weak, so that a program that links no SDL (the script checker) needs none for err; in
// every program that starts SDL the reference is bound as usual.
#pragma weak SDL_Quit

namespace h3 {

bool log_on = false;
bool logconsole = false;
void (*vid_Close)() = nullptr;

static const char* const kLogFile = "h3.txt";
static FatalHandler fatal_handler = nullptr;

void log_Init(bool on) {
  remove(kLogFile);
  log_on = on;
}

// One line appended to the log file. A line that does not fit on the disk is cut off
// again, so the file holds whole lines only; false sends the line to standard output.
static bool log_ToFile(const char* line) {
  int fd = open(kLogFile, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  struct stat st;
  off_t before = fstat(fd, &st) == 0 ? st.st_size : -1;
  std::string text = std::string(line) + "\n";
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += (size_t)n;
  }
  bool ok = done == text.size();
  if (!ok && before >= 0) {
    int cut = ftruncate(fd, before);  // if even this fails, nothing more can be done
    (void)cut;
  }
  return close(fd) == 0 && ok;
}

void log(const char* format, ...) {
  static char buf[4096];
  va_list ap;
  va_start(ap, format);
  vsnprintf(buf, sizeof buf, format, ap);  // longer messages are cut, never overrun
  va_end(ap);
  if (!log_on) return;
  if (!log_ToFile(buf)) {
    printf("%s\n", buf);
    fflush(stdout);
  }
  // The text and its newline go out apart: a message cut at the buffer's end would lose its
  // newline inside va's buffer of the same size, and run into the next line.
  if (logconsole) {
    writeToConsole(buf);
    writeToConsole("\n");
  }
}

char* va(const char* format, ...) {
  static char buf[4096];
  va_list ap;
  va_start(ap, format);
  vsnprintf(buf, sizeof buf, format, ap);
  va_end(ap);
  return buf;
}

void err_SetHandler(FatalHandler handler) { fatal_handler = handler; }

void err_ThrowHandler(const char* message) { throw FatalError(message); }

[[noreturn]] static void err_finish(const char* msg) {
  if (vid_Close) vid_Close();
  if (msg[0]) {
    showMessageBox(msg);
    log("Exiting: %s", msg);
    fprintf(stderr, "%s\n", msg);
    fflush(stderr);
  }
  if (fatal_handler) fatal_handler(msg);
  if (SDL_Quit) SDL_Quit();
  // exec replaces the process without flushing stdio: write out every open stream (the
  // scripts' files among them) so nothing a game wrote is lost.
  fflush(nullptr);
  // Hand the console back to its menu program; everywhere else this fails and we exit.
  if (chdir("/usr/gp2x") == 0) execl("/usr/gp2x/gp2xmenu", "/usr/gp2x/gp2xmenu", (char*)nullptr);
  exit(msg[0] ? 1 : 0);
}

// The message is never cut: a script error carries its location after the message, and a
// fixed buffer would lose exactly that part.
void err(const char* format, ...) {
  va_list ap, size_ap;
  va_start(ap, format);
  va_copy(size_ap, ap);
  int n = vsnprintf(nullptr, 0, format, size_ap);
  va_end(size_ap);
  std::string message(n > 0 ? n : 0, '\0');
  if (n > 0) vsnprintf(&message[0], (size_t)n + 1, format, ap);
  va_end(ap);
  err_finish(message.c_str());
}

void err_text(const char* message) {
  std::string copy = message ? message : "";  // the text may live in va's buffer, which err reuses
  err_finish(copy.c_str());
}

void (*script_error_hook)(const char* message) = nullptr;

void script_err(const char* format, ...) {
  char buf[4096];
  va_list ap;
  va_start(ap, format);
  vsnprintf(buf, sizeof buf, format, ap);
  va_end(ap);
  if (script_error_hook) script_error_hook(buf);
  err_text(buf);
}

void showMessageBox(const char*) {}

void writeToConsole(const char* text) {
  fputs(text, stdout);
  fflush(stdout);
}

void initConsole() {}

}  // namespace h3
