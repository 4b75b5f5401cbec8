#!/usr/bin/python3
# Makes the demo game's pictures with Pillow (Debian: python3-pil), into demo/art/:
#   world.png     the tile sheet both maps share: 16x16 tiles, 8 to a row (the numbers are
#                 the tile ids that maps/world.tsx and the map scripts use)
#   hero.png, elder.png, villager.png, dog.png
#                 character sheets: frames of 16x24, three to a row (standing, left foot,
#                 right foot), one row per facing: down, up, left, right
# Transparent pixels are magenta, the engine's transparent colour.
# Run from anywhere.
import math
import os
import random
from PIL import Image, ImageDraw

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "art")
MAGENTA = (255, 0, 255)
T = 16
COLS = 8

# Tile ids, in sheet order (row by row).
NAMES = [
    "grass", "flowers", "tuft", "path", "water0", "water1", "water2", "water3",
    "trunk", "canopy", "wall", "window", "door", "roof", "eaves", "fence",
    "stone", "floor", "rug", "torch0", "torch1", "torch2", "chest", "chest_open",
    "table", "bed_top", "bed_foot", "shelf", "cloud", "bush", "sign", "wall_base",
    "mat", "void", "plaza", "block", "pot", "hearth0", "hearth1", "hearth2",
    "cloud_tl", "cloud_tr", "cloud_bl", "cloud_br",
]


def rng_for(name):
    return random.Random(name)


def noise(d, x0, y0, base, spread, count, rnd, size=1):
    for _ in range(count):
        x, y = rnd.randrange(T), rnd.randrange(T)
        k = rnd.randint(-spread, spread)
        c = tuple(max(0, min(255, v + k)) for v in base)
        d.rectangle((x0 + x, y0 + y, x0 + x + size - 1, y0 + y + size - 1), fill=c)


GRASS = (70, 140, 60)


def grass(d, x, y, r):
    d.rectangle((x, y, x + 15, y + 15), fill=GRASS)
    noise(d, x, y, GRASS, 18, 40, r)


