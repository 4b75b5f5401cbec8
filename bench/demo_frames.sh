#!/usr/bin/env bash
# The demo game's frame loop and memory, headless: replays random play (the soak's input)
# of two lengths as fast as the program runs and prints the time per frame from their
# difference (start-up and compiling cancel out) against the 1 ms target, and the resident
# memory in the village, the largest map, against the 16 MB target.
#   bench/demo_frames.sh [BUILD]   (default: build/)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
"$top/scripts/demo_game.sh" copy "$scratch"
cd "$scratch"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
run() {  # frames -> seconds
  python3 "$top/scripts/demo_input.py" soak "in$1.rec" "$1" 7
  local t0 t1
  t0=$(date +%s%N)
  HALDA3_REPLAY="in$1.rec" "$build/halda3" >/dev/null 2>&1
  t1=$(date +%s%N)
  echo $((t1 - t0))
}
short=$(run 2000)
long=$(run 42000)
awk -v d=$((long - short)) 'BEGIN { ms = d / 1e6 / 40000;
  printf "frame loop: %.4f ms per frame headless (target: under 1 ms; %.1f%% of it)\n", ms, ms * 100 }'

# Memory: a short replay that ends in the village, then the game goes on by itself there.
head -n 303 "$top/tests/playthrough/playthrough.rec" > village.rec
echo "end 300" >> village.rec
HALDA3_REPLAY=village.rec HALDA3_MAX_FRAMES=900 "$build/halda3" >/dev/null 2>&1 &
pid=$!
sleep 3
read -r rss anon < <(awk '/^Rss:/ {r=$2} /^Anonymous:/ {a=$2} END {print r, a}' "/proc/$pid/smaps_rollup")
wait "$pid" || true
grep -q '^arrived at Willowby' h3.txt || { echo "the game did not reach the village" >&2; exit 1; }
# Anonymous memory is the game's own (heap, stacks, pictures, sounds); the rest of the
# resident size is the program's and the libraries' code and data read from their files.
awk -v r="$rss" -v a="$anon" 'BEGIN {
  printf "resident memory in the village: %d kB (target: at most 16384 kB; %.0f%% of it), of which %d kB the game'"'"'s own (anonymous) and %d kB program and library files\n", r, r * 100 / 16384, a, r - a }'
