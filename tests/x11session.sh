#!/bin/sh
# Runs one program inside a fresh Xvfb with a window manager, as on a pupil's desktop.
exec xvfb-run -a -s "-screen 0 1280x800x24" sh -c '
  openbox >/dev/null 2>&1 &
  wm=$!
  sleep 0.5
  "$@"
  rc=$?
  kill $wm 2>/dev/null
  exit $rc
' x11session "$@"