def floor(d, x, y, r):
    d.rectangle((x, y, x + 15, y + 15), fill=(150, 104, 62))
    for row in range(0, 16, 4):
        d.line((x, y + row, x + 15, y + row), fill=(112, 74, 42))
        off = 5 if (row // 4) % 2 else 11
        d.line((x + off, y + row, x + off, y + row + 3), fill=(112, 74, 42))


def water(d, x, y, phase):
    d.rectangle((x, y, x + 15, y + 15), fill=(40, 90, 170))
    for row in range(2, 16, 5):
        for col in range(16):
            w = math.sin((col + phase * 4 + row * 3) * math.pi / 8)
            if w > 0.7:
                d.point((x + col, y + row + (1 if w > 0.9 else 0)), fill=(150, 200, 250))
            elif w < -0.8:
                d.point((x + col, y + row + 1), fill=(30, 70, 140))


def torch(d, x, y, phase, r):
    stone(d, x, y, r)
    d.rectangle((x + 7, y + 8, x + 8, y + 14), fill=(90, 60, 30))
    d.rectangle((x + 6, y + 7, x + 9, y + 8), fill=(60, 40, 20))
    h = [5, 6, 4][phase]
    sway = [0, 1, -1][phase]
    d.ellipse((x + 5 + sway, y + 7 - h, x + 10 + sway, y + 7), fill=(240, 120, 20))
    d.ellipse((x + 6 + sway, y + 8 - h + 2, x + 9 + sway, y + 7), fill=(255, 220, 80))


def hearth(d, x, y, phase, r):
    stone(d, x, y, r)
    d.rectangle((x + 1, y + 6, x + 14, y + 15), fill=(30, 24, 22))
    for i, h in enumerate([[4, 6, 3, 5], [6, 3, 5, 4], [3, 5, 6, 3]][phase]):
        cx = x + 3 + i * 3
        d.polygon([(cx - 2, y + 15), (cx + 2, y + 15), (cx, y + 15 - h - 3)], fill=(240, 110, 20))
        d.polygon([(cx - 1, y + 15), (cx + 1, y + 15), (cx, y + 15 - h)], fill=(255, 220, 90))


def stone(d, x, y, r):
    d.rectangle((x, y, x + 15, y + 15), fill=(104, 100, 110))
    for row, off in ((0, 0), (5, 4), (10, 0)):
        d.line((x, y + row, x + 15, y + row), fill=(70, 66, 76))
        for col in range(off, 16, 8):
            d.line((x + col, y + row, x + col, y + row + 4), fill=(70, 66, 76))
    noise(d, x, y, (104, 100, 110), 12, 20, r)


def chest(d, x, y, opened, r):
    floor(d, x, y, r)
    if opened:
        d.rectangle((x + 2, y + 2, x + 13, y + 6), fill=(110, 60, 26))
        d.rectangle((x + 2, y + 7, x + 13, y + 14), fill=(140, 80, 34))
        d.rectangle((x + 3, y + 7, x + 12, y + 9), fill=(30, 18, 10))
        d.rectangle((x + 2, y + 10, x + 13, y + 10), fill=(220, 180, 60))
    else:
        d.rectangle((x + 2, y + 4, x + 13, y + 14), fill=(140, 80, 34))
        d.rectangle((x + 2, y + 4, x + 13, y + 7), fill=(168, 100, 44))
        d.rectangle((x + 2, y + 8, x + 13, y + 8), fill=(220, 180, 60))
        d.rectangle((x + 7, y + 7, x + 8, y + 10), fill=(250, 220, 90))
    d.rectangle((x + 2, y + 4 if not opened else y + 2, x + 13, y + 14), outline=(60, 34, 14))


def tile(d, name, x, y):
    r = rng_for(name)
    if name == "grass":
        grass(d, x, y, r)
    elif name == "flowers":
        grass(d, x, y, r)
        for fx, fy, c in ((3, 4, (240, 230, 80)), (10, 3, (240, 90, 110)), (6, 11, (250, 250, 250)), (12, 10, (240, 90, 110))):
            d.rectangle((x + fx, y + fy, x + fx + 1, y + fy + 1), fill=c)
    elif name == "tuft":
        grass(d, x, y, r)
        for fx in (4, 7, 10):
            d.line((x + fx, y + 12, x + fx + 1, y + 6), fill=(40, 100, 40))
    elif name == "path":
        d.rectangle((x, y, x + 15, y + 15), fill=(190, 160, 110))
        noise(d, x, y, (190, 160, 110), 20, 30, r)
    elif name == "plaza":
        d.rectangle((x, y, x + 15, y + 15), fill=(170, 164, 150))
        d.line((x, y + 7, x + 15, y + 7), fill=(130, 124, 112))
        d.line((x, y + 15, x + 15, y + 15), fill=(130, 124, 112))
        d.line((x + 7, y, x + 7, y + 7), fill=(130, 124, 112))
        d.line((x + 15, y + 8, x + 15, y + 15), fill=(130, 124, 112))
    elif name.startswith("water"):
        water(d, x, y, int(name[-1]))
    elif name == "trunk":
        d.rectangle((x, y, x + 15, y + 15), fill=MAGENTA)
        d.rectangle((x + 6, y, x + 9, y + 13), fill=(100, 64, 32))
        d.ellipse((x + 3, y + 11, x + 12, y + 15), fill=(40, 80, 40))
        d.rectangle((x + 6, y, x + 9, y + 13), fill=(100, 64, 32))
        d.ellipse((x - 1, y - 8, x + 16, y + 6), fill=(30, 96, 40))
    elif name == "canopy":
        d.rectangle((x, y, x + 15, y + 15), fill=MAGENTA)
        d.ellipse((x - 1, y + 1, x + 16, y + 22), fill=(30, 96, 40))
        d.ellipse((x + 2, y + 3, x + 11, y + 11), fill=(50, 130, 56))
        d.point((x + 5, y + 5), fill=(90, 170, 80))
    elif name in ("wall", "window", "door"):
        d.rectangle((x, y, x + 15, y + 15), fill=(214, 196, 160))
        for row in (3, 8, 13):
            d.line((x, y + row, x + 15, y + row), fill=(190, 170, 134))
        d.line((x, y + 15, x + 15, y + 15), fill=(120, 100, 80))
        if name == "window":
            d.rectangle((x + 4, y + 3, x + 11, y + 10), fill=(60, 50, 40))
            d.rectangle((x + 5, y + 4, x + 10, y + 9), fill=(130, 190, 230))
            d.line((x + 7, y + 4, x + 7, y + 9), fill=(60, 50, 40))
        if name == "door":
            d.rectangle((x + 3, y + 1, x + 12, y + 15), fill=(100, 60, 30))
            d.rectangle((x + 4, y + 2, x + 11, y + 15), fill=(130, 80, 40))
            d.point((x + 10, y + 9), fill=(240, 210, 90))
    elif name in ("roof", "eaves"):
        d.rectangle((x, y, x + 15, y + 15), fill=(170, 60, 50))
        for row in range(0, 16, 4):
            d.line((x, y + row, x + 15, y + row), fill=(130, 40, 36))
            for col in range(2 if (row // 4) % 2 else 6, 16, 8):
                d.line((x + col, y + row, x + col, y + row + 3), fill=(130, 40, 36))
        if name == "eaves":
            d.rectangle((x, y + 12, x + 15, y + 15), fill=(90, 30, 26))
    elif name == "fence":
        grass(d, x, y, r)
        d.rectangle((x, y + 5, x + 15, y + 6), fill=(150, 110, 70))
        d.rectangle((x, y + 10, x + 15, y + 11), fill=(150, 110, 70))
        for px_ in (2, 12):
            d.rectangle((x + px_, y + 2, x + px_ + 2, y + 14), fill=(120, 84, 50))
    elif name == "stone":
        stone(d, x, y, r)
    elif name == "wall_base":
        stone(d, x, y, r)
        d.rectangle((x, y + 12, x + 15, y + 15), fill=(60, 56, 64))
    elif name == "floor":
        floor(d, x, y, r)
    elif name == "rug":
        d.rectangle((x, y, x + 15, y + 15), fill=(140, 40, 50))
        d.rectangle((x + 2, y + 2, x + 13, y + 13), outline=(220, 180, 80))
        d.rectangle((x + 6, y + 6, x + 9, y + 9), fill=(220, 180, 80))
    elif name.startswith("torch"):
        torch(d, x, y, int(name[-1]), r)
    elif name.startswith("hearth"):
        hearth(d, x, y, int(name[-1]), r)
    elif name == "chest":
        chest(d, x, y, False, r)
    elif name == "chest_open":
        chest(d, x, y, True, r)
    elif name == "table":
        floor(d, x, y, r)
        d.rectangle((x + 1, y + 3, x + 14, y + 11), fill=(120, 76, 40))
        d.rectangle((x + 1, y + 3, x + 14, y + 5), fill=(160, 106, 60))
        d.rectangle((x + 2, y + 11, x + 3, y + 15), fill=(90, 56, 30))
        d.rectangle((x + 12, y + 11, x + 13, y + 15), fill=(90, 56, 30))
    elif name in ("bed_top", "bed_foot"):
        floor(d, x, y, r)
        d.rectangle((x + 1, y, x + 14, y + 15), fill=(90, 60, 36))
        if name == "bed_top":
            d.rectangle((x + 2, y + 2, x + 13, y + 15), fill=(230, 230, 240))
            d.rectangle((x + 3, y + 3, x + 12, y + 7), fill=(250, 250, 255))
        else:
            d.rectangle((x + 2, y, x + 13, y + 13), fill=(60, 90, 170))
            d.line((x + 2, y + 4, x + 13, y + 4), fill=(90, 120, 200))
    elif name == "shelf":
        d.rectangle((x, y, x + 15, y + 15), fill=(90, 56, 30))
        for row in (1, 6, 11):
            for col in range(1, 15, 2):
                c = [(170, 40, 40), (40, 90, 160), (60, 130, 60), (200, 170, 60)][(col + row) % 4]
                d.rectangle((x + col, y + row, x + col, y + row + 3), fill=c)
            d.line((x, y + row + 4, x + 15, y + row + 4), fill=(60, 36, 20))
    elif name == "cloud":
        d.rectangle((x, y, x + 15, y + 15), fill=(24, 28, 40))
    elif name.startswith("cloud_"):
        d.rectangle((x, y, x + 15, y + 15), fill=MAGENTA)
        cx = x + (15 if name[-1] == "l" else 0)
        cy = y + (15 if name[-2] == "t" else 0)
        d.ellipse((cx - 15, cy - 15, cx + 15, cy + 15), fill=(24, 28, 40))
    elif name == "bush":
        grass(d, x, y, r)
        d.ellipse((x + 1, y + 3, x + 14, y + 15), fill=(36, 100, 44))
        d.ellipse((x + 4, y + 5, x + 9, y + 10), fill=(60, 136, 60))
    elif name == "sign":
        grass(d, x, y, r)
        d.rectangle((x + 7, y + 8, x + 8, y + 15), fill=(100, 64, 32))
        d.rectangle((x + 2, y + 2, x + 13, y + 9), fill=(170, 120, 70))
        d.rectangle((x + 2, y + 2, x + 13, y + 9), outline=(100, 64, 32))
        for row in (4, 6):
            d.line((x + 4, y + row, x + 11, y + row), fill=(90, 60, 30))
    elif name == "mat":
        floor(d, x, y, r)
        d.rectangle((x + 2, y + 3, x + 13, y + 12), fill=(160, 150, 90))
        d.rectangle((x + 3, y + 4, x + 12, y + 11), outline=(120, 110, 60))
    elif name == "void":
        d.rectangle((x, y, x + 15, y + 15), fill=(12, 10, 14))
    elif name == "block":
        d.rectangle((x, y, x + 15, y + 15), fill=MAGENTA)
        d.rectangle((x, y, x + 15, y + 15), outline=(230, 40, 40))
        d.line((x, y, x + 15, y + 15), fill=(230, 40, 40))
        d.line((x + 15, y, x, y + 15), fill=(230, 40, 40))
    elif name == "pot":
        floor(d, x, y, r)
        d.ellipse((x + 3, y + 4, x + 12, y + 15), fill=(170, 100, 60))
        d.rectangle((x + 5, y + 2, x + 10, y + 5), fill=(140, 80, 46))


def world():
    rows = (len(NAMES) + COLS - 1) // COLS
    img = Image.new("RGB", (COLS * T, rows * T), MAGENTA)
    for i, name in enumerate(NAMES):
        one = Image.new("RGB", (T, T), MAGENTA)  # its own picture, so nothing spills over
        tile(ImageDraw.Draw(one), name, 0, 0)
        img.paste(one, (i % COLS * T, i // COLS * T))
    img.save(os.path.join(OUT, "world.png"))


# ---- characters --------------------------------------------------------------------------
FW, FH = 16, 24
DOWN, UP, LEFT, RIGHT = range(4)


def person(d, x, y, facing, step, look):
    skin, hair, shirt, legs, extra = look
    bob = 1 if step else 0
    # legs: the foot that steps comes forward
    lx, rx = x + 5, x + 9
    if facing in (DOWN, UP):
        la = 2 if step == 1 else 0
        ra = 2 if step == 2 else 0
        d.rectangle((lx, y + 18, lx + 2, y + 22 - la), fill=legs)
        d.rectangle((rx, y + 18, rx + 2, y + 22 - ra), fill=legs)
        d.rectangle((lx, y + 22 - la, lx + 2, y + 23 - la), fill=(50, 36, 28))
        d.rectangle((rx, y + 22 - ra, rx + 2, y + 23 - ra), fill=(50, 36, 28))
    else:
        spread = [0, 3, -3][step]
        d.rectangle((x + 7 - spread // 2, y + 18, x + 9 - spread // 2, y + 23), fill=legs)
        d.rectangle((x + 7 + spread // 2 + (1 if spread else 0), y + 18, x + 9 + spread // 2, y + 23), fill=legs)
    # body
    d.rectangle((x + 4, y + 11 + bob, x + 11, y + 19), fill=shirt)
    d.line((x + 4, y + 19, x + 11, y + 19), fill=tuple(max(0, c - 50) for c in shirt))
    if facing in (DOWN, UP):
        swing = [0, 1, -1][step]
        d.rectangle((x + 2, y + 12 + bob + swing, x + 3, y + 17 + bob + swing), fill=shirt)
        d.rectangle((x + 12, y + 12 + bob - swing, x + 13, y + 17 + bob - swing), fill=shirt)
    else:
        arm = x + 7 + (1 if facing == RIGHT else -1) * [0, 2, -2][step]
        d.rectangle((arm, y + 12 + bob, arm + 2, y + 17 + bob), fill=tuple(max(0, c - 30) for c in shirt))
    # head
    hy = y + 2 + bob
    d.ellipse((x + 3, hy, x + 12, hy + 10), fill=skin)
    if facing == UP:
        d.ellipse((x + 3, hy, x + 12, hy + 10), fill=hair)
    elif facing == DOWN:
        d.chord((x + 3, hy - 1, x + 12, hy + 7), 180, 360, fill=hair)
        d.point((x + 6, hy + 6), fill=(20, 20, 30))
        d.point((x + 9, hy + 6), fill=(20, 20, 30))
    else:
        d.chord((x + 3, hy - 1, x + 12, hy + 7), 180, 360, fill=hair)
        back = x + 9 if facing == LEFT else x + 3
        d.rectangle((back, hy + 2, back + 3, hy + 7), fill=hair)
        eye = x + 5 if facing == LEFT else x + 10
        d.point((eye, hy + 6), fill=(20, 20, 30))
    if extra == "beard" and facing != UP:
        bx = {DOWN: x + 5, LEFT: x + 3, RIGHT: x + 7}[facing]
        d.rectangle((bx, hy + 8, bx + 5, hy + 12), fill=(230, 230, 230))
    if extra == "hat":
        d.rectangle((x + 2, hy, x + 13, hy + 1), fill=(60, 90, 60))
        d.rectangle((x + 4, hy - 3, x + 11, hy), fill=(60, 90, 60))


def dog(d, x, y, facing, step, look):
    fur, dark = look
    leg = [0, 1, -1][step]
    if facing in (LEFT, RIGHT):
        s = 1 if facing == RIGHT else -1
        cx = x + 8
        d.ellipse((x + 2, y + 12, x + 13, y + 19), fill=fur)
        for lx_, off in ((x + 3, leg), (x + 11, -leg)):
            d.rectangle((lx_, y + 18 + max(off, 0), lx_ + 1, y + 22 + min(off, 0)), fill=dark)
        hx = cx + 4 * s
        d.ellipse((hx - 4, y + 7, hx + 4, y + 14), fill=fur)
        d.rectangle((hx + 2 * s - 1, y + 11, hx + 4 * s + (1 if s < 0 else 0), y + 13), fill=fur)
        d.point((hx + 2 * s, y + 9), fill=(10, 10, 10))
        d.rectangle((hx - 3 * s - 1, y + 6, hx - 3 * s, y + 9), fill=dark)
        tail = cx - 6 * s
        d.line((tail, y + 14, tail - 2 * s, y + 10 + leg), fill=dark)
    else:
        d.ellipse((x + 3, y + 11, x + 12, y + 21), fill=fur)
        d.rectangle((x + 4, y + 19 + max(leg, 0), x + 5, y + 23), fill=dark)
        d.rectangle((x + 10, y + 19 + max(-leg, 0), x + 11, y + 23), fill=dark)
        d.ellipse((x + 3, y + 5, x + 12, y + 13), fill=fur)
        d.rectangle((x + 3, y + 4, x + 4, y + 8), fill=dark)
        d.rectangle((x + 11, y + 4, x + 12, y + 8), fill=dark)
        if facing == DOWN:
            d.point((x + 6, y + 8), fill=(10, 10, 10))
            d.point((x + 9, y + 8), fill=(10, 10, 10))
            d.rectangle((x + 7, y + 10, x + 8, y + 11), fill=(20, 16, 16))
        else:
            d.line((x + 8, y + 20, x + 8 + leg, y + 23), fill=dark)


def sheet(name, draw, look):
    img = Image.new("RGB", (FW * 3, FH * 4), MAGENTA)
    d = ImageDraw.Draw(img)
    for facing in range(4):
        for step in range(3):
            draw(d, step * FW, facing * FH, facing, step, look)
    img.save(os.path.join(OUT, name + ".png"))


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    world()
    sheet("hero", person, ((240, 200, 160), (120, 70, 30), (50, 90, 200), (60, 50, 90), None))
    sheet("elder", person, ((230, 190, 160), (220, 220, 220), (120, 60, 140), (70, 50, 60), "beard"))
    sheet("villager", person, ((200, 150, 110), (40, 30, 20), (200, 150, 40), (90, 70, 40), "hat"))
    sheet("dog", dog, ((200, 140, 70), (120, 76, 36)))
