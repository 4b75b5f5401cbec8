// The script font table: numbers count up from 1 and are not reused, so a freed font's
// number stays invalid instead of naming a later font.
#include "runtime/scriptfonts.h"

#include <map>
#include <memory>

#include "core/log.h"
#include "graphics/font.h"

namespace h3 {

namespace {
std::map<int, std::unique_ptr<Font>>& Fonts() {
  static std::map<int, std::unique_ptr<Font>> fonts;
  return fonts;
}
int next_font = 1;
}  // namespace

int font_Add(Font* font) {
  if (next_font <= 0) next_font = 1;  // after two thousand million loads
  Fonts()[next_font].reset(font);
  return next_font++;
}

Font* font_Get(int number, const char* builtin) {
  if (number == 0) return nullptr;
  auto it = Fonts().find(number);
  if (it == Fonts().end()) script_err("%s() - invalid font (%d)", builtin, number);
  return it->second.get();
}

void font_Free(int number, const char* builtin) {
  if (number == 0) return;
  font_Get(number, builtin);
  Fonts().erase(number);
}

}  // namespace h3
