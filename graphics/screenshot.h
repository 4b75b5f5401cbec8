// Screenshots: the test harness's (with HALDA3_SCREENSHOT=file.png set, the last frame
// shown is written to that file when the video layer closes) and the screenshot key's.
#pragma once

#include <string>

namespace h3 {

class image;

// Keep a copy of every frame flipped even without HALDA3_SCREENSHOT (set on a desktop,
// where the screenshot key may ask for it at any time).
extern bool screenshot_keep;

// Keeps a copy of the frame just flipped, if a screenshot was asked for.
void screenshot_Capture(const image* frame);
// Writes the last frame flipped (the screen as it is if none was) to the file that
// HALDA3_SCREENSHOT names; does nothing when it is unset or empty.
void screenshot_Write();
// Drops the kept frame.
void screenshot_Forget();
// Writes the last frame flipped (the screen as it is if none was kept) to the first free
// screenshot-NNNN.png in the working directory and logs its name; returns the name, or an
// empty text when nothing was written.
std::string screenshot_TakeNumbered();

// Writes the image as an 8-bit RGB PNG, each pixel's colour read with GetColor (so the
// image must be in the current depth). False, with a line on standard error, if it cannot.
bool WritePNG(const char* path, const image* img);

}  // namespace h3
