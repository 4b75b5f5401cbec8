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
