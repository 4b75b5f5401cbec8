// The page show that ends every frame: timer hook, script sprites, flip, and the test
// harness's fixed-tick advance and frame limit.
#pragma once

namespace h3 {

// Test harness: HALDA3_MAX_FRAMES ends the program after that many page flips.
extern int max_frames;
extern int frames_shown;

void ShowPage();

}  // namespace h3
