#!/usr/bin/env bash
# Runs one command against an X server of its own, so real-window tests need no display from outside.
#   with-xvfb.sh [--window-manager] command...
# With --window-manager, openbox manages the windows, for tests of what a window manager does.
set -euo pipefail
window_manager=no
if [ "${1:-}" = --window-manager ]; then
  window_manager=yes
  shift
fi
fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
xvfb=$!
wm=""
trap 'kill $wm $xvfb 2>/dev/null || true; wait $wm $xvfb 2>/dev/null || true; rm -f "$fifo"' EXIT
read -r -t 30 display <"$fifo"
export DISPLAY=":$display"
if [ $window_manager = yes ]; then
  openbox --sm-disable >/dev/null 2>&1 &
  wm=$!
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
  done
fi
"$@"
