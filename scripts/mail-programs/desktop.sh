# Sourced. A throw-away desktop: a home of its own, an X server with a window manager and a
# private session bus, so a mail program started here sees nothing of the machine's own user.

# desktop_start ROOT: makes ROOT the home and starts the session; exports what its programs need.
desktop_start() {
  local root=$1
  mkdir -p "$root"/{config,data/applications,cache,runtime,tmp}
  chmod 700 "$root" "$root/runtime"
  export HOME=$root
  # every process of this desktop carries the mark, however it was started (bus activation too)
  export QUILTORA_MAIL_LAB=$root
  export XDG_CONFIG_HOME=$root/config XDG_DATA_HOME=$root/data XDG_CACHE_HOME=$root/cache
  export XDG_RUNTIME_DIR=$root/runtime TMPDIR=$root/tmp
  export XDG_DATA_DIRS=/usr/local/share:/usr/share XDG_CONFIG_DIRS=/etc/xdg
  export LANG=C.UTF-8 LC_ALL=C.UTF-8
  export NO_AT_BRIDGE=1 GTK_A11Y=none
  unset XDG_CURRENT_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION KDE_SESSION_VERSION \
    GNOME_DESKTOP_SESSION_ID MATE_DESKTOP_SESSION_ID MAILER BROWSER XDG_MENU_PREFIX \
    SESSION_MANAGER WAYLAND_DISPLAY

  local fifo=$root/displayfd
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$fifo" >"$root/xvfb.log" 2>&1 &
  DESKTOP_XVFB=$!
  local display
  read -r -t 30 display <"$fifo" || { echo "Xvfb did not start" >&2; return 1; }
  rm -f "$fifo"
  export DISPLAY=:$display

  local bus
  bus=$(dbus-daemon --session --fork --nopidfile --print-address=1 --print-pid=1) || return 1
  DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p <<<"$bus")
  DESKTOP_DBUS=$(sed -n 2p <<<"$bus")
  export DBUS_SESSION_BUS_ADDRESS

  # started again should it end before it owns the screen
  local try i
  for try in 1 2; do
    openbox --sm-disable >>"$root/openbox.log" 2>&1 &
    DESKTOP_WM=$!
    for i in $(seq 100); do
      xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
      kill -0 "$DESKTOP_WM" 2>/dev/null || break
      sleep 0.1
    done
  done
  echo "the window manager did not start: $(tail -n 3 "$root/openbox.log" | tr '\n' ' ')" >&2
  return 1
}

# desktop_stop: ends every process that carries this desktop's mark, then the X server.
desktop_stop() {
  local pid me=$BASHPID
  for pid in $(desktop_processes "$me"); do kill "$pid" 2>/dev/null; done
  sleep 1
  for pid in $(desktop_processes "$me"); do kill -9 "$pid" 2>/dev/null; done
  [ -n "${DESKTOP_WM:-}" ] && kill "$DESKTOP_WM" 2>/dev/null
  [ -n "${DESKTOP_DBUS:-}" ] && kill "$DESKTOP_DBUS" 2>/dev/null
  [ -n "${DESKTOP_XVFB:-}" ] && kill "$DESKTOP_XVFB" 2>/dev/null
  wait 2>/dev/null
  # the document portal mounts a file system into the runtime folder
  mountpoint -q "${XDG_RUNTIME_DIR:-/nonexistent}/doc" 2>/dev/null && fusermount3 -u -z "$XDG_RUNTIME_DIR/doc"
  DESKTOP_WM= DESKTOP_DBUS= DESKTOP_XVFB=
}

# The processes that carry this desktop's mark, but for the shells running this (the one given
# too) and the X server.
desktop_processes() {
  [ -n "${QUILTORA_MAIL_LAB:-}" ] || return 0
  local dir pid self=$BASHPID caller=${1:-$$}
  for dir in /proc/[0-9]*; do
    pid=${dir#/proc/}
    case $pid in "$$" | "$self" | "$caller" | "${DESKTOP_XVFB:-}") continue ;; esac
    grep -qzxF "QUILTORA_MAIL_LAB=$QUILTORA_MAIL_LAB" "$dir/environ" 2>/dev/null && echo "$pid"
  done
}
