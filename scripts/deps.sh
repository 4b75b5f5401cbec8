#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is missing.
set -euo pipefail
pkgs=(build-essential cmake pkg-config libsdl1.2-dev libsdl-image1.2-dev libsdl-gfx1.2-dev zlib1g-dev libpng-dev
      libjpeg-dev libgif-dev libsdl-mixer1.2-dev vorbis-tools libgtest-dev libbenchmark-dev lua5.4 luajit clang libclang-rt-dev
      xvfb xdotool x11-apps libpugixml-dev nlohmann-json3-dev libzstd-dev tiled python3)
missing=()
for p in "${pkgs[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
fi
