#!/usr/bin/python3
# Writes the font images of the font tests with Pillow (Debian's python3-pil):
#   /usr/bin/python3 tests/data/fonts/make_fonts.py
# Palette: 0 background (transparent once loaded), 1 border lines, 2 subset 0 ink,
# 3 subset 1 ink. Glyph g (character 32 + g) of 8 x 7 pixels has, in row 0, columns 0 to
# g % 8; in row 1, column (g // 8) % 8; in row 2, column 0 when g >= 64. The tests rebuild
# the glyphs from this rule (tests/graphics/font_test.cpp).
import os

from PIL import Image

here = os.path.dirname(os.path.abspath(__file__))
PALETTE = [40, 40, 40, 128, 128, 128, 255, 255, 255, 255, 0, 0]


def font_image(cw, ch, subsets, height=None, glyphs=True):
    w = 20 * (cw + 1) + 1
    h = height if height is not None else 5 * subsets * (ch + 1) + 1
    im = Image.new("P", (w, h), 0)
    im.putpalette(PALETTE + [0] * (768 - len(PALETTE)))
    px = im.load()
    for x in range(0, w, cw + 1):
        for y in range(h):
            px[x, y] = 1
    for y in range(0, h, ch + 1):
        for x in range(w):
            px[x, y] = 1
    if glyphs:
        for s in range(subsets):
            for g in range(100):
                cx = (g % 20) * (cw + 1) + 1
                cy = (s * 5 + g // 20) * (ch + 1) + 1
                ink = 2 + s
                for x in range(g % 8 + 1):
                    px[cx + x, cy] = ink
                px[cx + (g // 8) % 8, cy + 1] = ink
                if g >= 64:
                    px[cx, cy + 2] = ink
    return im


font_image(8, 7, 2).save(os.path.join(here, "font2.png"))
# 9 x 9 cells on images 48, 51 and 101 pixels high: no subset, one, two.
for h in (48, 51, 101):
    font_image(9, 9, 2, height=h, glyphs=False).save(os.path.join(here, "cells9_h%d.png" % h))
