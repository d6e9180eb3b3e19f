#!/bin/sh
# Takes a picture of quiredesk's tile start screen under Xvfb and writes it to docs/tile-screen.png.
# Usage: scripts/screenshot-tiles.sh [build folder]   (default: build; quiredesk and readydb built)
# The program runs from a temporary copy of the output folder, so no notebook is touched.
set -eu
cd "$(dirname "$0")/.."
BUILD=${1:-${QUIRE_BUILD_DIR:-build}}
BIN="$BUILD/bin"
OUT="$(pwd)/docs/tile-screen.png"
[ -x "$BIN/quiredesk" ] || { echo "no $BIN/quiredesk: build the quiredesk, readydb and shipped_folders targets first" >&2; exit 1; }
[ -f "$BIN/Mindora_Quire_V4.db" ] || { echo "no ready-made database in $BIN: build the readydb target" >&2; exit 1; }

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/app" "$WORK/data" "$WORK/runtime"
chmod 700 "$WORK/runtime"
cp "$BIN/quiredesk" "$BIN/Mindora_Quire_V4.db" "$WORK/app/"
cp -r "$BIN/Custom" "$WORK/app/"
mkdir -p "$(dirname "$OUT")"

XDG_DATA_HOME="$WORK/data" XDG_RUNTIME_DIR="$WORK/runtime" \
xvfb-run -a -s "-screen 0 1366x768x24" sh -c '
  app=$1; out=$2
  openbox >/dev/null 2>&1 &
  wm=$!
  sleep 0.5
  "$app/quiredesk" >/dev/null 2>&1 &
  prog=$!
  sleep "${QUIRE_SCREENSHOT_WAIT:-4}"
  import -window root "$out"
  kill $prog $wm 2>/dev/null || true
  wait $prog 2>/dev/null || true
' screenshot "$WORK/app" "$OUT"
echo "wrote $OUT"
