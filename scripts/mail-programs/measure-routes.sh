#!/usr/bin/env bash
# Tries each way of opening a compose window with one attachment against the real mail programs,
# not running and already running, under each desktop name, and prints what arrived: the draft
# the compose window saves, and how long the launching command took to return. Quiltora plays no
# part; this measures the routes a hand-off can choose from.
#
# usage: measure-routes.sh [PROGRAM...]   (thunderbird evolution claws; default all)
#        measure-routes.sh --try PROGRAM not-running|running unset|GNOME|XFCE|XFCE-reader|KDE ROUTE [delete]
#        measure-routes.sh --missing PROGRAM DESKTOP others|alone|stale
# Needs what scripts/test-mail-programs.sh installs. Prints one row per try.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# in a network and mount namespace of its own: no mail program reaches a server, and programs
# hidden for a try stay hidden from this process alone
if [ -z "${QUILTORA_MAIL_LAB_NS:-}" ]; then
  QUILTORA_MAIL_LAB_NS=1 exec unshare -n -m --propagation private bash "$0" "$@"
fi
source "$here/desktop.sh"
source "$here/programs.sh"

SUBJECT='(添付画像あり)'
SUBJECT_URL='%28%E6%B7%BB%E4%BB%98%E7%94%BB%E5%83%8F%E3%81%82%E3%82%8A%29'
STAMP=202612121530
results=${RESULTS:-/tmp/quiltora-mail-routes}
mkdir -p "$results"

# A file URL with every byte outside the unreserved set percent-encoded.
file_url() {
  /usr/bin/python3 -c 'import sys, urllib.parse; print("file://" + urllib.parse.quote(sys.argv[1]))' "$1"
}

# route_command ROUTE PICTURE: sets CMD to the command line the route runs. A route whose name
# ends in -odd is the same route, given a picture in a folder named with a space, a comma, a
# quote and Japanese.
route_command() {
  local route=${1%-odd} pic=$2
  case $route in
    xdg-email) CMD=(xdg-email --utf8 --subject "$SUBJECT" --attach "$pic") ;;
    portal) CMD=(/usr/bin/python3 "$here/portal-compose.py" "$SUBJECT" "$pic") ;;
    tb-compose-url) CMD=(thunderbird -compose "subject='$SUBJECT',attachment='$(file_url "$pic")'") ;;
    tb-compose-path) CMD=(thunderbird -compose "subject='$SUBJECT',attachment='$pic'") ;;
    tb-mailto) CMD=(thunderbird "mailto:?subject=$SUBJECT_URL&attach=$(file_url "$pic")") ;;
    evo-attach-url) CMD=(evolution "mailto:?subject=$SUBJECT_URL&attach=$(file_url "$pic")") ;;
    evo-attach-path) CMD=(evolution "mailto:?subject=$SUBJECT_URL&attach=$pic") ;;
    claws-attach) CMD=(claws-mail --compose "mailto:?subject=$SUBJECT_URL" --attach "$pic") ;;
    claws-attach-raw) CMD=(claws-mail --compose "mailto:?subject=$SUBJECT" --attach "$pic") ;;
    claws-mailto) CMD=(claws-mail "mailto:?subject=$SUBJECT_URL&attach=$pic") ;;
    *) echo "unknown route $route" >&2; return 1 ;;
  esac
}

quit_program() {
  case $1 in
    thunderbird) local w; w=$(thunderbird_main_window) && timeout 10 xdotool windowactivate --sync "$w" key ctrl+q ;;
    evolution) evolution --quit >/dev/null 2>&1 ;;
    claws) claws-mail --exit >/dev/null 2>&1 ;;
  esac
}

main_window() { "${1}_main_window"; }
compose_window() { "${1}_compose_window"; }

wait_for() { # wait_for SECONDS COMMAND...: polls every 0.2 s, prints the command's output
  local end=$((SECONDS + $1)); shift
  while [ $SECONDS -lt $end ]; do "$@" && return 0; sleep 0.2; done
  return 1
}

# The checker exits with 2 while the store holds no draft at all.
draft_saved() {
  /usr/bin/python3 "$here/check-draft.py" "$1" >/dev/null
  [ $? -ne 2 ]
}

now() { date +%s.%N; }
elapsed() { printf '%.1f' "$(echo "$2 - $1" | bc)"; }

