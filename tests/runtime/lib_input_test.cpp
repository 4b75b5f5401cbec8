// The control builtins from bytecode: key and button hooks call script functions by name,
// bindings and unpressing reach the input layer.
#include <SDL.h>
#include <gtest/gtest.h>

#include "hc_asm.h"
#include "bytecode/tables.h"
#include "input/controls.h"
#include "input/keyboard.h"
#include "support/fixtures.h"

namespace {

using namespace h3;
using namespace h3test;

// Builds a whole statement: the opcode, the builtin's number, then the arguments in the order
// given.
Code Call(int builtin, std::initializer_list<Code> args) {
  Code c;
  c.B(opLIBFUNC).B(builtin);
  for (const Code& a : args) c.Add(a);
  return c;
}
Code Int(int v) { return E({Imm(v)}); }
Code Str(const char* s) { return T({Lit(s)}); }

// The statements are copied into a vector that the lambda captures by value, because an
// initializer_list does not own its elements and the lambda may run after it is gone.
Func Body(const char* name, std::initializer_list<Code> statements) {
  std::vector<Code> list(statements);
  return {name, "", -1, [list](Code& c) {
            for (const Code& s : list) c.Add(s);
            c.Add(Return());
          }};
}

TEST(ControlBuiltins, HooksRunTheirScriptFunctionsByName) {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) {
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
  }
  ScratchDir dir;
  Interp in(SystemXHC({}, {}, {
      Body("setup", {Call(lib_HookKey, {Int(SCAN_ENTER), Str("OnEnter")}),
                     Call(lib_HookButton, {Int(2), Str("onb2")}),
                     Call(lib_SetButtonKey, {Int(2), Int(30)}),
                     Call(lib_SetButtonJB, {Int(2), Int(12)}),
                     Call(lib_HookKey, {Int(SCAN_SPACE), Str("nosuchfunction")})}),
      Body("onenter", {LogT(Str("enter"))}),
      Body("onb2", {LogT(Str("b2")), Call(lib_Unpress, {Int(2)})}),
  }));
  // Setup succeeds although one hook names a function that does not exist, so a bad name is no
  // error when the hook is set.
  ASSERT_EQ(in.Run("setup"), "");
  EXPECT_EQ(k_b2, 30);
  EXPECT_EQ(j_b2, 12);

  SDL_Event e = {};
  e.type = e.key.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_RETURN;
  SDL_PushEvent(&e);
  // SDL_PushEvent copies the event into the queue, so the same struct can be changed and pushed
  // again.
  e.key.keysym.sym = SDLK_SPACE;  // hooked to a missing function: skipped
  SDL_PushEvent(&e);
  UpdateKeyboard();

  // Key 30 was bound to button 2 in setup, so marking it as down makes UpdateControls run onb2.
  keys[30] = 128;
  UpdateControls();
  EXPECT_EQ(b2, 0) << "the hook unpressed it";
  EXPECT_EQ(kill_b2, 1);
  // "OnEnter" reached the function onenter, so the lookup ignores case. Each hook logged once.
  EXPECT_EQ(ReadFile("h3.txt"), "enter\nb2\n");
  // The key states are global and outlive this test, so they are released here.
  keys[30] = 0;
  keys[SCAN_ENTER] = keys[SCAN_SPACE] = 0;
}

}  // namespace
