// The image, font, window, movie, clipboard and dictionary builtins.
// Stubs so far: each reads its arguments and returns 0 or the empty string.
#include "runtime/HCCore.h"
#include "runtime/builtins.h"

namespace h3 {

void hc_NewImage() {
  SkipArgs("11");
  hc->int_return = 0;
}

void hc_MakeColor() {
  SkipArgs("111");
  hc->int_return = 0;
}

void hc_SetLucent() {
  SkipArgs("1");
}

void hc_SetClip() {
  SkipArgs("11111");
}

void hc_LoadImage() {
  SkipArgs("3");
  hc->int_return = 0;
}

void hc_LoadImage0() {
  SkipArgs("3");
  hc->int_return = 0;
}

void hc_Blit() {
  SkipArgs("1111");
}

void hc_TBlit() {
  SkipArgs("1111");
}

void hc_AdditiveBlit() {
  SkipArgs("1111");
}

void hc_TAdditiveBlit() {
  SkipArgs("1111");
}

void hc_SubtractiveBlit() {
  SkipArgs("1111");
}

void hc_TSubtractiveBlit() {
  SkipArgs("1111");
}

void hc_WrapBlit() {
  SkipArgs("1111");
}

void hc_TWrapBlit() {
  SkipArgs("1111");
}

void hc_ScaleBlit() {
  SkipArgs("111111");
}

void hc_TScaleBlit() {
  SkipArgs("111111");
}

void hc_RGB() {
  SkipArgs("111");
  hc->int_return = 0;
}

void hc_SetPixel() {
  SkipArgs("1111");
}

void hc_GetPixel() {
  SkipArgs("111");
  hc->int_return = 0;
}

void hc_Line() {
  SkipArgs("111111");
}

void hc_Rect() {
  SkipArgs("111111");
}

void hc_RectFill() {
  SkipArgs("111111");
}

void hc_Circle() {
  SkipArgs("111111");
}

void hc_CircleFill() {
  SkipArgs("111111");
}

void hc_GetR() {
  SkipArgs("1");
  hc->int_return = 0;
}

void hc_GetG() {
  SkipArgs("1");
  hc->int_return = 0;
}

void hc_GetB() {
  SkipArgs("1");
  hc->int_return = 0;
}

void hc_RotScale() {
  SkipArgs("111111");
}

void hc_FreeImage() {
  SkipArgs("1");
}

void hc_Silhouette() {
  SkipArgs("11111");
}

void hc_GrabRegion() {
  SkipArgs("11111111");
}

void hc_TGrabRegion() {
  SkipArgs("11111111");
}

void hc_Mosaic() {
  SkipArgs("111");
}

void hc_DuplicateImage() {
  SkipArgs("1");
  hc->int_return = 0;
}

void hc_Triangle() {
  SkipArgs("11111111");
}

void hc_BlitTile() {
  SkipArgs("1111");
}

void hc_TBlitTile() {
  SkipArgs("1111");
}

void hc_ImageWidth() {
  SkipArgs("1");
  hc->int_return = 0;
}

void hc_ImageHeight() {
  SkipArgs("1");
  hc->int_return = 0;
}

void hc_LoadFontEx() {
  SkipArgs("311");
  hc->int_return = 0;
}

void hc_EnableVariableWidth() {
  SkipArgs("1");
}

void hc_PrintString() {
  SkipArgs("11113");
}

void hc_PrintRight() {
  SkipArgs("11113");
}

void hc_PrintCenter() {
  SkipArgs("11113");
}

void hc_FreeFont() {
  SkipArgs("1");
  hc->int_return = 0;
}

void hc_BlitLucent() {
  SkipArgs("11111");
}

void hc_TBlitLucent() {
  SkipArgs("11111");
}

void hc_SuperSecretThingy() {
  SkipArgs("11111");
}

void hc_BlitWrap() {
  SkipArgs("1111");
}

void hc_ColorFilter() {
  SkipArgs("11");
}

void hc_ImageShell() {
  SkipArgs("11111");
  hc->int_return = 0;
}

void hc_AlphaBlit() {
  SkipArgs("11111");
  hc->int_return = 0;
}

void hc_WindowCreate() {
  SkipArgs("11113");
  hc->int_return = 0;
}

void hc_WindowGetImage() {
  SkipArgs("1");
  hc->int_return = 0;
}

void hc_WindowClose() {
  SkipArgs("1");
}

void hc_WindowSetSize() {
  SkipArgs("111");
}

void hc_WindowSetResolution() {
  SkipArgs("111");
}

void hc_WindowSetPosition() {
  SkipArgs("111");
}

void hc_WindowSetTitle() {
  SkipArgs("13");
}

void hc_WindowHide() {
  SkipArgs("1");
}

void hc_WindowShow() {
  SkipArgs("1");
}

void hc_WindowGetXRes() {
  SkipArgs("1");
  hc->int_return = 0;
}

void hc_WindowGetYRes() {
  SkipArgs("1");
  hc->int_return = 0;
}

void hc_WindowGetWidth() {
  SkipArgs("1");
  hc->int_return = 0;
}

void hc_WindowGetHeight() {
  SkipArgs("1");
  hc->int_return = 0;
}

void hc_WindowPositionCommand() {
  SkipArgs("1111");
}

void hc_LoadFont() {
  SkipArgs("3");
  hc->int_return = 0;
}

void hc_FontHeight() {
  SkipArgs("1");
  hc->int_return = 0;
}

void hc_MixColor() {
  SkipArgs("111");
  hc->int_return = 0;
}

void hc_PlayMovie() {
  SkipArgs("3");
  hc->int_return = 0;
}

void hc_MovieLoad() {
  SkipArgs("31");
  hc->int_return = 0;
}

void hc_MoviePlay() {
  SkipArgs("11");
  hc->int_return = 0;
}

void hc_MovieGetImage() {
  SkipArgs("1");
  hc->int_return = 0;
}

void hc_MovieRender() {
  SkipArgs("1");
}

void hc_MovieClose() {
  SkipArgs("1");
}

void hc_MovieGetCurrFrame() {
  SkipArgs("1");
  hc->int_return = 0;
}

void hc_MovieGetFramerate() {
  SkipArgs("1");
  hc->int_return = 0;
}

void hc_MovieNextFrame() {
  SkipArgs("1");
}

void hc_MovieSetFrame() {
  SkipArgs("11");
}

void hc_CopyImageToClipboard() {
  SkipArgs("1");
}

void hc_GetImageFromClipboard() {
  hc->int_return = 0;
}

void hc_FlipBlit() {
  SkipArgs("111111");
}

void hc_SetCustomColorFilter() {
  SkipArgs("11");
}

void hc_ImageValid() {
  SkipArgs("1");
  hc->int_return = 0;
}

void hc_DictNew() {
  hc->int_return = 0;
}

void hc_DictFree() {
  SkipArgs("1");
}

void hc_DictGetString() {
  SkipArgs("13");
  hc->string_return = "";
}

void hc_DictSetString() {
  SkipArgs("133");
}

void hc_DictContains() {
  SkipArgs("13");
  hc->int_return = 0;
}

void hc_DictSize() {
  SkipArgs("1");
  hc->int_return = 0;
}

void hc_DictGetInt() {
  SkipArgs("13");
  hc->int_return = 0;
}

void hc_DictSetInt() {
  SkipArgs("131");
}

void hc_DictRemove() {
  SkipArgs("13");
}

void hc_LoadImage8() {
  SkipArgs("3");
  hc->int_return = 0;
}

void hc_AbortMovie() {}

}  // namespace h3
