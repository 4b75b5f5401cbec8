#!/usr/bin/env bash
# bench/desktop_cpu.sh [BUILD_DIR] [SECONDS]: the demo's title screen on a 1280x800 desktop
# (an Xvfb server of its own; headless where there is none), its CPU time over wall time
# at the demo's maxfps 60 against the 10 % target, and without the cap for reference.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
seconds=${2:-5}
program=$build/halda3
[ -x "$program" ] || { echo "no program at $program: build first (scripts/build.sh build)"; exit 1; }
work=$(mktemp -d)
xvfb=
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

where="headless (SDL's dummy driver)"
env=(SDL_VIDEODRIVER=dummy)
if command -v Xvfb >/dev/null; then
  Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1280x800x24 3>"$work/display" 2>/dev/null &
  xvfb=$!
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  display=$(head -n1 "$work/display" | tr -d '[:space:]')
  if [ -n "$display" ]; then
    where="in a window on Xvfb's 1280x800 desktop (scaled 3x)"
    env=(-u SDL_VIDEODRIVER DISPLAY=:$display)
  fi
fi

ticks=$(getconf CLK_TCK)
# Prints the program's CPU share of one core while the title screen runs at this maxfps.
measure() {
  local fps=$1 dir=$work/demo$1
  cp -r "$top/demo" "$dir"
  sed -i '/^maxfps/d' "$dir/halda.cfg"
  echo "maxfps $fps" >>"$dir/halda.cfg"
  (cd "$dir" && exec env "${env[@]}" SDL_AUDIODRIVER=dummy "$program" >"$dir/out.txt" 2>&1) &
  local pid=$!
  sleep 2  # compiling and loading the title screen are not part of it
  if ! kill -0 $pid 2>/dev/null; then
    echo "the demo ended early:" >&2
    cat "$dir/out.txt" >&2
    exit 1
  fi
  local cpu0 t0 cpu1 t1
  cpu0=$(awk '{print $14 + $15}' /proc/$pid/stat)
  t0=$(date +%s.%N)
  sleep "$seconds"
  cpu1=$(awk '{print $14 + $15}' /proc/$pid/stat)
  t1=$(date +%s.%N)
  kill $pid 2>/dev/null
  wait $pid 2>/dev/null
  awk -v c="$((cpu1 - cpu0))" -v hz="$ticks" -v a="$t0" -v b="$t1" 'BEGIN { printf "%.1f", 100 * c / hz / (b - a) }'
}

echo "the demo's title screen $where, ${seconds} s each:"
capped=$(measure 60) || exit 1
uncapped=$(measure 0) || exit 1
echo "  maxfps 60: ${capped} % of one core (target: at most 10 %)"
echo "  no cap:    ${uncapped} % of one core (reference)"
awk -v c="$capped" 'BEGIN { exit !(c <= 10) }' && echo "  target met" || echo "  TARGET MISSED"
