#!/usr/bin/python3
# Makes the meadow example's pictures with Pillow (Debian: python3-pil) and its Tiled map:
#   terrain.png   the tile sheet, 8 tiles a row of 16x16 (transparent pixels where a tile
#                 lets the layer below show)
#   terrain.tsx   the Tiled tileset over it: the water's animation, collision shapes
#   hero.png, villager.png   sprite sheets of 16x24 frames: three a facing, down, up, left, right
#   meadow.tmx    the map, in Tiled's XML format with CSV layer data (open it in Tiled)
# Run from anywhere: writes next to this script.
import os
from PIL import Image, ImageDraw

OUT = os.path.dirname(os.path.abspath(__file__))
W, H = 30, 20
GRASS, TUFT, PATH, WATER, WATER2, WATER3, FLOWER, TREETOP, TRUNK, ROCK, SIGN, FENCE = range(12)


def noise(x, y, k):
    return (x * 73856093 ^ y * 19349663 ^ k * 83492791) % 1000 / 1000


def terrain():
    img = Image.new("RGBA", (128, 32), (0, 0, 0, 0))
    px = img.load()

    def tile(t, f):
        ox, oy = t % 8 * 16, t // 8 * 16
        for y in range(16):
            for x in range(16):
                c = f(x, y)
                if c:
                    px[ox + x, oy + y] = c + (255,) if len(c) == 3 else c

    grass = lambda x, y: (60 + int(30 * noise(x, y, 1)), 140 + int(30 * noise(x, y, 2)), 50)
    tile(GRASS, grass)
    tile(TUFT, lambda x, y: (40, 110, 40) if (x in (4, 5, 11) and 6 < y < 13 - x % 3) else grass(x, y))
    tile(PATH, lambda x, y: (196 + int(30 * noise(x, y, 3)), 170 + int(20 * noise(x, y, 4)), 110))
    for i, t in enumerate((WATER, WATER2, WATER3)):
        tile(t, lambda x, y, i=i: (230, 240, 255) if (x + 2 * y + 5 * i) % 16 == 0 else (40, 90 + (x + y + 4 * i) % 8 * 4, 200))
    tile(FLOWER, lambda x, y: (250, 220, 60) if (x - 8) ** 2 + (y - 8) ** 2 < 3 else (240, 80, 120) if (x - 8) ** 2 + (y - 8) ** 2 < 10 else None)
    tile(TREETOP, lambda x, y: (20 + int(40 * noise(x, y, 5)), 100 + int(40 * noise(x, y, 6)), 30) if (x - 7.5) ** 2 + (y - 10) ** 2 < 64 else None)
    tile(TRUNK, lambda x, y: (110, 70, 30) if 5 <= x <= 10 and y < 14 else (20 + int(40 * noise(x, y, 5)), 100, 30) if (x - 7.5) ** 2 + (y + 6) ** 2 < 64 else None)
    tile(ROCK, lambda x, y: (120 + int(40 * noise(x, y, 7)),) * 3 if (x - 8) ** 2 / 49 + (y - 9) ** 2 / 30 < 1 else None)
    tile(SIGN, lambda x, y: (150, 100, 50) if (2 <= x <= 13 and 2 <= y <= 8) or (7 <= x <= 8 and y > 8) else None)
    tile(FENCE, lambda x, y: (170, 120, 70) if x in (2, 3, 12, 13) or y in (5, 6, 10, 11) else None)
    img.save(os.path.join(OUT, "terrain.png"))