# try PROGRAM STATE DESKTOP ROUTE [delete]
try() {
  local program=$1 state=$2 desk=$3 route=$4 delete=${5:-}
  local root; root=$(mktemp -d /tmp/quiltora-mail-lab.XXXXXX)
  local name="$program $state $desk $route${delete:+ delete}"
  (
    trap desktop_stop EXIT
    desktop_start "$root" >/dev/null || { echo "$name | desktop did not start"; exit 1; }
    "${program}_profile"
    use_desktop "$desk"
    local folder=$HOME/private
    [[ $route == *-odd ]] && folder="$HOME/private/写真 a,b'c"
    mkdir -p -m 700 "$folder"
    local pic=$folder/$STAMP.jpg
    cp "$LAB_PICTURE" "$pic"
    route_command "$route" "$pic" || exit 1

    if [ "$state" = running ]; then
      start_program "$program"
      wait_for 90 main_window "$program" >/dev/null || { echo "$name | program did not start"; exit 1; }
      sleep 3
    fi

    local t0 compose notes="" launcher
    t0=$(now)
    ( "${CMD[@]}" >"$root/launcher.log" 2>&1; echo "$? $(now)" >"$root/launcher.done" ) &
    launcher=$!
    compose=$(wait_for 90 compose_window "$program")
    local t_compose; t_compose=$(now)
    if [ -z "$compose" ]; then
      notes+="no compose window; "
    else
      [ -n "$delete" ] && rm -f "$pic"
      sleep 3
      notes+=$(close_boxes)
      # asked again: a search while a box goes away can miss every window
      compose=$(wait_for 5 compose_window "$program")
      timeout 10 xdotool windowactivate --sync "$compose" key --clearmodifiers ctrl+s 2>/dev/null
    fi
    local store draft
    store=$("${program}_drafts")
    wait_for 20 draft_saved "$store"
    draft=$(/usr/bin/python3 "$here/check-draft.py" --name "$STAMP\\.jpg" "$store")
    notes+=$(close_boxes)
    /usr/bin/python3 -c "from PIL import ImageGrab; ImageGrab.grab(xdisplay='$DISPLAY').save('$results/${name// /_}.png')" 2>/dev/null

    local ret
    if [ -e "$root/launcher.done" ]; then
      read -r code t_end <"$root/launcher.done"
      ret="returned after $(elapsed "$t0" "$t_end") s, exit $code"
    else
      local t_quit; t_quit=$(now)
      quit_program "$program"
      if wait_for 30 test -e "$root/launcher.done"; then
        read -r code t_end <"$root/launcher.done"
        ret="stayed until the program quit ($(elapsed "$t0" "$t_quit") s+), exit $code"
      else
        ret="still running 30 s after quitting the program"
      fi
    fi
    local shown="-"
    [ -n "$compose" ] && shown="$(elapsed "$t0" "$t_compose") s"
    echo "$name | compose $shown | draft: $draft | launcher $ret | ${notes:-}"
    cp "$root/launcher.log" "$results/${name// /_}.launcher.log" 2>/dev/null
  )
  rm -rf "$root"
}

