#!/usr/bin/env bash
# Writes the seed inputs of the vfile and cblock fuzz targets: packs made by the packfile
# tool, and compressed blocks made by Python's zlib. Usage: tests/fuzz/make_seeds.sh BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tool=$(cd "$1" && pwd)/tools/h3pack
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$here/seeds/vfile" "$here/seeds/cblock" "$work/game/maps"
printf 'line one\r\n42 -7 word\nlast' >"$work/game/maps/town.txt"
printf '12345678' >"$work/game/data.bin"
: >"$work/game/empty"
"$tool" create "$here/seeds/vfile/three.pak" -C "$work/game" .
"$tool" create "$here/seeds/vfile/override.pak" -C "$work/game" -o data.bin maps
/usr/bin/python3 - "$here/seeds/cblock" <<'PY'
import struct, sys, zlib
out = sys.argv[1]
for name, data in (("block1000", bytes((i * 7) % 13 for i in range(1000))), ("empty", b"")):
    packed = zlib.compress(data)
    with open(out + "/" + name, "wb") as f:
        f.write(struct.pack("<H", len(data)) + struct.pack("<ii", len(data), len(packed)) + packed)
PY

# The xhc target: system.xhc files compiled by the program itself from a few script tests.
mkdir -p "$here/seeds/xhc"
program=$(cd "$1" && pwd)/halda3
for t in interp_expressions interp_statements interp_calls interp_raw_memory interp_engine_vars; do
  mkdir -p "$work/$t"
  cp "$here/../scripts/$t.hc" "$work/$t/system.hc"
  (cd "$work/$t" && SDL_VIDEODRIVER=dummy HALDA3_FIXED_TICKS=1 "$program" >/dev/null 2>&1 || true)
  cp "$work/$t/system.xhc" "$here/seeds/xhc/$t"
done

# The tileset, sprite and map targets: files written by the engine's writers, and one map
# whose code block the program compiles from a script.
mkdir -p "$work/town"
"$(cd "$1" && pwd)/tests/map_seeds" "$here/seeds" "$work/town"
cat >"$work/town/system.hc" <<'HC'
void autoexec() { Map("town.map"); }
HC
cat >"$work/town/town.hc" <<'HC'
void town_start() {
  SetTile(1, 1, 0, GetTile(2, 2, 0) + 1);
  curmap.rstring = "1,2,e";
  layer.parallaxx[1] = 98304;
  HookRetrace("on_render");
  Log(curmap.name + str(GetObsPixel(20, 20)));
  Map("");
}
void on_render() { RectFill(0, 0, 4, 4, RGB(1, 2, 3), screen); }
void talk() { Log("talk"); }
HC
(cd "$work/town" && SDL_VIDEODRIVER=dummy HALDA3_FIXED_TICKS=1 HALDA3_MAX_FRAMES=2 "$program" >/dev/null 2>&1 || true)
cp "$work/town/town.map" "$here/seeds/map/compiled"

# The Tiled targets: small maps in the editor's formats, every layer encoding among them
# (zstd through the zstd command), objects, properties, animations and collision shapes.
mkdir -p "$here/seeds/tmx" "$here/seeds/tmj"
/usr/bin/python3 - "$here/seeds" <<'PY'
import base64, gzip, struct, subprocess, sys, zlib
out = sys.argv[1]
W, H = 4, 3
gids = [1, 2 | 0x80000000, 3, 0, 4 | 0x20000000, 1, 2, 3 | 0x40000000, 0, 0, 4, 1]
raw = b"".join(struct.pack("<I", g) for g in gids)
packed = {
    "": raw,
    "zlib": zlib.compress(raw),
    "gzip": gzip.compress(raw, mtime=0),
    "zstd": subprocess.run(["zstd", "-q", "-c"], input=raw, capture_output=True, check=True).stdout,
}
tileset = """ <tileset firstgid="1" name="s" tilewidth="16" tileheight="16" tilecount="4" columns="2">
  <properties><property name="obstruction" type="bool" value="false"/></properties>
  <image source="s.png" width="32" height="32" trans="ff00ff"/>
  <tile id="1"><animation><frame tileid="2" duration="100"/><frame tileid="3" duration="250"/></animation></tile>
  <tile id="3"><objectgroup><object id="1" x="2" y="2" width="8" height="5" rotation="30"/>
   <object id="2" x="1" y="1" width="9" height="9"><ellipse/></object>
   <object id="3" x="0" y="0"><polygon points="0,0 16,0 8,16"/></object></objectgroup></tile>
 </tileset>
"""
objects = """ <objectgroup name="entities">
  <object id="1" name="door" type="zone" x="0" y="0" width="32" height="16">
   <properties><property name="script" value="open"/><property name="chance" type="int" value="200"/></properties></object>
  <object id="2" name="bob" type="entity" x="20" y="20"><point/>
   <properties><property name="sprite" type="file" value="bob.chr"/><property name="facing" value="left"/>
    <property name="movement" value="box"/><property name="x1" type="int" value="0"/><property name="y1" type="int" value="0"/>
    <property name="x2" type="int" value="3"/><property name="y2" type="int" value="2"/></properties></object>
  <object id="3" type="start" gid="1" x="16" y="32" width="16" height="16"/>
 </objectgroup>
"""
def tmx(data):
    return f"""<?xml version="1.0" encoding="UTF-8"?>
<map version="1.8" orientation="orthogonal" renderorder="right-down" width="{W}" height="{H}" tilewidth="16" tileheight="16" infinite="0" backgroundcolor="#102030">
 <properties><property name="name" value="seed"/><property name="startfunction" value="start"/></properties>
{tileset} <layer name="ground" width="{W}" height="{H}" opacity="0.5">
  {data}
 </layer>
 <layer name="walls" width="{W}" height="{H}"><properties><property name="obstruction" type="bool" value="true"/></properties>
  <data encoding="csv">{",".join(map(str, gids))}</data>
 </layer>
{objects}</map>
"""
csv = '<data encoding="csv">' + ",".join(map(str, gids)) + "</data>"
with open(out + "/tmx/csv.tmx", "w") as f: f.write(tmx(csv))
with open(out + "/tmx/xml.tmx", "w") as f: f.write(tmx("<data>" + "".join(f'<tile gid="{g}"/>' for g in gids) + "</data>"))
for name, data in packed.items():
    comp = f' compression="{name}"' if name else ""
    with open(out + f"/tmx/base64{'_' + name if name else ''}.tmx", "w") as f:
        f.write(tmx(f'<data encoding="base64"{comp}>{base64.b64encode(data).decode()}</data>'))
