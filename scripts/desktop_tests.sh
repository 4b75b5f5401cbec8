#!/usr/bin/env bash
# scripts/desktop_tests.sh BUILD_DIR: runs the desktop tests (tests/desktop) under an Xvfb
# server of their own with three screens; skips, with a message, when Xvfb cannot start.
set -uo pipefail
build=${1:?usage: desktop_tests.sh BUILD_DIR}
if ! command -v Xvfb >/dev/null; then
  echo "desktop tests skipped: Xvfb is not installed"
  exit 0
fi
ready=$(mktemp)
# -noreset: a server resets when its last client leaves, and drops the connections that
# arrive meanwhile; every test starts and ends clients.
Xvfb -displayfd 3 -noreset -nolisten tcp \
  -screen 0 1280x800x24 -screen 1 1920x1080x24 -screen 2 800x600x16 3>"$ready" 2>"$ready.log" &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null; rm -f "$ready" "$ready.log"' EXIT
for _ in $(seq 100); do
  [ -s "$ready" ] && break
  kill -0 $xvfb 2>/dev/null || break
  sleep 0.1
done
display=$(head -n1 "$ready" | tr -d '[:space:]')
if [ -z "$display" ]; then
  echo "desktop tests skipped: Xvfb could not start"
  tail -n5 "$ready.log" | sed 's/^/  /'
  exit 0
fi
echo "desktop tests on Xvfb display :$display"
DISPLAY=:$display "$build/tests/test_desktop"
