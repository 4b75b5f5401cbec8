// Pictures cut into the engine's pieces: 16x16 tiles of red, green, blue with magenta for
// transparency, obstruction masks, frames, and the flips Tiled applies to its tiles.
#pragma once

#include <string>
#include <vector>

#include "tools/authoring/common.h"

namespace h3tools {

// What converting pixels met that the engine cannot show as the picture had it.
struct PixelNotes {
  bool semitransparent = false;  // alpha between 1 and 254: made opaque (>= 128) or transparent
  bool magenta = false;          // opaque 255,0,255: the engine's transparent colour
};

// Appends the w x h pixels at (x, y) as red, green, blue bytes; pixels with alpha below 128
// become magenta, the engine's transparent colour.
void AppendRGB(const Picture& pic, int x, int y, int w, int h, std::vector<unsigned char>& out, PixelNotes* notes);
// Appends a 16x16 obstruction mask from the pixels at (x, y): a pixel that is neither
// transparent (alpha below 128) nor black blocks (1), the others are free (0).
void AppendMask(const Picture& pic, int x, int y, std::vector<unsigned char>& out);

// The grid of cw x ch cells of a sheet, row by row; the sheet must be a whole number of them.
struct Grid {
  int columns = 0, rows = 0;
  int cells() const { return columns * rows; }
};
Grid SheetGrid(const Picture& pic, int cw, int ch, const std::string& file);

Picture Crop(const Picture& pic, int x, int y, int w, int h);
// Tiled's flips: the diagonal one (x and y swapped) first, then horizontal, then vertical.
Picture Flipped(const Picture& pic, bool horizontal, bool vertical, bool diagonal);
// The same on a 16x16-cell mask of any size.
std::vector<unsigned char> FlippedMask(const std::vector<unsigned char>& mask, int w, int h, bool horizontal,
                                       bool vertical, bool diagonal);

// Pieces of w x h RGB (3 bytes) or obstruction bytes laid out `columns` to a row; cells past
// the last piece are black.
Picture SheetFromRGB(const std::vector<unsigned char>& rgb, int count, int w, int h, int columns);
Picture SheetFromMasks(const std::vector<unsigned char>& masks, int count, int columns);

// One line per kind of note, naming `what`.
void Note(const PixelNotes& notes, const std::string& what, Warnings& warnings);

}  // namespace h3tools
