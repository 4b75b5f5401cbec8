// Desktop test helpers: starting the program, xdotool, and reading xwd's window dumps.
#include "xsupport.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "support/fixtures.h"

namespace h3test {

namespace {

// Runs the game as a child process on one X screen and lets tests drive and watch it from outside.
// The constructor forks a shell that turns into the game, polls the log for its window line, then
// asks xdotool for the window id, which Xdo, Size and Shot hand to command-line tools through
// Shell. What the game reports comes back through its log file, read afresh on each poll. A
// positive pid_ means a child still has to be reaped, so the code that reaps it early resets it to
// -1.
void Pause(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The first byte is widened before the shift, since 0x80 or more shifted by 24 would not fit an
// int.
uint32_t Big32(const unsigned char* p) { return (uint32_t)p[0] << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

// Gives the shift that brings a channel down to bit 0: 0xF800 gives 11. A zero mask ends the loop
// at once and gives 0.
int LowBit(uint32_t mask) {
  int n = 0;
  while (mask && !(mask & 1)) {
    mask >>= 1;
    n++;
  }
  return n;
}

int BitCount(uint32_t mask) { return __builtin_popcount(mask); }

// An XWD file (ZPixmap, TrueColor) as a picture.
Picture ReadXwd(const std::string& bytes) {
  Picture pic;
  const unsigned char* b = reinterpret_cast<const unsigned char*>(bytes.data());
  // Field 19, the last one read, ends at byte 80, so this check keeps every header read inside the
  // buffer.
  if (bytes.size() < 100) return pic;
  auto field = [&](int i) { return Big32(b + 4 * i); };
  uint32_t header = field(0), format = field(2), width = field(4), height = field(5), order = field(7);
  uint32_t bpp = field(11), line = field(12), masks[3] = {field(14), field(15), field(16)}, ncolors = field(19);
  if (format != 2 || (bpp != 16 && bpp != 32)) return pic;
  // Pixels start after the header, whose stated size varies, and a colour table of 12 bytes an
  // entry.
  size_t data = header + (size_t)ncolors * 12;
  if (bytes.size() < data + (size_t)line * height) return pic;
  pic.width = (int)width;
  pic.height = (int)height;
  for (int c = 0; c < 3; c++) pic.bits[c] = BitCount(masks[c]);
  pic.rgb.resize((size_t)width * height * 3);
  for (uint32_t y = 0; y < height; y++)
    for (uint32_t x = 0; x < width; x++) {
      const unsigned char* p = b + data + (size_t)y * line + x * (bpp / 8);
      uint32_t v = 0;
      // Order 0 means the lowest byte comes first; otherwise the index runs backwards, so the
      // bytes F8 00 become 0xF800.
      for (uint32_t i = 0; i < bpp / 8; i++) v |= (uint32_t)p[order == 0 ? i : bpp / 8 - 1 - i] << (8 * i);
      for (int c = 0; c < 3; c++) {
        uint32_t level = (v & masks[c]) >> LowBit(masks[c]);
        // The low bits stay zero: a full 5-bit level, 31, becomes 248 and not 255.
        pic.rgb[((size_t)y * width + x) * 3 + c] = (unsigned char)(level << (8 - pic.bits[c]));
      }
    }
  pic.ok = true;
  return pic;
}

}  // namespace

// The exit status is dropped, so callers judge by the output; it is empty when the pipe can't be
// opened.
std::string Shell(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

bool HaveDisplay() {
  const char* d = getenv("DISPLAY");
  return d && d[0];
}

std::string ScreenDisplay(int screen) {
  std::string d = getenv("DISPLAY") ? getenv("DISPLAY") : "";
  size_t colon = d.rfind(':');
  // Searching from the colon spares dots in a host name: "a.b:7.0" for screen 2 becomes "a.b:7.2".
  size_t dot = d.find('.', colon == std::string::npos ? 0 : colon);
  if (dot != std::string::npos) d.erase(dot);
  return d + "." + std::to_string(screen);
}

Game::Game(const std::string& dir, int screen, const std::string& env) : dir_(dir), display_(ScreenDisplay(screen)) {
  // With exec the shell is replaced, so pid_ is the game's own process for kill and waitpid. env
  // stays unquoted to let it carry several assignments.
  std::string cmd = "cd '" + dir + "' && exec env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy DISPLAY=" + display_ + " " +
                    env + " '" + H3_BINARY + "' >.stdout 2>.stderr";
  pid_ = fork();
  if (pid_ == 0) {
    execl("/bin/sh", "sh", "-c", cmd.c_str(), (char*)nullptr);
    // If exec fails, the child must leave here and not go on running the tests as a second copy.
    _exit(127);
  }
  // The game logs "window ..." after its first page; its window (none that xdotool finds by
  // class when it opened full screen) is there by then.
  double end = Now() + 20;
  while (Now() < end && log().find("window ") == std::string::npos) {
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
      // The child is reaped already; its number could be reused, so the destructor must not signal
      // it.
      pid_ = -1;
      return;
    }
    Pause(0.05);
  }
  started_ = log().find("window ") != std::string::npos;
  for (int tries = 0; started_ && tries < 10 && window_.empty(); tries++) {
    std::string found = Shell("DISPLAY=" + display_ + " xdotool search --onlyvisible --class halda3 2>/dev/null");
    window_ = found.substr(0, found.find('\n'));
    if (window_.empty()) Pause(0.1);
  }
}

Game::~Game() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

void Game::Size(int& w, int& h) const {
  std::string geometry = Shell("DISPLAY=" + display_ + " xdotool getwindowgeometry --shell " + window_);
  w = h = 0;
  size_t at = geometry.find("WIDTH=");
  if (at != std::string::npos) w = atoi(geometry.c_str() + at + 6);
  at = geometry.find("HEIGHT=");
  if (at != std::string::npos) h = atoi(geometry.c_str() + at + 7);
}

void Game::Xdo(const std::string& args) const {
  // There is no window manager: the window is given the keyboard focus first (a full-screen
  // one has it already).
  std::string focus = window_.empty() ? "" : "windowfocus --sync " + window_ + " ";
  Shell("DISPLAY=" + display_ + " xdotool " + focus + args + " 2>&1");
}

Picture Game::Shot(bool root) const {
  // Two pages apart, so the last flip has reached the server.
  Pause(0.2);
  return ReadXwd(Shell("xwd -silent -display " + display_ + (root ? " -root" : " -id " + window_)));
}

std::string Game::log() const { return ReadFile(dir_ + "/h3.txt"); }

std::string Game::WaitForLog(const std::string& prefix, double seconds) const {
  double end = Now() + seconds;
  do {
    // The last complete line that starts with the prefix.
    std::string text = log(), found;
    // Only lines ended by a newline count, so one still being written is left for the next poll.
    for (size_t start = 0, stop; (stop = text.find('\n', start)) != std::string::npos; start = stop + 1)
      if (text.compare(start, prefix.size(), prefix) == 0) found = text.substr(start, stop - start);
    if (!found.empty()) return found;
    Pause(0.05);
  } while (Now() < end);
  return std::string();
}

// Returns the exit code, or -1 when nothing runs, a signal ended the game, or ten seconds pass.
int Game::Quit() {
  if (pid_ <= 0) return -1;
  Xdo("key Escape");
  double end = Now() + 10;
  int status = 0;
  while (Now() < end) {
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    Pause(0.05);
  }
  return -1;  // the destructor ends it
}

}  // namespace h3test
