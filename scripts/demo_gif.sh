#!/usr/bin/env bash
# The README's animated picture of the demo, docs/demo.gif: pages of the recorded
# playthrough (tests/playthrough) replayed headless, every second page from the arrival in
# the elder's house to the open chest, joined by Pillow (Debian: python3-pil). The camera
# stands still there, so the frames differ little and the file stays small.
#   scripts/demo_gif.sh [BUILD]   (default: build/)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
first=${FIRST:-515} last=${LAST:-705} step=2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
"$top/scripts/demo_game.sh" copy "$scratch"
pages=$(seq -s, "$first" "$step" "$last")
(cd "$scratch" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy HALDA3_REPLAY="$top/tests/playthrough/playthrough.rec" \
  HALDA3_SCREENSHOT=page.png HALDA3_SCREENSHOT_FRAMES="$pages" "$build/halda3" >/dev/null)
/usr/bin/python3 - "$scratch" "$top/docs/demo.gif" "$first" "$step" "$last" <<'PY'
import sys
from PIL import Image
folder, out, first, step, last = sys.argv[1], sys.argv[2], *map(int, sys.argv[3:])
frames = [Image.open("%s/page-%d.png" % (folder, p)).convert("RGB") for p in range(first, last + 1, step)]
# One palette for all of them, made from a few of them side by side, keeps the colours
# from flickering between frames.
picks = frames[:: max(1, len(frames) // 6)]
sheet = Image.new("RGB", (320 * len(picks), 240))
for i, f in enumerate(picks):
    sheet.paste(f, (320 * i, 0))
palette = sheet.quantize(colors=255, method=Image.Quantize.MEDIANCUT)
frames = [f.quantize(palette=palette, dither=Image.Dither.NONE) for f in frames]
frames[0].save(out, save_all=True, append_images=frames[1:], duration=33, loop=0, optimize=True)
PY
echo "wrote docs/demo.gif ($(stat -c %s "$top/docs/demo.gif") bytes)"