def sprite(name, shirt, hair):
    img = Image.new("RGBA", (16 * 3, 24 * 4), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    for facing in range(4):  # down, up, left, right
        for step in range(3):
            ox, oy = step * 16, facing * 24
            legs = (0, -1, 1)[step]
            d.rectangle([ox + 5 + legs, oy + 18, ox + 6 + legs, oy + 23], fill=(60, 50, 90))
            d.rectangle([ox + 9 - legs, oy + 18, ox + 10 - legs, oy + 23], fill=(60, 50, 90))
            d.rectangle([ox + 4, oy + 10, ox + 11, oy + 18], fill=shirt)
            d.ellipse([ox + 4, oy + 2, ox + 11, oy + 10], fill=(240, 200, 160))
            d.rectangle([ox + 4, oy + 1, ox + 11, oy + 4], fill=hair)
            if facing == 0:
                d.point([(ox + 6, oy + 6), (ox + 9, oy + 6)], fill=(20, 20, 20))
            elif facing == 1:
                d.rectangle([ox + 4, oy + 4, ox + 11, oy + 8], fill=hair)
            else:
                d.point([(ox + (5 if facing == 2 else 10), oy + 6)], fill=(20, 20, 20))
    img.save(os.path.join(OUT, name))


def csv(cells):
    return "\n".join(",".join(str(g) for g in cells[y * W:(y + 1) * W]) + ("," if y < H - 1 else "") for y in range(H))


def meadow():
    g = lambda t: t + 1  # gids: the tileset starts at 1
    ground, details, tops, walls = ([0] * (W * H) for _ in range(4))
    for y in range(H):
        for x in range(W):
            i = y * W + x
            pond = (x - 22) ** 2 / 30 + (y - 13) ** 2 / 12 < 1
            ground[i] = g(WATER if pond else PATH if y == 8 or (x == 6 and y > 8) else TUFT if noise(x, y, 9) < 0.15 else GRASS)
            if pond:
                walls[i] = g(WATER)
            elif ground[i] != g(PATH) and noise(x, y, 10) < 0.06:
                details[i] = g(FLOWER)
    trees = [(2, 2), (4, 3), (11, 2), (14, 4), (26, 3), (3, 14), (9, 16), (13, 13), (27, 18), (17, 2)]
    for x, y in trees:
        details[y * W + x] = g(TRUNK)
        tops[(y - 1) * W + x] = g(TREETOP)
        walls[y * W + x] = g(TRUNK)
    for x, y in [(8, 12), (18, 6), (24, 8)]:
        details[y * W + x] = g(ROCK)
        walls[y * W + x] = g(ROCK)
    for x in range(0, W):
        if x not in (5, 6, 7):
            details[19 * W + x] = g(FENCE)
            walls[19 * W + x] = g(FENCE)
    details[7 * W + 9] = g(SIGN)
    walls[7 * W + 9] = g(SIGN)
    layer = lambda n, lid, cells, extra="": (
        f' <layer id="{lid}" name="{n}" width="{W}" height="{H}"{extra}>\n  <data encoding="csv">\n{csv(cells)}\n</data>\n </layer>\n')
    tmx = f"""<?xml version="1.0" encoding="UTF-8"?>
<map version="1.8" tiledversion="1.8.2" orientation="orthogonal" renderorder="right-down" width="{W}" height="{H}" tilewidth="16" tileheight="16" infinite="0" nextlayerid="6" nextobjectid="4">
 <properties>
  <property name="name" value="The meadow"/>
  <property name="startfunction" value="meadow_start"/>
 </properties>
 <tileset firstgid="1" source="terrain.tsx"/>
{layer("ground", 1, ground)}{layer("details", 2, details)} <objectgroup id="3" name="entities">
  <object id="1" name="villager" type="entity" x="200" y="120">
   <properties>
    <property name="facesplayer" type="bool" value="true"/>
    <property name="movement" value="box"/>
    <property name="obstruct" type="bool" value="true"/>
    <property name="obstructable" type="bool" value="true"/>
    <property name="script" value="talk"/>
    <property name="speed" type="int" value="40"/>
    <property name="sprite" type="file" value="villager.chr"/>
    <property name="wanderdelay" type="int" value="120"/>
    <property name="x1" type="int" value="10"/>
    <property name="x2" type="int" value="16"/>
    <property name="y1" type="int" value="6"/>
    <property name="y2" type="int" value="11"/>
   </properties>
   <point/>
  </object>
  <object id="2" name="sign" type="zone" x="144" y="112" width="16" height="16">
   <properties>
    <property name="adjacent" type="bool" value="true"/>
    <property name="chance" type="int" value="0"/>
    <property name="script" value="read_sign"/>
   </properties>
  </object>
  <object id="3" name="start" type="start" x="104" y="136">
   <point/>
  </object>
 </objectgroup>
{layer("treetops", 4, tops)}{layer("walls", 5, walls, ' visible="0"')}</map>
"""
    tmx = tmx.replace('name="walls" width="30" height="20" visible="0">', 'name="walls" width="30" height="20" visible="0">\n  <properties>\n   <property name="obstruction" type="bool" value="true"/>\n  </properties>')
    with open(os.path.join(OUT, "meadow.tmx"), "w") as f:
        f.write(tmx)
    with open(os.path.join(OUT, "terrain.tsx"), "w") as f:
        f.write(f"""<?xml version="1.0" encoding="UTF-8"?>
<tileset version="1.8" tiledversion="1.8.2" name="terrain" tilewidth="16" tileheight="16" tilecount="12" columns="8">
 <image source="terrain.png" width="128" height="32"/>
 <tile id="{WATER}">
  <animation>
   <frame tileid="{WATER}" duration="400"/>
   <frame tileid="{WATER2}" duration="400"/>
   <frame tileid="{WATER3}" duration="400"/>
  </animation>
 </tile>
 <tile id="{TRUNK}">
  <objectgroup draworder="index" id="2">
   <object id="1" x="5" y="0" width="6" height="14"/>
  </objectgroup>
 </tile>
 <tile id="{ROCK}">
  <objectgroup draworder="index" id="2">
   <object id="1" x="1" y="4" width="14" height="11">
    <ellipse/>
   </object>
  </objectgroup>
 </tile>
</tileset>
""")


terrain()
sprite("hero.png", (200, 40, 40), (90, 50, 20))
sprite("villager.png", (40, 90, 200), (220, 200, 80))
meadow()
