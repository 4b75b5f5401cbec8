#!/usr/bin/env bash
# scripts/check_layers.sh: fails when a library folder includes a header of a folder that is
# not below it. The layers, bottom first (engine and compiler stand side by side):
#   core < files < graphics < input < bytecode < {compiler, engine} < runtime < game < app
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
declare -A may=(
  [core]="core"
  [files]="core files"
  [graphics]="core files graphics"
  [input]="core files graphics input"
  [bytecode]="core files bytecode"
  [compiler]="core files bytecode compiler"
  [engine]="core files graphics input bytecode engine"
  [runtime]="core files graphics input bytecode engine runtime"
  [game]="core files graphics input bytecode compiler engine runtime game"
  [app]="core files graphics input bytecode compiler engine runtime game app"
)
bad=0
for folder in "${!may[@]}"; do
  [ -d "$top/$folder" ] || continue
  while IFS=: read -r file line text; do
    target=$(sed -E 's|.*#include "([a-z_]+)/.*|\1|' <<<"$text")
    [ -n "${may[$target]:-}" ] || continue  # not one of the layers (a test helper, say)
    if [[ " ${may[$folder]} " != *" $target "* ]]; then
      echo "${file#$top/}:$line: $folder/ may not include $target/ (a higher or side layer): $text"
      bad=1
    fi
  done < <(grep -Hn '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[a-z_]*/' "$top/$folder"/*.{h,cpp,c,def} 2>/dev/null || true)
done
if [ $bad -ne 0 ]; then
  echo "layer check failed: move the code to the layer that owns it, or give the lower layer a seam"
  exit 1
fi
echo "layer check passed"
