#!/usr/bin/env bash
# Builds and runs every test: first under AddressSanitizer and UBSan, then the normal build,
# then the desktop tests under an X server of their own (skipped where Xvfb cannot start).
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
"$top/scripts/deps.sh"
"$top/scripts/check_layers.sh"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
"$top/scripts/build.sh" build-asan -DH3_SANITIZE=ON -DH3_BENCH=OFF
(cd "$top/build-asan" && ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j"$(nproc)")
# A short soak of the demo under the sanitizers: random input, no crash, no leak, flat memory.
"$top/build-asan/tests/h3soak" --frames 10000 --warmup 0.6 "$top/demo"
# The demo game itself played for a while (start, walk, talk, save, load, quit) under the
# sanitizers: no fault, no leak, flat memory (the long run: scripts/soak.sh build-asan 50000).
"$top/scripts/soak.sh" "$top/build-asan" 5000
if [ -x "$top/scripts/fuzz.sh" ]; then "$top/scripts/fuzz.sh"; fi
"$top/scripts/build.sh" build
cd "$top/build" && ctest --output-on-failure -j"$(nproc)"
# The desktop tests: a real X window under an Xvfb server that the script starts.
"$top/scripts/desktop_tests.sh" "$top/build"
