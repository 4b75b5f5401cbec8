// Process start-up, the outer loop over maps, the event pump and the page show.
// The settings below are plain globals that halda.cfg overrides once at start.
#pragma once

namespace h3 {

class HCCompiler;
class HCCore;

extern int h3_xres;
extern int h3_yres;
extern bool windowmode;
extern bool sound;
extern int soundengine;
extern int gamerate;
extern bool releasemode;
extern bool cheats;
extern bool decompile;
extern bool editcode;
extern int verbose;
extern char mapname[255];
extern int DesktopBPP;
extern HCCompiler* hcc;
extern HCCore* hc;

// Test harness: HALDA3_MAX_FRAMES ends the program after that many page flips.
extern int max_frames;
extern int frames_shown;

int main(int argc, char** argv);
void xmain(int argc, char** argv);
void LoadConfig();
void InitVideo();
void DisplayCompileImage();
void ShowPage();
void HandleMessages();
int getCurrentBpp();
void setWindowTitle(const char* title);

}  // namespace h3
