// Screenshots: the test harness's (with HALDA3_SCREENSHOT=file.png set, the last frame
// shown is written to that file when the video layer closes) and the screenshot key's.
#pragma once

#include <string>
#include <vector>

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
// HALDA3_SCREENSHOT_FRAMES (a comma-separated list of page numbers, counted from 1 as
// HALDA3_MAX_FRAMES counts them): the frames of those pages are written as well, under the
// HALDA3_SCREENSHOT name with "-N" before its extension. Read once at start; a list that is
// not page numbers, or one without HALDA3_SCREENSHOT, is a fatal error.
void screenshot_InitFrames();
// Called after every flip with the number of the page just shown.
void screenshot_Page(int page);
// The name of page's screenshot: "shot.png" and 120 give "shot-120.png".
std::string screenshot_FrameName(const std::string& base, int page);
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
