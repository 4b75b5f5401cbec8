// The breakpoint and its stack-trace window. The window is drawn straight onto the screen
// over a copy of the frame that was showing when the breakpoint was hit.
#include "runtime/debugger.h"

#include <memory>

#include "core/timer.h"
#include "engine/page.h"
#include "graphics/draw.h"
#include "graphics/font.h"
#include "graphics/image.h"
#include "input/controls.h"
#include "input/keyboard.h"
#include "runtime/HCCore.h"

namespace h3 {

int Window::mix(int i, int n) {
  if (n == 0) n = 1;
  return MakeColor(156 * i / n + 10, 166 * i / n + 36, 134 * i / n + 106);
}

void Window::render() {
  Box(x1, y1, x2, y2, 0, screen);
  for (int i = x1 + 1; i <= x2 - 1; i++) VLine(i, y1 + 1, y1 + 9, mix(i - x1, x2 - x1), screen);
  GotoXY(x1 + 2, y1 + 2);
  print_string(title.c_str(), screen);
  screen->SetClip(x1 + 1, y1 + 10, x2 - 1, y2 - 1);
  rendercontent(x1, y1, x2 - x1, y2 - y1);
  screen->SetClip(0, 0, screen->width - 1, screen->height - 1);
}

std::vector<std::string> StackTraceLines() {
  std::vector<std::string> lines;
  if (!hc) return lines;
  // The innermost function stands at the running code's position, each outer one where
  // the function it called returns to. Both are just past the call, which may be the start
  // of the next statement, so the byte before names the calling statement.
  int core = hc->current_core, offset = hc->pc();
  for (const HCCore::CallFrame* frame = hc->call_top; frame; frame = frame->caller) {
    const std::vector<function_t>& table = hc->functions[frame->core];
    std::string name = frame->index >= 0 && frame->index < (int)table.size() ? table[frame->index].name : "?";
    std::string file;
    int line = 0;
    if (SourceLocation(core, offset > 0 ? offset - 1 : offset, file, line))
      lines.push_back(name + " - " + file + "(" + std::to_string(line) + ")");
    else
      lines.push_back(name + " - offset " + std::to_string(offset));
    core = frame->return_core;
    offset = frame->return_pc;
  }
  return lines;
}

void StackTrace::rendercontent(int x, int y, int width, int height) {
  int old = SetLucent(50);
  Rect(x, y, x + width, y + height, MakeColor(255, 255, 255), screen);
  SetLucent(old);
  int saved_color = text_color;
  TextColor(0);
  int row = y + 12;
  for (const std::string& line : StackTraceLines()) {
    GotoXY(x + 3, row);
    print_string(line.c_str(), screen);
    row += kSmallFontHeight + 1;
  }
  TextColor(saved_color);
}

void DebugBreakpoint(const char* message) {
  (void)message;  // not displayed
  engine_paused = true;
  int saved_time = systemtime;
  SetLucent(0);
  // Freed also when a fatal error unwinds the wait (tests throw).
  std::unique_ptr<image> frame(new image(screen->width, screen->height));
  Blit(0, 0, screen, frame.get());
  StackTrace window(3, 3, 180, 80, "Stack Trace");
  do {
    UpdateControls();
    Blit(0, 0, frame.get(), screen);
    window.render();
    ShowPage();
  } while (!keys[SCAN_ESC]);
  keys[SCAN_ESC] = 0;
  systemtime = saved_time;
  engine_paused = false;
}

}  // namespace h3
