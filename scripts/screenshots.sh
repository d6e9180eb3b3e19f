#!/bin/sh
# Walks a question through the real programs on a private X server (the end-to-end test) and keeps
# the screenshots the README and the help document show, in resources/Custom/help/.
# Usage: scripts/screenshots.sh [build folder]   (default: build, configured by scripts/test)
set -eu
cd "$(dirname "$0")/.."
BUILD=${1:-${QUIRE_BUILD_DIR:-build}}
[ -f "$BUILD/CMakeCache.txt" ] || { echo "no build in $BUILD: run scripts/test first" >&2; exit 1; }
cmake --build "$BUILD" -j"$(nproc)" --target quiredesk lumiscope readydb shipped_folders e2e_road_x11 >/dev/null
OUT="$(pwd)/resources/Custom/help"
mkdir -p "$OUT"
QUIRE_OUTPUT_DIR="$(cd "$BUILD/bin" && pwd)" QUIRE_SCREENSHOT_DIR="$OUT" \
    tests/x11session.sh "$BUILD/tests/e2e_road_x11"
ls "$OUT"/*.png
