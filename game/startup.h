// Process start-up, the outer loop over maps, the event pump and the page show.
// The settings below are plain globals that halda.cfg overrides once at start.
#pragma once

#include "compiler/HCCompiler.h"
#include "graphics/video.h"
#include "runtime/HCCore.h"

namespace h3 {

extern bool sound;
extern int soundengine;
extern bool releasemode;
extern bool decompile;
extern bool editcode;

int main(int argc, char** argv);
void xmain(int argc, char** argv);
void LoadConfig();
void InitVideo();
void DisplayCompileImage();

}  // namespace h3