with open(out + "/tmx/big.tmx", "w") as f:
    f.write(f"""<?xml version="1.0"?>
<map version="1.8" orientation="orthogonal" width="2" height="2" tilewidth="32" tileheight="32">
 <tileset firstgid="1" name="b" tilewidth="32" tileheight="32" tilecount="2" columns="2"><image source="b.png" width="64" height="32"/></tileset>
 <group name="g"><layer name="l" width="2" height="2"><data encoding="csv">1,{2 | 0x20000000},{1 | 0xC0000000},0</data></layer></group>
</map>
""")
def tmj(layer):
    return """{ "type": "map", "orientation": "orthogonal", "width": 4, "height": 3, "tilewidth": 16, "tileheight": 16,
 "infinite": false, "properties": [ { "name": "music", "type": "file", "value": "m.s3m" } ],
 "tilesets": [ { "firstgid": 1, "name": "s", "tilewidth": 16, "tileheight": 16, "tilecount": 4, "columns": 2,
   "image": "s.png", "imagewidth": 32, "imageheight": 32, "transparentcolor": "#ff00ff",
   "tiles": [ { "id": 1, "animation": [ { "tileid": 2, "duration": 100 }, { "tileid": 3, "duration": 100 } ] },
              { "id": 3, "objectgroup": { "objects": [ { "id": 1, "x": 0, "y": 0, "width": 8, "height": 8, "ellipse": true },
                { "id": 2, "x": 0, "y": 0, "polygon": [ { "x": 0, "y": 0 }, { "x": 9, "y": 0 }, { "x": 0, "y": 9 } ] } ] } } ] } ],
 "layers": [ """ + layer + """,
  { "type": "tilelayer", "name": "walls", "width": 4, "height": 3, "data": """ + str(gids) + """,
    "properties": [ { "name": "obstruction", "type": "bool", "value": true } ] },
  { "type": "objectgroup", "name": "entities", "objects": [
    { "id": 1, "name": "z", "type": "zone", "x": 0, "y": 0, "width": 64, "height": 16,
      "properties": [ { "name": "adjacent", "type": "bool", "value": true } ] },
    { "id": 2, "class": "entity", "x": 30, "y": 30, "point": true,
      "properties": [ { "name": "sprite", "type": "string", "value": "a.chr" }, { "name": "speed", "type": "int", "value": 50 } ] } ] },
  { "type": "group", "name": "g", "layers": [ { "type": "imagelayer", "name": "sky" } ] } ] }
"""
with open(out + "/tmj/array.tmj", "w") as f:
    f.write(tmj('{ "type": "tilelayer", "name": "ground", "width": 4, "height": 3, "data": ' + str(gids) + " }"))
for name, data in packed.items():
    with open(out + f"/tmj/base64{'_' + name if name else ''}.tmj", "w") as f:
        f.write(tmj('{ "type": "tilelayer", "name": "ground", "width": 4, "height": 3, "encoding": "base64", "compression": "'
                    + name + '", "data": "' + base64.b64encode(data).decode() + '" }'))
PY
