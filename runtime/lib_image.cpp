// Image, colour, drawing, font, window, movie and dictionary builtins. Each reads all its
// arguments first, then resolves handles (bad ones are the handle table's script errors).
#include <cstdint>

#include "core/log.h"
#include "engine/globals.h"
#include "engine/map.h"
#include "engine/vsp.h"
#include "files/handles.h"
#include "graphics/draw.h"
#include "graphics/font.h"
#include "graphics/image.h"
#include "graphics/loadimage.h"
#include "graphics/scriptimages.h"
#include "graphics/video.h"
#include "runtime/HCCore.h"
#include "runtime/builtins.h"
#include "runtime/dict.h"
#include "runtime/scriptfonts.h"
#include "runtime/textfuncs.h"

namespace h3 {

namespace {

// Script builtins for images, fonts, windows, movies and dictionaries take their operands from the
// running code through Int and Str, and leave results in the interpreter's int_return or
// string_return through Return. Each read moves the interpreter on, so the reads must follow the
// script's argument order. Handles are then turned into objects, and the work goes to the
// graphics, font, window or dict layer. Builtins with the same argument list share a reader such
// as Shape, Blitter or ReadPrint, which takes the drawing function as a parameter or hands back
// the arguments.
int Int() { return hc->ResolveOperand(); }
// Copies through c_str(), so the text ends at its first zero byte.
std::string Str() { return std::string(hc->ResolveString().c_str()); }
// Only stores the result and does not leave the builtin. The overload picks the field: numbers go
// to int_return, texts to string_return.
void Return(int value) { hc->int_return = value; }
void Return(const std::string& text) { hc->string_return = string(text.c_str()); }

}  // namespace

// --- images ---

void hc_NewImage() {
  // Each operand gets its own statement because C++ does not fix the order in which call arguments
  // are evaluated. With both reads inside the constructor call, a 320 by 200 request could come
  // out as 200 by 320.
  int w = Int();
  int h = Int();
  Return(HandleForImage(new image(w, h)));  // black: new images start zeroed
}

void hc_LoadImage() { Return(HandleForImage(xLoadImage(Str().c_str()))); }
void hc_LoadImage0() { Return(HandleForImage(xLoadImage0(Str().c_str()))); }
void hc_LoadImage8() { Return(HandleForImage(xLoadImage8(Str().c_str()))); }

void hc_DuplicateImage() {
  image* src = ScriptImage(Int());
  image* copy = new image(src->width, src->height);
  // Drawn with the current Blit, so a lucency blends the source over the new image's black.
  Blit(0, 0, src, copy);
  Return(HandleForImage(copy));
}

void hc_ImageShell() {
  int x = Int();
  int y = Int();
  int w = Int();
  int h = Int();
  image* src = ScriptImage(Int());
  // The sums are done in 64 bits because x + w can pass the int range: 2147483647 + 1 would
  // overflow and could slip under the width. A region that ends exactly at the edge passes, and so
  // does a zero width or height.
  if (x < 0 || y < 0 || w < 0 || h < 0 || (int64_t)x + w > src->width || (int64_t)y + h > src->height)
    err("ImageShell() - Bad arguements. x/y+w/h greater than original image dimensions");
  image* shell = MakeShell(x, y, w, h, src);
  Return(HandleForImage(shell));
}

void hc_FreeImage() {
  int handle = Int();
  // The pointer is fetched while the handle still resolves, since it is needed after the handle is
  // given up.
  image* img = ScriptImage(handle);
  // The screen is refused both by its number, 1, and by pointer, so another handle that leads to
  // the same image is caught too.
  if (handle == 1 || img == screen) script_err("FreeImage() - cannot free the screen");
  FreeImageHandle(handle);
  DestroyScriptImage(img);
}

void hc_ImageValid() {
  int handle = Int();
  // Asks the handle table directly, because ScriptImage would raise a script error for the very
  // handles this has to answer 0 for. The range tests come first so that getPointer sees only
  // numbers inside the table.
  Return(handle > 0 && handle < Handle::getHandleCount(Handle::kImage) &&
                 Handle::getPointer(Handle::kImage, handle)
             ? 1
             : 0);
}

void hc_ImageWidth() { Return(ScriptImage(Int())->width); }
void hc_ImageHeight() { Return(ScriptImage(Int())->height); }
// 0 is never a valid image here: ImageValid answers 0 for it.
void hc_GetImageFromClipboard() { Return(0); }
// Copies nothing, but still reads the operand and resolves it, so a bad handle is reported as
// elsewhere.
void hc_CopyImageToClipboard() { ScriptImage(Int()); }

// --- colours and state ---

void hc_MakeColor() {
  int r = Int();
  int g = Int();
  int b = Int();
  Return(MakeColor(r, g, b));
}
void hc_RGB() { hc_MakeColor(); }

// part is 0 for red, 1 for green and 2 for blue. It indexes the array unchecked, so callers must
// stay within that range.
static int ColorPart(int c, int part) {
  int rgb[3];
  GetColor(c, rgb[0], rgb[1], rgb[2]);
  return rgb[part];
}
void hc_GetR() { Return(ColorPart(Int(), 0)); }
void hc_GetG() { Return(ColorPart(Int(), 1)); }
void hc_GetB() { Return(ColorPart(Int(), 2)); }

void hc_MixColor() {
  int c1 = Int();
  int c2 = Int();
  int p = Int();
  // p is the weight of the second colour, held to 0..255: 0 gives the first colour and 255 the
  // second.
  if (p < 0) p = 0;
  if (p > 255) p = 255;
  int a[3], b[3];
  GetColor(c1, a[0], a[1], a[2]);
  GetColor(c2, b[0], b[1], b[2]);
  int mix[3];
  // Each product is divided on its own and rounds down. For 200 and 100 at p = 128 this is 25400 /
  // 255 = 99 plus 12800 / 255 = 50, so 149.
  for (int i = 0; i < 3; i++) mix[i] = a[i] * (255 - p) / 255 + b[i] * p / 255;
  Return(MakeColor(mix[0], mix[1], mix[2]));
}

// This setting stays in force for later blits, unlike the one LucentBlitter makes and takes back.
void hc_SetLucent() { SetLucent(Int()); }

void hc_SetClip() {
  int x1 = Int();
  int y1 = Int();
  int x2 = Int();
  int y2 = Int();
  ScriptImage(Int())->SetClip(x1, y1, x2, y2);
}

void hc_ColorFilter() {
  int filter = Int();
  ColorFilter(filter, ScriptImage(Int()));
}

void hc_SetCustomColorFilter() {
  int c1 = Int();
  int c2 = Int();
  int r1, g1, b1, r2, g2, b2;
  GetColor(c1, r1, g1, b1);
  GetColor(c2, r2, g2, b2);
  // Keeps the first colour and the signed distance to the second, not the second itself: red going
  // from 200 to 50 is stored as 200 and -150.
  cf_r1 = r1;
  cf_g1 = g1;
  cf_b1 = b1;
  cf_rr = r2 - r1;
  cf_gr = g2 - g1;
  cf_br = b2 - b1;
}

// --- drawing ---

void hc_SetPixel() {
  int x = Int();
  int y = Int();
  int c = Int();
  PutPixel(x, y, c, ScriptImage(Int()));
}

void hc_GetPixel() {
  int x = Int();
  int y = Int();
  Return(ReadPixel(x, y, ScriptImage(Int())));
}

// x1, y1, x2, y2, colour, image
static void Shape(void (*draw)(int, int, int, int, int, image*)) {
  int a = Int();
  int b = Int();
  int c = Int();
  int d = Int();
  int colour = Int();
  // A single read is left in the argument list, so its evaluation order cannot mix up the
  // operands.
  draw(a, b, c, d, colour, ScriptImage(Int()));
}
void hc_Line() { Shape(Line); }
void hc_Rect() { Shape(Box); }
void hc_RectFill() { Shape(Rect); }
void hc_Circle() { Shape(Circle); }
void hc_CircleFill() { Shape(Sphere); }

void hc_Triangle() {
  int p[6];
  for (int& v : p) v = Int();
  int c = Int();
  Triangle(p[0], p[1], p[2], p[3], p[4], p[5], c, ScriptImage(Int()));
}

void hc_Mosaic() {
  int xs = Int();
  int ys = Int();
  Mosaic(xs, ys, ScriptImage(Int()));
}

// x, y, source, destination
static void Blitter(void (*blit)(int, int, image*, image*)) {
  int x = Int();
  int y = Int();
  int s = Int();
  int d = Int();
  // Resolved in a statement of its own, so that when both handles are bad it is the source that
  // gets reported.
  image* src = ScriptImage(s);
  blit(x, y, src, ScriptImage(d));
}
// Blit is a function pointer variable and is read at each call, so this uses whichever version
// SetLucent last put there.
void hc_Blit() { Blitter(Blit); }
void hc_TBlit() { Blitter(TBlit); }
void hc_AdditiveBlit() { Blitter(AdditiveBlit); }
void hc_TAdditiveBlit() { Blitter(TAdditiveBlit); }
void hc_SubtractiveBlit() { Blitter(SubtractiveBlit); }
void hc_TSubtractiveBlit() { Blitter(TSubtractiveBlit); }
void hc_WrapBlit() { Blitter(WrapBlit); }
void hc_TWrapBlit() { Blitter(TWrapBlit); }
void hc_BlitWrap() { Blitter(BlitWrap); }

static void Scaler(void (*blit)(int, int, int, int, image*, image*)) {
  int x = Int();
  int y = Int();
  int w = Int();
  int h = Int();
  int s = Int();
  int d = Int();
  image* src = ScriptImage(s);
  blit(x, y, w, h, src, ScriptImage(d));
}
void hc_ScaleBlit() { Scaler(ScaleBlit); }
void hc_TScaleBlit() { Scaler(TScaleBlit); }

void hc_FlipBlit() {
  int x = Int();
  int y = Int();
  int fx = Int();
  int fy = Int();
  int s = Int();
  int d = Int();
  image* src = ScriptImage(s);
  FlipBlit(x, y, fx != 0, fy != 0, src, ScriptImage(d));
}

void hc_AlphaBlit() {
  int x = Int();
  int y = Int();
  int s = Int();
  int a = Int();
  int d = Int();
  image* src = ScriptImage(s);
  image* alpha = ScriptImage(a);
  AlphaBlit(x, y, src, alpha, ScriptImage(d));
  // Sets int_return to 0 rather than leaving an earlier builtin's result there; the other blits
  // leave it alone.
  Return(0);
}

void hc_Silhouette() {
  int x = Int();
  int y = Int();
  int c = Int();
  int s = Int();
  int d = Int();
  image* src = ScriptImage(s);
  Silhouette(x, y, c, src, ScriptImage(d));
}

void hc_RotScale() {
  int x = Int();
  int y = Int();
  int angle = Int();
  int scale = Int();
  int s = Int();
  int d = Int();
  // The script gives whole degrees: 90 becomes about 1.5708. The scale below is in thousandths, so
  // 1000 is full size and 500 is half.
  float radians = (float)angle * 3.14159f / 180.0f;
  image* src = ScriptImage(s);
  RotScale(x, y, radians, (float)scale / 1000.0f, src, ScriptImage(d));
}

// blit is the table slot itself: SetLucent swaps the member in it.
static void LucentBlitter(void (**blit)(int, int, image*, image*)) {
  int x = Int();
  int y = Int();
  int percent = Int();
  int s = Int();
  int d = Int();
  image* src = ScriptImage(s);
  image* dest = ScriptImage(d);
  // Comes after both handles are resolved, so a bad handle raises its error before the lucency has
  // been touched.
  int old = SetLucent(percent);
  (*blit)(x, y, src, dest);
  // Puts back the script's own lucency, so the percentage holds for this one blit.
  SetLucent(old);
}
void hc_BlitLucent() { LucentBlitter(&Blit); }
void hc_TBlitLucent() { LucentBlitter(&TBlit); }

// The tiles belong to the current map's tileset; with no map loaded nothing is drawn.
static void TileBlitter(void (VSP::*blit)(int, int, int, image*)) {
  int x = Int();
  int y = Int();
  int tile = Int();
  int d = Int();
  // Tested after the reads, so the operands are consumed with or without a map. The image handle
  // is resolved only when there is a map, so without one a bad handle raises no error.
  if (!current_map) return;
  (current_map->tileset->*blit)(x, y, tile, ScriptImage(d));
}
void hc_BlitTile() { TileBlitter(&VSP::Blit); }
void hc_TBlitTile() { TileBlitter(&VSP::TBlit); }

static void Grabber(void (*grab)(int, int, int, int, int, int, image*, image*)) {
  int p[6];
  for (int& v : p) v = Int();
  int s = Int();
  int d = Int();
  image* src = ScriptImage(s);
  grab(p[0], p[1], p[2], p[3], p[4], p[5], src, ScriptImage(d));
}
void hc_GrabRegion() { Grabber(GrabRegion); }
void hc_TGrabRegion() { Grabber(TGrabRegion); }

void hc_SuperSecretThingy() {
  int a = Int();
  int b = Int();
  int c = Int();
  int s = Int();
  int d = Int();
  image* src = ScriptImage(s);
  image* dest = ScriptImage(d);
  // The size is checked before the slot is tested, so a source of another size is an error even
  // when nothing would be drawn.
  if (src->width != 256 || src->height != 256) err("SuperSecretThingy() - Source image MUST be 256x256!!");
  // The effect itself is not part of this system; the slot draws nothing.
  if (Timeless) Timeless(a, b, c, src, dest);
}

// --- fonts and text ---

void hc_LoadFontEx() {
  std::string file = Str();
  int cellw = Int();
  int cellh = Int();
  if (cellw < 1 || cellh < 1) script_err("LoadFontEx() - bad cell size %dx%d", cellw, cellh);
  Return(font_Add(new Font(file.c_str(), cellw, cellh)));
}

void hc_LoadFont() { Return(font_Add(new Font(Str().c_str()))); }

void hc_EnableVariableWidth() {
  // The built-in font (0) is proportional already.
  if (Font* f = font_Get(Int(), "EnableVariableWidth")) f->EnableVariableWidth();
}

void hc_FreeFont() {
  font_Free(Int(), "FreeFont");
  Return(0);
}

void hc_FontHeight() {
  Font* f = font_Get(Int(), "FontHeight");
  // A null font means the built-in one, whose line height is 7.
  Return(f ? f->cellh : 7);
}

// x, y, image, font, text
struct PrintArgs {
  int x, y;
  image* dest;
  // Null selects the built-in font, and the print builtins then use the free text functions
  // instead of Font's methods.
  Font* font;
  std::string text;
};
// The pen moves by adding glyph widths and line heights to the position, so positions are
// held far inside the int range; text that far away is off every image anyway.
static int PenPosition(int v) {
  // 16777216, about 1/128 of the int range, which leaves ample room for added widths. A position
  // of 2000000000 becomes 16777216, while ordinary ones pass unchanged.
  const int kFar = 1 << 24;
  return v < -kFar ? -kFar : v > kFar ? kFar : v;
}

static PrintArgs ReadPrint(const char* name) {
  PrintArgs a;
  a.x = PenPosition(Int());
  a.y = PenPosition(Int());
  int img = Int();
  int font = Int();
  // The text is the last operand, so it is read before the image and font are resolved.
  a.text = Str();
  a.dest = ScriptImage(img);
  a.font = font_Get(font, name);
  return a;
}

void hc_PrintString() {
  PrintArgs a = ReadPrint("PrintString");
  if (a.font) {
    a.font->DrawString(a.text.c_str(), a.x, a.y, a.dest);
  } else {
    // print_string takes no position and starts at the shared text cursor, so the cursor has to be
    // set first.
    GotoXY(a.x, a.y);
    print_string(a.text.c_str(), a.dest);
  }
}

void hc_PrintRight() {
  PrintArgs a = ReadPrint("PrintRight");
  if (a.font)
    a.font->DrawRight(a.text.c_str(), a.x, a.y, a.dest);
  else
    PrintRight(a.x, a.y, a.text.c_str(), a.dest);
}

void hc_PrintCenter() {
  PrintArgs a = ReadPrint("PrintCenter");
  if (a.font)
    a.font->DrawCenter(a.text.c_str(), a.x, a.y, a.dest);
  else
    PrintCenterText(a.x, a.y, a.text.c_str(), a.dest);
}

// --- windows ---

// name is the builtin's own name with the script prefix, as the messages show it.
static AuxWindow* WindowForHandle(int handle, const char* name) {
  // The lookup is a function pointer that may be unset; every nonzero handle then counts as
  // invalid. Callers use the result without a null test and so rely on script_err not returning.
  AuxWindow* w = vid_findAuxWindow ? vid_findAuxWindow(handle) : nullptr;
  if (handle == 0) script_err("%s() - cannot access a null window handle!", name);
  if (!w) script_err("%s() - invalid window handle!", name);
  return w;
}

void hc_WindowCreate() {
  int x = Int();
  int y = Int();
  int w = Int();
  int h = Int();
  std::string title = Str();
  AuxWindow* win = vid_createAuxWindow(title.c_str());  // fatal on this platform
  win->setTitle(title.c_str());
  win->setPosition(x, y);
  win->setResolution(w, h);
  win->setSize(w, h);
  win->setVisibility(true);
  Return(win->getHandle());
}

void hc_WindowGetImage() { Return(WindowForHandle(Int(), "hc_WindowGetImage")->getImageHandle()); }

void hc_WindowClose() {
  int handle = Int();
  // Handle 1 is the game's main window and is refused before any lookup.
  if (handle == 1) script_err("hc_WindowClose() - cannot close gameWindow");
  WindowForHandle(handle, "hc_WindowClose")->dispose();
}

// A display surface is asked of SDL at this size. SDL 1.2 cannot recover from a surface it
// fails to allocate (it frees the old one twice on the way out), so sizes no display has
// are refused before SDL sees them.
static void CheckDisplaySize(int w, int h, const char* name) {
  // A side of exactly 16384 still passes.
  const int kMaxDisplay = 16384;
  if (w > kMaxDisplay || h > kMaxDisplay) script_err("%s() - window size %dx%d is too large", name, w, h);
}

void hc_WindowSetSize() {
  int handle = Int();
  int w = Int();
  int h = Int();
  AuxWindow* win = WindowForHandle(handle, "hc_WindowSetSize");
  // Runs after the handle is resolved and before the window is changed, so a refused size leaves
  // the window as it was.
  CheckDisplaySize(w, h, "hc_WindowSetSize");
  win->setSize(w, h);
}

void hc_WindowSetResolution() {
  int handle = Int();
  int w = Int();
  int h = Int();
  AuxWindow* win = WindowForHandle(handle, "hc_WindowSetResolution");
  CheckDisplaySize(w, h, "hc_WindowSetResolution");
  win->setResolution(w, h);
  // The window is resized to match its new resolution, whereas hc_WindowSetSize changes the size
  // alone.
  win->setSize(w, h);
}

void hc_WindowSetPosition() {
  int handle = Int();
  int x = Int();
  int y = Int();
  WindowForHandle(handle, "hc_WindowSetPosition")->setPosition(x, y);
}

void hc_WindowSetTitle() {
  int handle = Int();
  std::string title = Str();
  WindowForHandle(handle, "hc_WindowSetTitle")->setTitle(title.c_str());
}

void hc_WindowHide() { WindowForHandle(Int(), "hc_WindowHide")->setVisibility(false); }
void hc_WindowShow() { WindowForHandle(Int(), "hc_WindowShow")->setVisibility(true); }
void hc_WindowGetXRes() { Return(WindowForHandle(Int(), "hc_WindowGetXRes")->getXres()); }
void hc_WindowGetYRes() { Return(WindowForHandle(Int(), "hc_WindowGetYRes")->getYres()); }
void hc_WindowGetWidth() { Return(WindowForHandle(Int(), "hc_WindowGetWidth")->getWidth()); }
void hc_WindowGetHeight() { Return(WindowForHandle(Int(), "hc_WindowGetHeight")->getHeight()); }

void hc_WindowPositionCommand() {
  int handle = Int();
  int a = Int();
  int b = Int();
  int c = Int();
  WindowForHandle(handle, "hc_WindowPositionCommand")->positionCommand(a, b, c);
}

// --- movies: there is no movie player on this platform ---

void hc_PlayMovie() {
  // The operand is read and dropped because it sits in the code stream: left unread, it would be
  // taken for the next piece of code. The other movie builtins do the same, so their read counts
  // must match their argument lists.
  Str();
  Return(0);
}
void hc_MovieLoad() {
  Str();
  Int();
  Return(0);
}
void hc_MoviePlay() {
  Int();
  Int();
  Return(0);
}
void hc_MovieGetImage() {
  Int();
  Return(0);
}
void hc_MovieGetCurrFrame() {
  Int();
  Return(0);
}
void hc_MovieGetFramerate() {
  Int();
  Return(0);
}
// Leaves int_return untouched, unlike the movie builtins that answer 0.
void hc_MovieRender() { Int(); }
void hc_MovieClose() { Int(); }
void hc_MovieNextFrame() { Int(); }
void hc_MovieSetFrame() {
  Int();
  Int();
}
void hc_AbortMovie() {}

// --- dictionaries ---

void hc_DictNew() { Return(HandleForDict(new dict)); }

void hc_DictFree() {
  int handle = Int();
  // Looked up before the handle is released, since the pointer is still needed for the delete.
  // Releasing the handle does not destroy the dict.
  dict* d = DictForHandle(handle);
  FreeDictHandle(handle);
  delete d;
}

void hc_DictSetString() {
  int handle = Int();
  std::string key = Str();
  std::string value = Str();
  DictForHandle(handle)->SetString(key, value);
}

void hc_DictGetString() {
  int handle = Int();
  std::string key = Str();
  Return(DictForHandle(handle)->GetString(key));
}

void hc_DictSetInt() {
  int handle = Int();
  std::string key = Str();
  int n = Int();
  // Numbers are kept as decimal text beside the strings, under the same keys: storing -5 writes
  // "-5", which hc_DictGetString can also read and which replaces a string under that key.
  DictForHandle(handle)->SetString(key, std::to_string(n));
}

void hc_DictGetInt() {
  int handle = Int();
  std::string key = Str();
  // Parses the stored text with str_val, the conversion behind the script's val(), so an entry
  // written as a string can be read as a number too.
  Return(str_val(string(DictForHandle(handle)->GetString(key).c_str())));
}

void hc_DictContains() {
  int handle = Int();
  std::string key = Str();
  Return(DictForHandle(handle)->ContainsString(key) ? 1 : 0);
}

void hc_DictSize() { Return(DictForHandle(Int())->Size()); }

void hc_DictRemove() {
  int handle = Int();
  std::string key = Str();
  DictForHandle(handle)->RemoveString(key);
}

}  // namespace h3
