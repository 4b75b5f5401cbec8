// The test harness's screenshot: with HALDA3_SCREENSHOT=file.png set, the last frame shown
// is written to that file as a PNG when the video layer closes (every end of the program).
#pragma once

namespace h3 {

class image;

// Keeps a copy of the frame just flipped, if a screenshot was asked for.
void screenshot_Capture(const image* frame);
// Writes the last frame flipped (the screen as it is if none was) to the file that
// HALDA3_SCREENSHOT names; does nothing when it is unset or empty.
void screenshot_Write();
// Drops the kept frame.
void screenshot_Forget();

// Writes the image as an 8-bit RGB PNG, each pixel's colour read with GetColor (so the
// image must be in the current depth). False, with a line on standard error, if it cannot.
bool WritePNG(const char* path, const image* img);

}  // namespace h3
