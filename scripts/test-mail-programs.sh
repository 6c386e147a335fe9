#!/usr/bin/env bash
# Presses メール in Quiltora with each real mail program as the desktop's default, not running
# and already running, under each desktop name, and checks the draft the compose window saves
# and that Quiltora answers while the compose window stays open. CI runs six of the programs with
# no desktop name (.ci/run). It installs the chosen programs (Thunderbird, Evolution, Claws Mail,
# Sylpheed, Balsa, KMail with Akonadi, Geary with Dovecot, Mutt, NeoMutt), and xterm for the last two.
# Every case runs in a home, X server, window manager and session bus of its own, without network.
#
# usage: bash scripts/test-mail-programs.sh [QUILTORA_BINARY]     (default build/quiltora)
#   PROGRAMS="thunderbird evolution claws sylpheed balsa kmail geary mutt neomutt"
#   DESKTOPS="unset GNOME XFCE"
#   STATES="not-running running" choose the cases. Further desktop names: KDE (as Plasma sets it, with kde-open5), XFCE-reader
#   (the program also chosen as Xfce's preferred mail reader, which exo-open follows; without it
#   Debian's Xfce default names Thunderbird).
# Prints one row per case and exits non-zero when any case fails.
set -uo pipefail
cd "$(dirname "$0")/.."
here=$PWD/scripts/mail-programs

install_missing() {
  # Xfce's own preferred-application helper comes with every Xfce desktop; KDE's tools only
  # when KDE is asked for
  local packages=(xterm xfonts-base
    openbox xvfb xdotool x11-utils dbus dbus-x11 xdg-utils libglib2.0-bin exo-utils xfce4-settings
    xdg-desktop-portal-gtk fuse3 desktop-file-utils python3 python3-pil bc util-linux
  )
  [[ " ${DESKTOPS:-} " == *" KDE "* ]] && packages+=(kde-cli-tools libkf5config-bin)
  # only the programs asked for: KMail alone brings a large KDE stack
  local program
  for program in $PROGRAMS; do
    case $program in
    evolution) packages+=(evolution evolution-data-server) ;;
    claws) packages+=(claws-mail) ;;
    # its drafts live on an IMAP server, the case's own, its password in a keyring
    geary) packages+=(geary dovecot-imapd gnome-keyring libsecret-tools iproute2) ;;
    *) packages+=("$program") ;;
    esac
  done
  local missing=() p
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq &&
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

PROGRAMS=${PROGRAMS:-thunderbird evolution claws sylpheed balsa kmail geary mutt neomutt}
export PROGRAMS
if [ -z "${QUILTORA_MAIL_OFFLINE:-}" ]; then
  install_missing || { echo "could not install the mail programs" >&2; exit 2; }
  binary=$(realpath -e "${1:-build/quiltora}") || {
    echo "no Quiltora binary at ${1:-build/quiltora}: build it with bash scripts/test.sh" >&2
    exit 2
  }
  # the cases again, cut off from the network, so no mail program reaches a server
  if unshare -n true 2>/dev/null; then
    QUILTORA_MAIL_OFFLINE=1 exec unshare -n bash "$0" "$binary"
  fi
  echo "(unshare -n is not allowed here: the cases run with the network present)"
  QUILTORA_MAIL_OFFLINE=1 exec bash "$0" "$binary"
fi
binary=$1
# finds Quiltora's buttons by their accessible names, as a screen reader does
probe=${QUILTORA_PROBE:-$(dirname "$binary")/e2e/quiltora_probe}
[ -x "$probe" ] || {
  echo "no probe at $probe: build it with bash scripts/test.sh, or name it in QUILTORA_PROBE" >&2
  exit 2
}
shots=$PWD/build/mail-programs
rm -rf "$shots"

source "$here/desktop.sh"
source "$here/programs.sh"

# Quiltora's buttons, by the accessible names its window gives them: mail, and the 2x3 arrangement.
MAIL_BUTTON=メール
ARRANGE_2X3="よこ 2x3"
CLIENT_SIZE=672x512
CLIENT_SIZE_2X3=672x752

