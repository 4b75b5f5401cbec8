// Input test helpers: SDL's event queue under the headless driver, synthetic key events,
// a clean input state and a recorder for hooked script functions.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace h3test {

// Names of the hooked functions run since the last Reset, in order.
extern std::vector<std::string> hooks_run;

// Starts SDL's video (for its event queue) once, and resets all input state per test.
class InputTest : public testing::Test {
 protected:
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;
};

// Queues a key event; the next UpdateKeyboard or UpdateControls delivers it.
void PushKey(SDLKey key, bool down);
void PushMouseButton(int button, bool down);
// A key press and its release, delivered at once.
void Tap(SDLKey key);
// The joystick's buttons as held from now on (the others released).
void HoldJoyButtons(std::initializer_list<int> buttons);

}  // namespace h3test
