#!/usr/bin/env bash
# Runs one command as a client of a headless GNOME Shell of its own (1600x1000 logical pixels, at a whole
# scale of 1 or as given) on a session bus of its own, with tests/gnome-windows (43 and 44) or
# tests/gnome-windows-module (45 to 48, which load an extension as a module) enabled in a throw-away
# home: it opens the Shell's Eval and Screenshot to that bus, through which the command (told
# QUILTORA_GNOME=1, and the Shell's major version in QUILTORA_GNOME_VERSION) reads GNOME's windows back.
# Not in CI (scripts/setup.sh does not install GNOME Shell): exits 77, skipped, where gnome-shell is
# missing. Run by hand after `apt-get install --no-install-recommends gnome-shell`.
#   with-gnome.sh [--scale N] [--entry FILE.desktop] command...
# --entry installs a desktop entry in the session, for GNOME to match windows with it by their app id.
set -euo pipefail
if [ -z "${QUILTORA_IN_GNOME_BUS:-}" ]; then
  command -v gnome-shell >/dev/null || { echo "gnome-shell is not installed: skipped"; exit 77; }
  # GNOME Shell 45 and later load an extension as a module: the extension in the form the Shell loads
  version=$(gnome-shell --version | sed -n 's/^GNOME Shell \([0-9]*\).*/\1/p')
  case $version in
    43 | 44) extension=gnome-windows ;;
    45 | 46 | 47 | 48) extension=gnome-windows-module ;;
    *) echo "GNOME Shell ${version:-of unknown version}: tests/gnome-windows is for 43 to 48: skipped"; exit 77 ;;
  esac
  exec env QUILTORA_IN_GNOME_BUS="$extension" QUILTORA_GNOME_VERSION="$version" dbus-run-session -- "$0" "$@"
fi
scale=1 entry=""
while [ "${1:-}" = --scale ] || [ "${1:-}" = --entry ]; do
  case $1 in
    --scale) scale=$2 ;;
    --entry) entry=$2 ;;
  esac
  shift 2
done
here=$(cd "$(dirname "$0")" && pwd)
runtime=$(mktemp -d)
chmod 0700 "$runtime"
mkdir -p "$runtime/share/applications" "$runtime/bin"
if [ -n "$entry" ]; then
  cp "$entry" "$runtime/share/applications/"
  # GNOME takes up an entry only if the program it starts is found: a stand-in for it
  exec_program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry" | head -1)
  command -v "$exec_program" >/dev/null || ln -s /bin/true "$runtime/bin/$exec_program"
fi
uuid=quiltora-windows@quiltora.org
# The Shell reads session modes from the system's data folders only: this one comes first.
shared=$runtime/share/gnome-shell
mkdir -p "$shared/extensions" "$shared/modes"
cp -r "$here/$QUILTORA_IN_GNOME_BUS" "$shared/extensions/$uuid"
# a session mode of GNOME's own desktop ("user") that enables only that extension
printf '{"parentMode": "user", "enabledExtensions": ["%s"]}\n' "$uuid" >"$shared/modes/quiltora.json"
# The system bus is this session's own, so the Shell neither fails where there is none (a container)
# nor talks to the machine's logind.
env HOME="$runtime" XDG_RUNTIME_DIR="$runtime" XDG_DATA_HOME="$runtime/data" XDG_CONFIG_HOME="$runtime/config" \
  XDG_CACHE_HOME="$runtime/cache" PATH="$PATH:$runtime/bin" XDG_DATA_DIRS="$runtime/share:${XDG_DATA_DIRS:-/usr/local/share:/usr/share}" \
  DBUS_SYSTEM_BUS_ADDRESS="$DBUS_SESSION_BUS_ADDRESS" \
  gnome-shell --headless --wayland --no-x11 --virtual-monitor $((1600 * scale))x$((1000 * scale)) --wayland-display quiltora-gnome \
  --mode quiltora >"$runtime/gnome-shell.log" 2>&1 &
shell=$!
trap 'kill $shell 2>/dev/null || true; wait $shell 2>/dev/null || true; rm -rf "$runtime"' EXIT
eval_in_shell() {
  gdbus call --session -d org.gnome.Shell -o /org/gnome/Shell -m org.gnome.Shell.Eval "$1" 2>/dev/null || true
}
# Started, its Eval open, then as a user finds the desktop: GNOME opens on the overview, and the Shell
# tells of unsafe mode in a banner; both would stand over the windows.
ready=""
for _ in $(seq 300); do
  if [ "$(eval_in_shell '!Main.layoutManager._startingUp')" = "(true, 'true')" ]; then
    eval_in_shell 'Main.overview.hide(); Main.messageTray.getSources().forEach(s => s.destroy())' >/dev/null
    if [ "$(eval_in_shell '!Main.overview.visible && !Main.overview.animationInProgress')" = "(true, 'true')" ]; then
      ready=1
      break
    fi
  fi
  sleep 0.1
done
if [ -z "$ready" ]; then
  echo "GNOME Shell did not start, or its Eval stayed closed:" >&2
  cat "$runtime/gnome-shell.log" >&2
  exit 1
fi
if [ "$scale" != 1 ]; then
  # as the display settings set it: the virtual monitor at that scale, for this session only (method 1)
  display_config() {
    gdbus call --session -d org.gnome.Mutter.DisplayConfig -o /org/gnome/Mutter/DisplayConfig \
      -m "org.gnome.Mutter.DisplayConfig.$1" "${@:2}"
  }
  state=$(display_config GetCurrentState)
  serial=$(sed -n 's/^(uint32 \([0-9]*\),.*/\1/p' <<<"$state")
  mode=$(sed -n "s/^[^[]*\[(([^]]*\[('\([^']*\)'.*/\1/p" <<<"$state")
  display_config ApplyMonitorsConfig "$serial" 1 "[(0, 0, $scale.0, 0, true, [('Meta-0', '$mode', @a{sv} {})])]" \
    '@a{sv} {}' >/dev/null
  [ "$(eval_in_shell 'global.display.get_monitor_scale(0)')" = "(true, '$scale')" ] || {
    echo "GNOME Shell did not take the scale $scale" >&2
    exit 1
  }
fi
export XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=quiltora-gnome QT_QPA_PLATFORM=wayland QUILTORA_GNOME=1
unset QUILTORA_IN_GNOME_BUS
unset DISPLAY SWAYSOCK
"$@"
