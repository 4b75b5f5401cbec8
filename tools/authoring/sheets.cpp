// Cutting pictures into tiles, masks and frames, flipping them, and laying them out again
// as sheets for the dumps.
#include "tools/authoring/sheets.h"

namespace h3tools {

// The rectangle must lie inside the picture, since at() does no bounds check. notes may be null
// when nobody wants the findings; its flags are only ever set here, so one object can gather
// several calls.
void AppendRGB(const Picture& pic, int x, int y, int w, int h, std::vector<unsigned char>& out, PixelNotes* notes) {
  for (int j = 0; j < h; j++)
    for (int i = 0; i < w; i++) {
      const uint8_t* p = pic.at(x + i, y + j);
      if (notes && p[3] != 0 && p[3] != 255) notes->semitransparent = true;
      if (p[3] < 128) {
        out.insert(out.end(), {255, 0, 255});
        continue;
      }
      // Reached only with alpha 128 and up, so magenta hidden under a transparent pixel is not
      // noted. The pixel is still copied unchanged.
      if (notes && p[0] == 255 && p[1] == 0 && p[2] == 255) notes->magenta = true;
      out.insert(out.end(), p, p + 3);
    }
}

void AppendMask(const Picture& pic, int x, int y, std::vector<unsigned char>& out) {
  for (int j = 0; j < 16; j++)
    for (int i = 0; i < 16; i++) {
      const uint8_t* p = pic.at(x + i, y + j);
      // One nonzero colour byte is enough to block: (0,0,1) with alpha 128 gives 1, while the same
      // colour with alpha 127 gives 0.
      out.push_back(p[3] >= 128 && (p[0] || p[1] || p[2]) ? 1 : 0);
    }
}

Grid SheetGrid(const Picture& pic, int cw, int ch, const std::string& file) {
  // Zero sizes need their own test because 0 % cw is 0. A 64x48 sheet with 16x16 cells passes and
  // gives 4 columns and 3 rows.
  if (pic.w % cw || pic.h % ch || pic.w == 0 || pic.h == 0)
    Fail(file + ": " + std::to_string(pic.w) + "x" + std::to_string(pic.h) + " pixels is not a whole number of " +
         std::to_string(cw) + "x" + std::to_string(ch) + " cells");
  return {pic.w / cw, pic.h / ch};
}

Picture Crop(const Picture& pic, int x, int y, int w, int h) {
  Picture out(w, h);
  for (int j = 0; j < h; j++)
    for (int i = 0; i < w; i++) {
      const uint8_t* p = pic.at(x + i, y + j);
      std::copy(p, p + 4, out.at(i, j));
    }
  return out;
}

namespace {

// Where the pixel (x, y) of the flipped w x h picture comes from (the result is h x w
// after a diagonal flip).
void Source(int x, int y, int w, int h, bool horizontal, bool vertical, bool diagonal, int& sx, int& sy) {
  // This works backwards from the result: the mirrors are undone in the result's coordinates, then
  // the axes are swapped. For a 3x2 picture flipped diagonally and horizontally the result is 2x3,
  // and its pixel (0,1) mirrors to (1,1), which swaps to source (1,1).
  int ow = diagonal ? h : w, oh = diagonal ? w : h;  // size of the result
  if (horizontal) x = ow - 1 - x;
  if (vertical) y = oh - 1 - y;
  sx = diagonal ? y : x;
  sy = diagonal ? x : y;
}

}  // namespace

Picture Flipped(const Picture& pic, bool horizontal, bool vertical, bool diagonal) {
  Picture out(diagonal ? pic.h : pic.w, diagonal ? pic.w : pic.h);
  for (int y = 0; y < out.h; y++)
    for (int x = 0; x < out.w; x++) {
      int sx, sy;
      Source(x, y, pic.w, pic.h, horizontal, vertical, diagonal, sx, sy);
      const uint8_t* p = pic.at(sx, sy);
      std::copy(p, p + 4, out.at(x, y));
    }
  return out;
}

// Uses the same Source mapping as Flipped, so a mask and its picture stay aligned when given the
// same flags. The mask must hold w * h bytes.
std::vector<unsigned char> FlippedMask(const std::vector<unsigned char>& mask, int w, int h, bool horizontal,
                                       bool vertical, bool diagonal) {
  int ow = diagonal ? h : w, oh = diagonal ? w : h;
  std::vector<unsigned char> out((size_t)ow * oh);
  for (int y = 0; y < oh; y++)
    for (int x = 0; x < ow; x++) {
      int sx, sy;
      Source(x, y, w, h, horizontal, vertical, diagonal, sx, sy);
      out[(size_t)y * ow + x] = mask[(size_t)sy * w + sx];
    }
  return out;
}

Picture SheetFromRGB(const std::vector<unsigned char>& rgb, int count, int w, int h, int columns) {
  if (columns < 1) columns = 1;
  // Rounds up: 5 pieces in 4 columns need (5 + 3) / 4 = 2 rows. No pieces still give one blank
  // row.
  int rows = count > 0 ? (count + columns - 1) / columns : 1;
  Picture out(w * columns, h * rows);
  // A new Picture is all zeros, which is transparent, so alpha is set to make unused cells opaque
  // black.
  for (size_t i = 3; i < out.px.size(); i += 4) out.px[i] = 255;
  for (int t = 0; t < count; t++) {
    const unsigned char* src = &rgb[(size_t)t * w * h * 3];
    // Piece 5 in a sheet of 4 columns lands in column 1, row 1.
    int ox = t % columns * w, oy = t / columns * h;
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++, src += 3) std::copy(src, src + 3, out.at(ox + x, oy + y));
  }
  return out;
}

Picture SheetFromMasks(const std::vector<unsigned char>& masks, int count, int columns) {
  if (columns < 1) columns = 1;
  int rows = count > 0 ? (count + columns - 1) / columns : 1;
  Picture out(16 * columns, 16 * rows);
  for (size_t i = 3; i < out.px.size(); i += 4) out.px[i] = 255;
  for (int t = 0; t < count; t++)
    for (int y = 0; y < 16; y++)
      for (int x = 0; x < 16; x++)
        if (masks[(size_t)t * 256 + y * 16 + x]) {
          uint8_t* p = out.at(t % columns * 16 + x, t / columns * 16 + y);
          p[0] = p[1] = p[2] = 255;
        }
  return out;
}

void Note(const PixelNotes& notes, const std::string& what, Warnings& warnings) {
  if (notes.semitransparent)
    warnings.add(what + ": semi-transparent pixels made opaque (alpha 128 and up) or transparent");
  if (notes.magenta) warnings.add(what + ": opaque magenta (255,0,255) pixels show as transparent in the engine");
}

}  // namespace h3tools
