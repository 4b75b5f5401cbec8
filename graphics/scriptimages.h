// The images scripts hold: shells and the images whose pixels they share, kept alive and
// valid for as long as a script can reach them (also across changes of the video mode).
#pragma once

namespace h3 {

class image;

// ImageForHandle (a bad handle is its script error). A shell cut from the screen is first
// aimed at the screen as it is now: a mode change rebuilds the back buffer it pointed into.
image* ScriptImage(int handle);

// A w x h shell sharing src's pixels from (x, y), with src's pitch. The caller has checked
// that the rectangle lies inside src.
image* MakeShell(int x, int y, int w, int h, image* src);

// Destroys an image a script frees. An image whose pixels shells still share only goes when
// the last of them does.
void DestroyScriptImage(image* img);

}  // namespace h3
