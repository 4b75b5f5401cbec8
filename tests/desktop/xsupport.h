// Desktop test helpers: the real program run on a screen of the X server that
// scripts/desktop_tests.sh starts (DISPLAY), its window found, looked at and typed into
// with xdotool, and pictures of it taken with xwd.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace h3test {

// A picture as 8-bit channels with the precision the X server keeps in each.
struct Picture {
  int width = 0, height = 0;
  int bits[3] = {8, 8, 8};           // significant bits of red, green, blue
  std::vector<unsigned char> rgb;    // 3 bytes a pixel, at full 8-bit scale
  bool ok = false;
  const unsigned char* at(int x, int y) const { return &rgb[((size_t)y * width + x) * 3]; }
};

// The game folder, the program running in it on one screen, and its window.
class Game {
 public:
  // Screen 0 is 1280x800 at 24 bits, 1 is 1920x1080 at 24, 2 is 800x600 at 16.
  Game(const std::string& dir, int screen, const std::string& env = "");
  ~Game();
  // Whether the game showed its first page; window() is empty when it opened full screen.
  bool found() const { return started_; }
  std::string window() const { return window_; }
  // The window's size as the X server has it.
  void Size(int& w, int& h) const;
  // xdotool arguments run on this screen (after the game has the keyboard focus).
  void Xdo(const std::string& args) const;
  Picture Shot(bool root = false) const;
  // Waits until the log has a line starting with `prefix`, and returns that line.
  std::string WaitForLog(const std::string& prefix, double seconds = 10) const;
  // Presses Escape, which the test game takes for its end, and waits for the program.
  int Quit();
  std::string log() const;

 private:
  std::string dir_, display_, window_;
  pid_t pid_ = -1;
  bool started_ = false;
};

// Whether the tests have an X server to run on.
bool HaveDisplay();

// The screen's display name, e.g. ":7.2".
std::string ScreenDisplay(int screen);

// Runs a shell command and returns its standard output.
std::string Shell(const std::string& command);

}  // namespace h3test
