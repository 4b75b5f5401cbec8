#!/usr/bin/env bash
# Builds halda3 and runs a game: ./run.sh [game folder] [first map]; the default is demo/.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
"$top/scripts/deps.sh"
"$top/scripts/build.sh" build >/dev/null
game=${1:-$top/demo}
shift || true
cd "$game"
exec "$top/build/halda3" "$@"
