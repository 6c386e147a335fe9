#!/usr/bin/env bash
# Runs one command as a client of a KWin of its own (kwin_wayland --virtual, 1600x1000) on a session bus
# of its own; KWin reports every window on its log through tests/kwin-windows.js, whose path the command
# gets as QUILTORA_KWIN_LOG. Not in CI (scripts/setup.sh does not install KWin): exits 77, skipped,
# where kwin_wayland is missing. Run by hand after `apt-get install kwin-wayland`.
#   with-kwin.sh command...
set -euo pipefail
if [ -z "${QUILTORA_IN_KWIN_BUS:-}" ]; then
  command -v kwin_wayland >/dev/null || { echo "kwin_wayland is not installed: skipped"; exit 77; }
  exec env QUILTORA_IN_KWIN_BUS=1 dbus-run-session -- "$0" "$@"
fi
here=$(cd "$(dirname "$0")" && pwd)
runtime=$(mktemp -d)
chmod 0700 "$runtime"
# A copy without the file capabilities the package gives it, which containers refuse to start.
cp "$(command -v kwin_wayland)" "$runtime/kwin_wayland"
export XDG_RUNTIME_DIR=$runtime QUILTORA_KWIN_LOG=$runtime/kwin.log
QT_LOGGING_RULES="js.debug=true" "$runtime/kwin_wayland" --virtual --width 1600 --height 1000 \
  --socket quiltora-kwin --no-lockscreen --no-global-shortcuts --no-kactivities >"$QUILTORA_KWIN_LOG" 2>&1 &
kwin=$!
trap 'kill $kwin 2>/dev/null || true; wait $kwin 2>/dev/null || true; rm -rf "$runtime"' EXIT
for _ in $(seq 300); do
  gdbus call --session -d org.kde.KWin -o /Scripting -m org.kde.kwin.Scripting.loadScript \
    "$here/kwin-windows.js" quiltora-windows >/dev/null 2>&1 && break
  sleep 0.1
done
gdbus call --session -d org.kde.KWin -o /Scripting -m org.kde.kwin.Scripting.start >/dev/null
export WAYLAND_DISPLAY=quiltora-kwin QT_QPA_PLATFORM=wayland
unset DISPLAY SWAYSOCK
"$@"
