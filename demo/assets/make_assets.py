#!/usr/bin/python3
# Makes the demo title screen's images with Pillow (Debian: python3-pil):
#   title_bg.png  320x240 sky and hills, true colour
#   logo.png      the game's name on magenta (the transparent colour of every T blit)
#   glow.png      a soft light on black, for additive blits
#   menufont.png  a bitmap font in the engine's cell grid: 20 cells a row, 5 rows a subset,
#                 a one-pixel border line around every cell; subset 0 white, subset 1 gold
# Run from anywhere: writes next to the demo's system.hc.
import math
import os
from PIL import Image, ImageDraw, ImageFilter, ImageFont

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
FONTS = "/usr/share/fonts/truetype/dejavu/"
MAGENTA = (255, 0, 255)


def background():
    img = Image.new("RGB", (320, 240))
    px = img.load()
    for y in range(240):
        t = y / 239
        sky = (int(20 + 60 * t), int(24 + 70 * t), int(70 + 110 * t))
        for x in range(320):
            px[x, y] = sky
    d = ImageDraw.Draw(img)
    for i in range(60):  # stars
        x = (i * 97) % 320
        y = (i * 53) % 120
        d.point((x, y), fill=(220, 220, 255))
    for layer, (base, amp, colour) in enumerate([(170, 18, (40, 70, 60)), (195, 14, (25, 50, 40)), (220, 8, (15, 32, 26))]):
        points = [(0, 240)]
        for x in range(0, 321, 4):
            y = base + amp * math.sin(x / (37 - layer * 7) + layer) + amp / 2 * math.sin(x / 13 + layer * 2)
            points.append((x, int(y)))
        points.append((320, 240))
        d.polygon(points, fill=colour)
    img.save(os.path.join(OUT, "title_bg.png"))


def logo():
    font = ImageFont.truetype(FONTS + "DejaVuSerif-Bold.ttf", 44)
    text = "HALDA"
    w, h = 220, 60
    mask = Image.new("L", (w, h), 0)
    ImageDraw.Draw(mask).text((w // 2, h // 2), text, font=font, anchor="mm", fill=255)
    img = Image.new("RGB", (w, h), MAGENTA)
    px, m = img.load(), mask.load()
    for y in range(h):
        for x in range(w):
            if m[x, y] > 110:  # hard edges: colour keys have no partial transparency
                t = y / h
                px[x, y] = (255, int(200 - 90 * t), int(60 + 40 * t))
    # a dark outline one pixel around the letters
    out = img.copy()
    opx = out.load()
    for y in range(h):
        for x in range(w):
            if px[x, y] == MAGENTA:
                for dx, dy in ((-1, 0), (1, 0), (0, -1), (0, 1)):
                    if 0 <= x + dx < w and 0 <= y + dy < h and px[x + dx, y + dy] != MAGENTA:
                        opx[x, y] = (40, 16, 8)
                        break
    out.save(os.path.join(OUT, "logo.png"))


def glow():
    size = 96
    img = Image.new("RGB", (size, size), (0, 0, 0))
    px = img.load()
    c = (size - 1) / 2
    for y in range(size):
        for x in range(size):
            r = math.hypot(x - c, (y - c) * 2.2) / c
            k = max(0.0, 1 - r) ** 2
            px[x, y] = (int(120 * k), int(90 * k), int(30 * k))
    img.save(os.path.join(OUT, "glow.png"))


def menufont():
    cellw, cellh = 8, 11
    font = ImageFont.truetype(FONTS + "DejaVuSans-Bold.ttf", 10)
    border = (60, 60, 60)
    colours = [(255, 255, 255), (255, 214, 90)]
    cols, rows = 20, 5 * len(colours)
    W, H = cols * (cellw + 1) + 1, rows * (cellh + 1) + 1
    img = Image.new("RGB", (W, H), border)
    d = ImageDraw.Draw(img)
    for subset, colour in enumerate(colours):
        for g in range(100):
            ch = chr(32 + g) if 32 + g < 127 else " "
            col, row = g % cols, subset * 5 + g // cols
            x0, y0 = col * (cellw + 1) + 1, row * (cellh + 1) + 1
            d.rectangle((x0, y0, x0 + cellw - 1, y0 + cellh - 1), fill=MAGENTA)
            mask = Image.new("L", (cellw, cellh), 0)
            ImageDraw.Draw(mask).text((0, 0), ch, font=font, fill=255)
            m = mask.load()
            for y in range(cellh):
                for x in range(cellw):
                    if m[x, y] > 100:
                        img.putpixel((x0 + x, y0 + y), colour)
    img.save(os.path.join(OUT, "menufont.png"))


if __name__ == "__main__":
    background()
    logo()
    glow()
    menufont()