wait_for() { # wait_for SECONDS COMMAND...: polls every 0.2 s until the command succeeds
  local end=$((SECONDS + $1))
  shift
  while [ $SECONDS -lt $end ]; do
    "$@" && return 0
    sleep 0.2
  done
  return 1
}

quiltora_window() { xdotool search --onlyvisible --name '^Quiltora$' 2>/dev/null | head -n 1; }
client_size() { xdotool getwindowgeometry "$1" 2>/dev/null | sed -n 's/^ *Geometry: //p'; }
size_is() { [ "$(client_size "$1")" = "$2" ]; }
# Raises the window and clicks the button of that name in it; a window that does not take the
# focus (its program is busy) still gets the click.
click() {
  timeout 5 xdotool windowactivate --sync "$1" 2>/dev/null
  "$probe" click Quiltora "$2" 2>>"$HOME/probe.log"
}
stamp_pictures() { find "$(dirname "$binary")" -maxdepth 1 -regextype egrep -regex '.*/[0-9]{12}\.jpg' | sort; }

window_titles() {
  local id
  for id in $(xdotool search --onlyvisible --name . 2>/dev/null); do xdotool getwindowname "$id"; done |
    grep -v -e '^Quiltora$' | sort -u | paste -sd '|'
}

# Windows titled "Quiltora" besides the main one: its message boxes.
quiltora_boxes() {
  local id
  for id in $(xdotool search --onlyvisible --name '^Quiltora$' 2>/dev/null); do
    [ "$id" != "$1" ] && echo "$id"
  done
}

