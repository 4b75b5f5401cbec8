// The script sprite table and its drawing at page show (called by ShowPage before the flip).
// Stale image handles are the script errors of the handle table, as everywhere else.
#include "engine/sprites.h"

#include "bytecode/tables.h"
#include "engine/globals.h"
#include "graphics/draw.h"
#include "graphics/scriptimages.h"

namespace h3 {

Sprite sprites[kSpriteCount];

int* SpriteField(Sprite& s, int var) {
  switch (var) {
    case hv_sprite_x: return &s.x;
    case hv_sprite_y: return &s.y;
    case hv_sprite_sc: return &s.sc;
    case hv_sprite_image: return &s.image;
    case hv_sprite_lucent: return &s.lucent;
    case hv_sprite_addsub: return &s.addsub;
    default: return &s.alphamap;
  }
}

void ResetSprites() {
  for (Sprite& s : sprites) s = Sprite{};
}

int GetSprite() {
  for (int i = 0; i < kSpriteCount; i++)
    if (!sprites[i].image) return i;
  return -1;
}

void RenderSprites() {
  for (const Sprite& s : sprites) {
    if (!s.image) continue;
    int x = s.x, y = s.y;
    if (!s.sc) {  // wrapping, as the positions are whatever scripts stored
      x = int(unsigned(x) - unsigned(xwin));
      y = int(unsigned(y) - unsigned(ywin));
    }
    image* img = ScriptImage(s.image);
    if (s.alphamap) {
      AlphaBlit(x, y, img, ScriptImage(s.alphamap), screen);
      continue;
    }
    SetLucent(s.lucent);
    if (s.addsub < 0)
      TSubtractiveBlit(x, y, img, screen);
    else if (s.addsub > 0)
      TAdditiveBlit(x, y, img, screen);
    else
      TBlit(x, y, img, screen);
  }
  SetLucent(0);
}

}  // namespace h3
