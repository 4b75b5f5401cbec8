#!/usr/bin/env bash
# Builds the meadow example's sprites, map and tileset with the authoring tools and checks
# the result. Usage: examples/meadow/build.sh [TOOLS FOLDER] (default: build/tools here).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tools=$(cd "${1:-$here/../../build/tools}" && pwd)
cd "$here"
"$tools/h3chr" build hero.chr hero.png --desc hero.txt
"$tools/h3chr" build villager.chr villager.png --desc villager.txt
"$tools/h3map" import meadow.tmx meadow.map
"$tools/h3vsp" info meadow.vsp
"$tools/h3map" check .
"$tools/h3map" render meadow.map meadow_whole.png
