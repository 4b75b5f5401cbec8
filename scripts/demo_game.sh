#!/usr/bin/env bash
# The demo game as a folder to run in: scripts/demo_game.sh copy DIR copies demo/'s files
# (its scripts, pictures, sounds and the maps and sprites the build made) without what runs
# leave behind (the log, the saved game, the run count, compiled code).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
[ "${1:-}" = copy ] && [ -n "${2:-}" ] || { echo "usage: $0 copy DIR" >&2; exit 2; }
mkdir -p "$2"
for f in "$top"/demo/*; do
  case $(basename "$f") in h3.txt | *.sav | *.xhc | screenshot-*.png) continue ;; esac
  [ -f "$f" ] && cp "$f" "$2/"
done
exit 0
