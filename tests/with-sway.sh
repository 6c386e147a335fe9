#!/usr/bin/env bash
# Runs one command as a client of a headless sway of its own, so Wayland window tests need no session
# from outside. The command gets WAYLAND_DISPLAY, SWAYSOCK (for swaymsg) and a 1600x1000 output.
#   with-sway.sh [--scale FACTOR] command...
# sway refuses to run as root: then it runs as uid 65534 and the command stays who it is.
set -euo pipefail
scale=1
if [ "${1:-}" = --scale ]; then
  scale=$2
  shift 2
fi
runtime=$(mktemp -d)
printf 'output HEADLESS-1 resolution 1600x1000 scale %s\nfocus_on_window_activation focus\n' "$scale" >"$runtime/config"
chmod 0700 "$runtime"
chmod 0644 "$runtime/config"
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  chown 65534:65534 "$runtime"
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
env -i PATH=/usr/bin:/bin HOME="$runtime" XDG_RUNTIME_DIR="$runtime" WLR_BACKENDS=headless \
  WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman "${as_user[@]}" sway -c "$runtime/config" \
  >"$runtime/sway.log" 2>&1 &
sway=$!
trap 'kill $sway 2>/dev/null || true; wait $sway 2>/dev/null || true; rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR=$runtime
SWAYSOCK="" WAYLAND_DISPLAY=""
for _ in $(seq 100); do
  SWAYSOCK=$(ls "$runtime"/sway-ipc.*.sock 2>/dev/null | head -1 || true)
  WAYLAND_DISPLAY=$(cd "$runtime" && ls wayland-[0-9] wayland-[0-9][0-9] 2>/dev/null | head -1 || true)
  [ -n "$SWAYSOCK" ] && [ -n "$WAYLAND_DISPLAY" ] && break
  sleep 0.1
done
if [ -z "$SWAYSOCK" ] || [ -z "$WAYLAND_DISPLAY" ]; then
  echo "sway did not start:" >&2
  cat "$runtime/sway.log" >&2
  exit 1
fi
export SWAYSOCK WAYLAND_DISPLAY QT_QPA_PLATFORM=wayland
unset DISPLAY
"$@"
