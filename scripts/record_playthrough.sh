#!/usr/bin/env bash
# Records the demo's playthrough again after an intended change to the game: writes
# tests/playthrough/playthrough.rec from the steps in scripts/demo_input.py, replays it
# headless in a copy of demo/, and keeps the game's log and the pictures at its checkpoints
# as what the playthrough test expects. Look at the pictures and at `git diff` before
# committing them.   scripts/record_playthrough.sh [BUILD]   (default: build/)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
pt=$top/tests/playthrough
[ -f "$top/demo/village.map" ] || { echo "demo/village.map is missing: build the project first (./run.sh)" >&2; exit 1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
"$top/scripts/demo_game.sh" copy "$scratch"
checkpoints=$(python3 "$top/scripts/demo_input.py" playthrough "$pt/playthrough.rec")
pages=$(echo "$checkpoints" | tr ' ' '\n' | cut -d: -f1 | paste -sd,)
(cd "$scratch" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy HALDA3_REPLAY="$pt/playthrough.rec" \
  HALDA3_SCREENSHOT=shot.png HALDA3_SCREENSHOT_FRAMES="$pages" "$build/halda3")
rm -f "$pt"/*.png
: > "$pt/checkpoints.txt"
for c in $checkpoints; do
  page=${c%%:*} name=${c#*:}
  cp "$scratch/shot-$page.png" "$pt/$name.png"
  echo "$page $name" >> "$pt/checkpoints.txt"
done
sed -n '/^halda3 demo, run/,$p' "$scratch/h3.txt" > "$pt/expected.log"
cp "$scratch/game.sav" "$pt/expected.sav"
echo "recorded $(grep -c . "$pt/playthrough.rec") lines; checkpoints: $checkpoints"
