#!/usr/bin/python3
# Writes the image fixtures of the loader tests with Pillow (Debian's python3-pil) and, for
# the interlaced PNG, optipng, so the files come from standard encoders and not from our
# own code. Run from anywhere:
#   /usr/bin/python3 tests/data/images/make_images.py
# The tests rebuild the same patterns from the formulas below (keep them in step with
# tests/files/loadimage_test.cpp).
import os
import subprocess

from PIL import Image

here = os.path.dirname(os.path.abspath(__file__))
W, H = 7, 3  # odd width: BMP, PCX and TGA rows get padded or packed differently


def entry(i):  # palette entry i
    return (i, 255 - i, (i * 3) % 256)


def index(x, y, n):  # palette index of pixel (x, y) when n entries are used
    return (x * 3 + y * 5) % n


def rgb(x, y):  # true-colour pixel (x, y)
    return (x * 30, y * 60 + 10, 200 - x * 10)


def paletted(w, h, used, entries):
    im = Image.new("P", (w, h))
    flat = []
    for i in range(entries):
        flat += entry(i)
    im.putpalette(flat)
    im.putdata([index(x, y, used) for y in range(h) for x in range(w)])
    return im


def grey(x, y):  # grey pixel (x, y)
    return x * 20 + y * 50


def truecolour(mode):
    im = Image.new(mode, (W, H))
    px = []
    for y in range(H):
        for x in range(W):
            alpha = 0 if (x + y) % 2 else 255
            px.append(rgb(x, y) + ((alpha,) if mode == "RGBA" else ()))
    im.putdata(px)
    return im


def out(name):
    return os.path.join(here, name)


# PNG: palette without alpha (8-bit and, with 8 entries, 4-bit indices), palettes with
# alpha, interlaced, true colour with and without alpha, grey.
paletted(W, H, 8, 256).save(out("pal8.png"))
paletted(W, H, 8, 8).save(out("pal4.png"))
alpha = bytes(0 if i in (0, 3, 7) else 255 for i in range(8))
paletted(W, H, 8, 8).save(out("pal_trns.png"), transparency=alpha)  # entries 0, 3, 7 alpha 0
half = bytes(128 if i == 2 else 255 for i in range(3))
paletted(W, H, 8, 8).save(out("pal_half.png"), transparency=half)  # alpha, but none 0
paletted(9, 9, 8, 256).save(out("pal_interlaced.png"))
subprocess.run(["optipng", "-quiet", "-o1", "-i1", "-nb", "-nc", "-np", "-clobber", out("pal_interlaced.png")], check=True)
truecolour("RGB").save(out("rgb.png"))
truecolour("RGBA").save(out("rgba.png"))
g = Image.new("L", (W, H))
g.putdata([grey(x, y) for y in range(H) for x in range(W)])
g.save(out("grey.png"))

# GIF: interlaced (Pillow interlaces images of 16 lines and more), with a transparent index.
paletted(20, 17, 8, 256).save(out("pal.gif"))
paletted(W, H, 8, 256).save(out("pal_trns.gif"), transparency=5)

# BMP, PCX, TGA through SDL_image: paletted and true colour, TGA also run-length coded.
paletted(W, H, 8, 256).save(out("pal.bmp"))
truecolour("RGB").save(out("rgb.bmp"))
paletted(W, H, 8, 256).save(out("pal.pcx"))
truecolour("RGB").save(out("rgb.pcx"))
paletted(W, H, 8, 256).save(out("pal.tga"))
truecolour("RGB").save(out("rgb.tga"))
truecolour("RGB").save(out("rgb_rle.tga"), compression="tga_rle")

# JPEG is lossy: the expected pixels are Pillow's own decoding of the file (the same
# system libjpeg, default settings), stored as raw red, green, blue bytes.
photo = Image.new("RGB", (16, 8))
photo.putdata([(x * 16, y * 32, 128) for y in range(8) for x in range(16)])
photo.save(out("photo.jpg"), quality=90)
with open(out("photo.jpg.rgb"), "wb") as f:
    f.write(Image.open(out("photo.jpg")).convert("RGB").tobytes())
