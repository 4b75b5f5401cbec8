#!/usr/bin/env bash
# Builds the libFuzzer targets (one per tests/fuzz/*.cpp) with clang into build-fuzz/ and runs
# them side by side for FUZZ_SECONDS each (default 25); fails when any target finds a crash,
# a sanitizer report, a hang or runaway memory. FUZZ_TARGETS="vfile cblock" runs only those.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
out=$top/build-fuzz
secs=${FUZZ_SECONDS:-25}

names=()
if [ -n "${FUZZ_TARGETS:-}" ]; then
  read -r -a names <<<"$FUZZ_TARGETS"
else
  for src in "$top"/tests/fuzz/*.cpp; do names+=("$(basename "$src" .cpp)"); done
fi
targets=()
for n in "${names[@]}"; do targets+=("fuzz_$n"); done

cmake -S "$top" -B "$out" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DH3_FUZZ=ON -DH3_BENCH=OFF >/dev/null
cmake --build "$out" -j"$(nproc)" --target "${targets[@]}" >"$out/build.log" 2>&1 || {
  tail -40 "$out/build.log"
  exit 1
}

export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
pids=()
for n in "${names[@]}"; do
  corpus=$out/corpus/$n
  mkdir -p "$corpus" "$out/artifacts"
  # Seed folders come from the target's first line: "// seeds: DIR...".
  seeds=()
  line=$(head -1 "$top/tests/fuzz/$n.cpp")
  if [[ $line == "// seeds:"* ]]; then
    for d in ${line#// seeds:}; do [ -d "$top/$d" ] && seeds+=("$top/$d"); done
  fi
  "$out/tests/fuzz/fuzz_$n" -max_total_time="$secs" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -close_fd_mask=3 -artifact_prefix="$out/artifacts/$n-" "$corpus" "${seeds[@]}" >"$out/$n.log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!names[@]}"; do
  if wait "${pids[$i]}"; then
    echo "fuzz ${names[$i]}: ok, $(grep -o 'Done [0-9]* runs' "$out/${names[$i]}.log" | grep -o '[0-9]*') runs"
  else
    echo "fuzz ${names[$i]}: FAILED (log: $out/${names[$i]}.log)"
    tail -60 "$out/${names[$i]}.log"
    failed=1
  fi
done
exit $failed