# run_case PROGRAM STATE DESKTOP: prints "PASS" or "FAIL <reason>"; runs in a subshell of its own.
run_case() {
  local program=$1 state=$2 desk=$3
  CASE_NAME=$program-$state-$desk CASE_PROGRAM=$program
  # <program>_stop ends what the profile started beyond the desktop's reach
  trap 'declare -F "${CASE_PROGRAM}_stop" >/dev/null && "${CASE_PROGRAM}_stop"; desktop_stop' EXIT
  desktop_start "$CASE_ROOT" >/dev/null 2>"$CASE_ROOT/desktop.err" ||
    { fail "the desktop did not start: $(tr '\n' ' ' <"$CASE_ROOT/desktop.err")"; return; }
  "${program}_profile" || { fail "the $program profile could not be made"; return; }
  use_desktop "$desk"
  [ "$(xdg-mime query default x-scheme-handler/mailto)" = "$(sed -n 's/^x-scheme-handler\/mailto=//p' \
    "$XDG_CONFIG_HOME/mimeapps.list")" ] || { fail "the mail program is not the default"; return; }

  if [ "$state" = running ]; then
    start_program "$program"
    wait_for 90 "${program}_main_window" >/dev/null || { fail "$program did not start"; return; }
    sleep 3 # let it finish loading its folders
  fi

  # a screen reader's way in, so the probe finds Quiltora's buttons; the variable stands for the
  # desktop setting, which needs a settings service this session may not have
  "$probe" reader 2>>"$HOME/probe.log" ||
    { fail "accessibility could not be turned on: $(tail -1 "$HOME/probe.log")"; return; }
  QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$binary" >"$HOME/quiltora.log" 2>&1 &
  local quiltora store
  store=$("${program}_drafts")
  wait_for 30 quiltora_window >/dev/null || { fail "Quiltora did not open its window"; return; }
  quiltora=$(quiltora_window)
  wait_for 5 size_is "$quiltora" "$CLIENT_SIZE" ||
    { fail "Quiltora's client area is $(client_size "$quiltora"), not $CLIENT_SIZE"; return; }
  local before
  before=$(stamp_pictures)

  click "$quiltora" "$MAIL_BUTTON"
  local compose
  compose=$(wait_for 90 "${program}_compose_window") || {
    [ -n "$(quiltora_boxes "$quiltora")" ] && { fail "Quiltora showed a message box, no compose window"; return; }
    fail "no compose window within 90 s (open: $(window_titles))"
    return
  }
  sleep 2 # the compose window takes its attachment in
  if declare -F "${program}_fill" >/dev/null; then "${program}_fill" "$compose"; fi
  local boxes
  boxes=$(close_boxes)

  # Quiltora must take a click while the compose window is open: 2x3 makes its board taller.
  click "$quiltora" "$ARRANGE_2X3"
  local problems=()
  wait_for 3 size_is "$quiltora" "$CLIENT_SIZE_2X3" ||
    problems+=("Quiltora did not answer a click while the compose window was open")
  [ -n "$(quiltora_boxes "$quiltora")" ] && problems+=("Quiltora showed a message box")
  [ "$(stamp_pictures)" != "$before" ] && problems+=("a picture was left beside the program")

  # The draft is saved only now, after Quiltora's own file may be gone.
  if compose=$(wait_for 5 "${program}_compose_window"); then
    if declare -F "${program}_save" >/dev/null; then
      "${program}_save" "$compose"
    else
      timeout 10 xdotool windowactivate --sync "$compose" key --clearmodifiers ctrl+s
    fi
  fi
  wait_for 20 draft_saved "$store"
  boxes+=$(close_boxes)
  declare -F "${program}_save" >/dev/null ||
    { compose=$("${program}_compose_window") && timeout 10 xdotool windowactivate --sync "$compose" key ctrl+w; }
  local draft to=""
  declare -F "${program}_to" >/dev/null && to=$("${program}_to")
  draft=$(/usr/bin/python3 "$here/check-draft.py" --quality 80 --to "$to" "$store")
  [ $? -eq 0 ] || problems+=("draft: $draft")

  if [ ${#problems[@]} -eq 0 ]; then
    echo "PASS ${draft#ok }${boxes:+ (${boxes%; })}"
  else
    local joined
    joined=$(printf '%s; ' "${problems[@]}")
    fail "${joined%; }${boxes:+ (${boxes%; })}"
  fi
}

# Keeps the screen of a failed case for the one who reads the table.
fail() {
  mkdir -p "$shots" &&
    /usr/bin/python3 -c 'import sys; from PIL import ImageGrab; ImageGrab.grab(xdisplay=sys.argv[1]).save(sys.argv[2])' \
      "$DISPLAY" "$shots/$CASE_NAME.png" 2>/dev/null
  echo "FAIL $*"
}

# The checker exits with 2 while the store holds no draft at all.
draft_saved() {
  /usr/bin/python3 "$here/check-draft.py" "$1" >/dev/null
  [ $? -ne 2 ]
}

CASE_ROOT=
cleanup() { [ -n "$CASE_ROOT" ] && rm -rf "$CASE_ROOT"; }
trap 'cleanup; exit 130' INT TERM

failures=0
printf '%-12s %-12s %-11s %s\n' program "mail program" desktop result
for program in $PROGRAMS; do
  for state in ${STATES:-not-running running}; do
    for desk in ${DESKTOPS:-unset GNOME XFCE}; do
      CASE_ROOT=$(mktemp -d /tmp/quiltora-mail-test.XXXXXX)
      pictures=$(stamp_pictures)
      # into a file: the programs a case starts must not hold a pipe open
      (run_case "$program" "$state" "$desk") >"$CASE_ROOT/result" 2>"$CASE_ROOT/errors"
      result=$(tail -n 1 "$CASE_ROOT/result")
      # a Quiltora ended in the middle of its mail command leaves its picture behind
      comm -13 <(echo "$pictures") <(stamp_pictures) | xargs -r -d '\n' rm -f --
      cleanup
      CASE_ROOT=
      [ -n "$result" ] || result="FAIL the case ended without a result"
      [[ $result == PASS* ]] || failures=$((failures + 1))
      printf '%-12s %-12s %-11s %s\n' "$program" "$state" "$desk" "$result"
    done
  done
done
echo "$failures case(s) failed"
[ "$failures" -eq 0 ]