# The declared mail program is not installed any more: its command and desktop file are hidden
# (in this process's own mount namespace), while mimeapps.list still names it. With the other mail
# programs installed (others), with none at all (alone), or with its desktop file left behind
# (stale). Prints xdg-email's exit status and the mail programs it left running.
BINARIES=(/usr/bin/thunderbird /usr/bin/evolution /usr/bin/claws-mail)
ENTRIES=(thunderbird.desktop org.gnome.Evolution.desktop claws-mail.desktop)
try_missing() {
  local program=$1 desk=$2 scenario=$3
  local root; root=$(mktemp -d /tmp/quiltora-mail-lab.XXXXXX)
  (
    trap 'desktop_stop; umount_all' EXIT
    desktop_start "$root" >/dev/null || exit 1
    "${program}_profile"
    use_desktop "$desk"
    local entry binary i
    entry=$(sed -n 's/^x-scheme-handler\/mailto=//p' "$XDG_CONFIG_HOME/mimeapps.list")
    binary=$(command -v "${program/claws/claws-mail}")
    : >"$root/hidden"
    chmod 644 "$root/hidden"
    # the system's shared data, with the desktop files of the programs taken away
    local share=$HOME/share item
    mkdir -p "$share/applications"
    for item in /usr/share/*; do [ "$item" = /usr/share/applications ] || ln -s "$item" "$share/"; done
    for item in /usr/share/applications/*.desktop; do ln -s "$item" "$share/applications/"; done
    export XDG_DATA_DIRS=$share
    for i in 0 1 2; do
      local gone=no
      case $scenario in
        others) [ "${ENTRIES[i]}" = "$entry" ] && gone=yes ;;
        alone) gone=yes ;;
        stale) gone=yes; [ "${ENTRIES[i]}" = "$entry" ] && gone=binary ;;
      esac
      [ $gone = no ] && continue
      mount --bind "$root/hidden" "${BINARIES[i]}" || { echo "cannot hide ${BINARIES[i]}"; exit 1; }
      [ $gone = yes ] && rm "$share/applications/${ENTRIES[i]}"
    done
    update-desktop-database "$share/applications"
    mkdir -m 700 "$HOME/private" && cp "$LAB_PICTURE" "$HOME/private/$STAMP.jpg"
    local t0 code t1
    t0=$(now)
    timeout 30 xdg-email --utf8 --subject "$SUBJECT" --attach "$HOME/private/$STAMP.jpg" >"$root/out" 2>&1
    code=$?
    t1=$(now)
    sleep 3
    /usr/bin/python3 -c "from PIL import ImageGrab; ImageGrab.grab(xdisplay='$DISPLAY').save('$results/missing-$program-$desk-$scenario.png')" 2>/dev/null
    local started
    started=$(for pid in $(desktop_processes); do cat "/proc/$pid/comm" 2>/dev/null; done |
      grep -E 'thunderbird|evolution|claws|exo|firefox|browser' | sort -u | tr '\n' ' ')
    local direct
    "$binary" --version >/dev/null 2>&1
    direct=$?
    echo "$program $desk $scenario | xdg-email exit $code after $(elapsed "$t0" "$t1") s |" \
      "started: ${started:-nothing} | direct call exit $direct |" \
      "$(grep -v -e WARNING -e fopen -e '^$' "$root/out" | tr '\n' ' ' | cut -c1-100)"
  )
  rm -rf "$root"
}

umount_all() {
  local b
  for b in "${BINARIES[@]}"; do mountpoint -q "$b" 2>/dev/null && umount "$b"; done
}

LAB_PICTURE=$results/lab.jpg
/usr/bin/python3 - "$LAB_PICTURE" <<'PY'
import sys
from PIL import Image, ImageDraw
picture = Image.new("RGB", (640, 480), (230, 230, 40))
ImageDraw.Draw(picture).rectangle([80, 60, 320, 300], fill=(20, 60, 200))
picture.save(sys.argv[1], quality=80)
PY
export LAB_PICTURE

# measure-routes.sh --try PROGRAM STATE DESKTOP ROUTE [delete]: one try only
if [ "${1:-}" = --try ]; then
  shift
  try "$@"
  exit
fi
# measure-routes.sh --missing PROGRAM DESKTOP others|alone|stale
if [ "${1:-}" = --missing ]; then
  shift
  try_missing "$@"
  exit
fi

programs=("$@")
[ ${#programs[@]} -eq 0 ] && programs=(thunderbird evolution claws)
for program in "${programs[@]}"; do
  case $program in
    thunderbird)
      own=(tb-compose-url tb-compose-url-odd tb-compose-path tb-compose-path-odd tb-mailto)
      best=tb-compose-url ;;
    evolution) own=(evo-attach-url evo-attach-url-odd evo-attach-path); best=evo-attach-url ;;
    claws) own=(claws-attach claws-attach-odd claws-attach-raw claws-mailto); best=claws-attach ;;
  esac
  for state in not-running running; do
    for desk in unset GNOME XFCE KDE; do try "$program" "$state" "$desk" xdg-email; done
    for route in "${own[@]}" xdg-email-odd portal; do try "$program" "$state" unset "$route"; done
    try "$program" "$state" unset "$best" delete
    try "$program" "$state" unset xdg-email delete
  done
  for desk in unset GNOME XFCE KDE; do
    for scenario in others alone stale; do try_missing "$program" "$desk" "$scenario"; done
  done
done
