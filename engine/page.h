// The page show that ends every frame: timer hook, script sprites, the frame cap, flip, and
// the test harness's fixed-tick advance and frame limit.
#pragma once

#include <cstdint>

namespace h3 {

// Test harness: HALDA3_MAX_FRAMES ends the program after that many page flips.
extern int max_frames;
// The pages shown so far.
extern int frames_shown;

// halda.cfg's maxfps: pages are shown at most this many times a second; 0 shows them as
// fast as they come. There is no waiting under HALDA3_FIXED_TICKS.
extern int maxfps;

void ShowPage();

// The frame cap's arithmetic, in microseconds of a steady clock: how long to wait before
// showing a page at `now`. `next` is the earliest time of the page after it (0 before the
// first page). A page more than one frame late starts the schedule afresh, so a stall is
// not followed by a burst of pages.
int64_t page_Delay(int64_t now, int64_t& next, int fps);

}  // namespace h3
