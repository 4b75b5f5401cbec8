// The breakpoint window: DebugBreakpoint freezes the game clock and shows the chain of
// running script functions over the last frame until Escape is pressed.
#pragma once

#include <string>
#include <vector>

namespace h3 {

// A framed screen window with a title bar, drawn onto the screen.
class Window {
 public:
  int x1, y1, x2, y2;  // the frame's corners on the screen
  std::string title;

  Window(int x1, int y1, int x2, int y2, const std::string& title)
      : x1(x1), y1(y1), x2(x2), y2(y2), title(title) {}
  virtual ~Window() = default;
  // Draws inside the content rectangle; the screen is clipped to it meanwhile.
  virtual void rendercontent(int x, int y, int width, int height) {}
  // Frame, title bar, title, then the content.
  void render();
  // The title-bar colour of column i of n: a gradient from (10, 36, 106) to (166, 202, 240).
  static int mix(int i, int n);
};

// The running script functions, innermost first, as "name - file(line)".
std::vector<std::string> StackTraceLines();

class StackTrace : public Window {
 public:
  using Window::Window;
  // White at 50 % lucency, then the chain of running functions in black.
  void rendercontent(int x, int y, int width, int height) override;
};

// Blocks until key Escape is down, one frame at least; game time (everything but
// systemtime, which is put back afterwards) does not advance meanwhile.
void DebugBreakpoint(const char* message);

}  // namespace h3
