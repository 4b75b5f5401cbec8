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
extern bool decompile;
extern bool editcode;
extern int verbose;
extern int DesktopBPP;
extern HCCompiler* hcc;
extern HCCore* hc;

int main(int argc, char** argv);
void xmain(int argc, char** argv);
void LoadConfig();
void InitVideo();
void DisplayCompileImage();
int getCurrentBpp();
void setWindowTitle(const char* title);

}  // namespace h3
