// Script sprites: a fixed table of 256 image slots drawn over everything at every page
// show, in screen or map coordinates, transparent, translucent, additive, subtractive or alpha-mapped.
#pragma once

namespace h3 {

// One slot; the script variables sprite.x ... sprite.alphamap read and write these fields.
struct Sprite {
  int x = 0, y = 0;  // top-left corner of the image
  int sc = 0;        // non-zero: screen coordinates; 0: map coordinates, shifted by the camera
  int image = 0;     // image handle; 0 means the slot is free
  int alphamap = 0;  // image handle of an alpha map; when set, lucent and addsub are not used
  int addsub = 0;    // 0 normal, positive additive, negative subtractive
  int lucent = 0;    // translucency in percent
};

const int kSpriteCount = 256;
extern Sprite sprites[kSpriteCount];

// The field an engine variable row (hv_sprite_x ... hv_sprite_alphamap) names.
int* SpriteField(Sprite& s, int var);

// Clears every slot (all fields 0).
void ResetSprites();
// The lowest slot whose image is 0, or -1 when all are in use; the slot is not reserved.
int GetSprite();
// Draws every used slot onto the screen in slot order, then sets the lucency to 0.
void RenderSprites();

}  // namespace h3
