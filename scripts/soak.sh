#!/usr/bin/env bash
# Soak run of the demo game: about FRAMES pages of seeded random play, then Quit from the
# menu (scripts/demo_input.py soak), replayed as fast as the program runs under BUILD's
# halda3 (the sanitizer build in ./test.sh, so a fault or a leak ends it with a report).
# Fails unless the run ends normally through Quit, LeakSanitizer (when present) finds
# nothing, and the resident memory stays within LIMIT kilobytes (default 1024) of what it
# was once the first map had loaded.
#   scripts/soak.sh BUILD FRAMES [SEED] [LIMIT]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
frames=$2 seed=${3:-1} limit=${4:-1024}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
"$top/scripts/demo_game.sh" copy "$scratch"
python3 "$top/scripts/demo_input.py" soak "$scratch/soak.rec" "$frames" "$seed"
cd "$scratch"
# The sanitizer's quarantine holds freed memory back on purpose (to catch a use after
# free), which the resident size would show as growth; here it is off, so the size is the
# game's own memory. The other tests keep it.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:quarantine_size_mb=0:thread_local_quarantine_size_kb=0}
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy HALDA3_REPLAY=soak.rec HALDA3_MAX_FRAMES=$((frames + 1000)) \
  "$build/halda3" >out.txt 2>err.txt &
pid=$!
base=0 high=0 low=0
while kill -0 "$pid" 2>/dev/null; do
  rss=$(awk '/^VmRSS/ {print $2}' "/proc/$pid/status" 2>/dev/null || echo 0)
  if [ "$base" = 0 ] && [ "${rss:-0}" -gt 0 ] && grep -q '^arrived at' h3.txt 2>/dev/null; then
    base=$rss high=$rss low=$rss
  elif [ "$base" != 0 ] && [ "${rss:-0}" -gt 0 ]; then
    [ "$rss" -gt "$high" ] && high=$rss
    [ "$rss" -lt "$low" ] && low=$rss
  fi
  sleep 0.05
done
status=0
wait "$pid" || status=$?
events=$(grep -c '' h3.txt || true)
echo "soak: $frames frames, seed $seed, exit status $status; resident memory after the first map: $base kB, then $low to $high kB; $events log lines"
if [ "$status" != 0 ] || ! grep -q '^quit from the menu' h3.txt; then
  tail -n 5 h3.txt err.txt >&2
  echo "soak: the run did not end through Quit" >&2
  exit 1
fi
if grep -q 'LeakSanitizer\|ERROR: AddressSanitizer' err.txt; then
  cat err.txt >&2
  exit 1
fi
if [ "$base" = 0 ]; then
  echo "soak: the run ended before the memory could be watched" >&2
  exit 1
fi
if [ $((high - base)) -gt "$limit" ]; then
  echo "soak: resident memory grew by $((high - base)) kB, more than $limit kB" >&2
  exit 1
fi
