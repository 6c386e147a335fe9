#!/usr/bin/env bash
# Tests the Debian package as a user meets it. As root: installs build-deb/quiltora_*.deb with apt
# (building it first with scripts/package.sh when there is none), checks what it installed and what
# it depends on, then starts the installed program from its menu entry's Exec line as an ordinary
# user (uid 65534, a throw-away home, a stand-in mail program as the default mailto handler) under an
# X server, window manager and session bus of its own, and drives it through arrangement, drop,
# layout save and load, export and mail with tests/e2e/probe.cpp, which finds each control by the
# accessible name the window gives it, as a screen reader does. Last, removes and purges the package
# and checks that nothing of it is left. Prints a PASS or FAIL line per step and exits non-zero on
# any failure.
#
# With --prefix, the build in build/ (or $QUILTORA_BUILD_DIR) is installed by `cmake --install` into
# a throw-away prefix instead, and the installed program is started from there by the same ordinary
# user and driven through the same steps; nothing is installed on the system, and the program's
# folder must be left as it was.
#
#   sudo bash scripts/test-package.sh            the Debian package
#   sudo bash scripts/test-package.sh --prefix   cmake --install into a throw-away prefix
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD

mode=package
[ "${1:-}" = --prefix ] && mode=prefix
if [ "$(id -u)" -ne 0 ]; then
  echo "run as root: the test installs and removes the package (sudo bash $0)" >&2
  exit 2
fi
die() {
  echo "test-package: $*" >&2
  exit 1
}

user_id=65534
app_id=org.quiltora.Quiltora
desktop_file=/usr/share/applications/$app_id.desktop
icon_cache=/usr/share/icons/hicolor/icon-theme.cache
arch=$(dpkg --print-architecture)

# One run at a time on a machine: each installs and removes the same system package.
if [ $mode = package ]; then
  exec 9>/run/lock/quiltora-package-test.lock
  flock -w 1800 9 || die "another package test holds /run/lock/quiltora-package-test.lock"
fi

bash scripts/setup.sh || die "scripts/setup.sh failed"
for p in openbox; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    apt-get update -qq -o DPkg::Lock::Timeout=600 &&
      DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
        -o DPkg::Lock::Timeout=600 "$p" || die "could not install $p"
  fi
done

if [ $mode = package ]; then
  debs=(build-deb/quiltora_*_"$arch".deb)
  if [ ! -f "${debs[0]}" ]; then
    bash scripts/package.sh || die "scripts/package.sh failed"
    debs=(build-deb/quiltora_*_"$arch".deb)
  fi
  [ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || die "expected one package in build-deb/, found: ${debs[*]}"
  deb=$root/${debs[0]}
  echo "package: $deb"
else
  build=${QUILTORA_BUILD_DIR:-build}
  [ -x "$build/quiltora" ] || die "no build in $build: run bash scripts/test.sh first"
fi
helpers=build-package-test
cmake -S . -B "$helpers" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null &&
  cmake --build "$helpers" -j2 --target quiltora_dragsource quiltora_probe >/dev/null ||
  die "could not build the test helpers in $helpers"

work=$(mktemp -d /tmp/quiltora-package-test.XXXXXX) || die "no temporary folder"
chmod 755 "$work"
home=$work/home
log=$home/log
mkdir -p "$home"/{config,data/applications,cache,system/config,system/data,bin,log,runtime,photos,boards} \
  "$work/bin" || die "could not lay out $home"
chmod 700 "$home/runtime"
cp "$helpers/e2e/quiltora_dragsource" "$helpers/e2e/quiltora_probe" "$work/bin/" || die "no helpers"
probe=$work/bin/quiltora_probe
chmod 755 "$work/bin"
mkdir -m 700 "$work/runtime"
# the probe's format, size and colour of a picture file; what went wrong is in probe.log
picture_info() { QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$work/runtime "$probe" image "$@" 2>>"$work/probe.log"; }

pids=()
installed_by_us=no
cleanup() {
  local pid
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    pid=${pids[i]}
    # user processes lead their own process group, with whatever they started
    kill -- "-$pid" 2>/dev/null || kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  if [ $installed_by_us = yes ] && dpkg-query -W -f='${Status}' quiltora 2>/dev/null | grep -q installed; then
    echo "removing the package left installed by this run"
    DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq -o DPkg::Lock::Timeout=600 quiltora >/dev/null 2>&1
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

passed=0
failed=0
reason=""
fail() {
  reason=$*
  return 1
}
screens=$root/$helpers/screens
rm -rf "$screens"
step() {
  local name=$1
  shift
  reason=""
  if "$@"; then
    echo "PASS $name"
    passed=$((passed + 1))
  else
    echo "FAIL $name: ${reason:-no reason given}"
    failed=$((failed + 1))
    # what the screen showed, when there is one
    if [ -n "${display:-}" ] && mkdir -p "$screens" &&
      X env QT_QPA_PLATFORM=xcb "$probe" screen "$screens/${name// /-}.png" 2>>"$work/probe.log"; then
      echo "     the screen then: $screens/${name// /-}.png"
    fi
  fi
}
# Retries a check every 0.2 s, for at most the given seconds.
within() {
  local seconds=$1
  shift
  local end=$((SECONDS + seconds))
  while ! "$@"; do
    [ $SECONDS -lt $end ] || return 1
    sleep 0.2
  done
}

# --- install -------------------------------------------------------------------------------------

install_package() {
  if dpkg-query -W -f='${Status}' quiltora 2>/dev/null | grep -q "install ok installed"; then
    echo "quiltora was installed before this test: purging it first"
    DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq -o DPkg::Lock::Timeout=600 quiltora >/dev/null ||
      fail "could not purge the quiltora installed before" || return
  fi
  installed_by_us=yes
  local out=$work/apt-install.txt
  if ! DEBIAN_FRONTEND=noninteractive apt-get install -y -o DPkg::Lock::Timeout=600 "$deb" >"$out" 2>&1; then
    # dependencies unknown to stale package lists
    apt-get update -qq -o DPkg::Lock::Timeout=600 >/dev/null 2>&1
    DEBIAN_FRONTEND=noninteractive apt-get install -y -o DPkg::Lock::Timeout=600 "$deb" >"$out" 2>&1 ||
      fail "apt-get install failed: $(tail -3 "$out" | tr '\n' ' ')" || return
  fi
  dpkg-query -W -f='${Status}' quiltora | grep -q "install ok installed" ||
    fail "dpkg does not list quiltora as installed" || return
  dpkg -L quiltora >"$work/package-paths.txt" || fail "dpkg -L quiltora failed" || return
}

listed() { grep -qxF "$1" "$work/package-paths.txt"; }

contents() {
  local f
  for f in /usr/bin/quiltora "$desktop_file" /usr/share/metainfo/$app_id.metainfo.xml \
    /usr/share/man/man1/quiltora.1.gz /usr/share/doc/quiltora/copyright; do
    listed "$f" && [ -f "$f" ] || fail "$f is not installed by the package" || return
  done
  [ -x /usr/bin/quiltora ] || fail "/usr/bin/quiltora is not executable" || return
  desktop-file-validate "$desktop_file" >"$work/validate.txt" 2>&1 ||
    fail "desktop-file-validate: $(head -3 "$work/validate.txt")" || return
  appstreamcli validate --no-net /usr/share/metainfo/$app_id.metainfo.xml >"$work/validate.txt" 2>&1 ||
    fail "appstreamcli validate: $(head -3 "$work/validate.txt")" || return
  grep -q '<release version="[0-9.]*" date=' /usr/share/metainfo/$app_id.metainfo.xml ||
    fail "the metadata has no release entry" || return
  head -1 /usr/share/doc/quiltora/copyright | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "the copyright file is not machine-readable" || return
  zcat /usr/share/man/man1/quiltora.1.gz | grep -q '^\.TH QUILTORA 1 ' ||
    fail "the manual page has no title line" || return
  local version
  version=$(dpkg-query -W -f='${Version}' quiltora)
  zcat /usr/share/man/man1/quiltora.1.gz | grep -qF "Quiltora ${version%-*}" ||
    fail "the manual page does not name version ${version%-*}" || return

  # Each icon lies in the folder of its size, and the menu entry's icon name is among them.
  local icon_name icons=0 size got
  icon_name=$(sed -n 's/^Icon=//p' "$desktop_file")
  while read -r f; do
    [ -f "$f" ] || continue
    icons=$((icons + 1))
    [ "$(basename "${f%.*}")" = "$icon_name" ] || fail "icon $f is not named $icon_name" || return
    size=$(echo "$f" | sed -n 's|^/usr/share/icons/hicolor/\([0-9]*x[0-9]*\)/apps/.*\.png$|\1|p')
    if [ -n "$size" ]; then
      got=$(picture_info "$f" 0 0 | awk '{print $2 "x" $3}')
      [ "$got" = "$size" ] || fail "icon $f is ${got:-unreadable}, not $size" || return
    fi
  done < <(grep '^/usr/share/icons/' "$work/package-paths.txt")
  [ $icons -gt 0 ] || fail "the package installs no icon" || return
  listed /usr/share/icons/hicolor/32x32/apps/$icon_name.png || fail "no 32x32 icon" || return
  # where the machine keeps an icon cache, installing brought it up to date
  if [ -f "$icon_cache" ] && ! grep -aq "$icon_name" "$icon_cache"; then
    fail "$icon_cache does not name $icon_name"
    return
  fi
}

# What the program loads at run time comes from packages that installing quiltora pulls in, and the
# build stays out of its dependencies.
dependencies() {
  local closure file owner
  closure=$work/closure.txt
  apt-cache depends --recurse --installed --no-recommends --no-suggests --no-conflicts --no-breaks \
    --no-replaces --no-enhances quiltora 2>/dev/null | grep -v '^ ' | sed 's/:.*//' | sort -u >"$closure"
  grep -qx libqt6gui6 "$closure" || fail "apt-cache finds no dependency closure of quiltora" || return
  local build
  build=$(grep -E '^(cmake|make|gcc(-[0-9]+)?|g\+\+(-[0-9]+)?|clang(-[0-9]+)?|debhelper|pkg-config|.*-dev)$' "$closure")
  [ -z "$build" ] || fail "installing quiltora pulls in build packages: $(echo $build)" || return
  local needed=()
  mapfile -t needed < <(ldd /usr/bin/quiltora | awk '$2 == "=>" && $3 ~ /^\// {print $3}')
  [ ${#needed[@]} -gt 3 ] || fail "ldd lists no libraries of /usr/bin/quiltora" || return
  if ldd /usr/bin/quiltora | grep -q 'not found'; then
    fail "libraries not found: $(ldd /usr/bin/quiltora | grep 'not found' | tr '\n' ' ')"
    return
  fi
  local font
  font=$(fc-match -f '%{file}' IPAPGothic)
  fc-match -f '%{family}' IPAPGothic | grep -q IPAPGothic || fail "fontconfig has no IPA P Gothic font" || return
  local multiarch
  multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || echo x86_64-linux-gnu)
  needed+=(
    "/usr/lib/$multiarch/qt6/plugins/platforms/libqxcb.so"
    /usr/share/qt6/translations/qtbase_ja.qm
    "$font"
    /usr/bin/xdg-email /usr/bin/xdg-mime /usr/bin/xdg-open
  )
  for file in "${needed[@]}"; do
    owner=""
    file=$(realpath -s "$file")
    for candidate in "$file" "${file/#\/usr\/lib\//\/lib\/}" "$(readlink -f "$file")"; do
      owner=$(dpkg-query -S "$candidate" 2>/dev/null | head -1 | cut -d: -f1) && [ -n "$owner" ] && break
    done
    [ -n "$owner" ] || fail "no package owns $file, which the program needs" || return
    grep -qx "$owner" "$closure" || fail "$file comes from $owner, which quiltora does not pull in" || return
  done
}

# --prefix: the build installed where an ordinary user cannot write, as a system's programs are
prefix=$work/prefix
program=/usr/bin/quiltora
install_prefix() {
  cmake --install "$build" --prefix "$prefix" >"$work/install.txt" 2>&1 ||
    fail "cmake --install failed: $(tail -3 "$work/install.txt")" || return
  program=$prefix/bin/quiltora
  [ -x "$program" ] || fail "no program at $program" || return
  desktop_file=$prefix/share/applications/$app_id.desktop
  [ -f "$desktop_file" ] || fail "no menu entry at $desktop_file" || return
  ls -A "$prefix/bin" >"$work/program-folder.txt"
}

if [ $mode = package ]; then
  step install install_package
else
  step install install_prefix
fi
if [ $failed -gt 0 ]; then
  echo "test-package: $passed passed, $failed failed"
  exit 1
fi
if [ $mode = package ]; then
  step contents contents
  step dependencies dependencies
fi

# --- the installed program as an ordinary user ---------------------------------------------------

# The stand-in mail program of the window tests, taken from their source so the two stay one.
mailer=$(sed -n '/^const QByteArray RecordingMailer = R"sh(/,/^)sh";$/p' tests/support/throwawaydesktop.cpp |
  sed '1s/^.*R"sh(//; $d')
echo "$mailer" | grep -q 'log/url' || die "could not read RecordingMailer from tests/support/throwawaydesktop.cpp"
printf '#!/bin/bash\n%s\n' "$mailer" >"$home/bin/mailto-handler"
chmod 700 "$home/bin/mailto-handler"
printf '[Desktop Entry]\nType=Application\nName=Recorder\nExec=%s %%u\n' "$home/bin/mailto-handler" \
  >"$home/data/applications/quiltora-test-mailto.desktop"
printf '[Default Applications]\nx-scheme-handler/mailto=quiltora-test-mailto.desktop\n' \
  >"$home/config/mimeapps.list"

# A 64 x 48 bitmap of one colour, under a name that Shift-JIS holds but ASCII does not.
photo_rgb=(200 40 60)
photo=$home/photos/赤い写真.bmp
le32() { printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 & 255)) $(($1 >> 8 & 255)) $(($1 >> 16 & 255)) $(($1 >> 24 & 255)); }
write_bitmap() {
  local width=64 height=48 pixels pixel row="" x y
  pixels=$((width * height * 3))
  pixel=$(printf '\\x%02x\\x%02x\\x%02x' "${photo_rgb[2]}" "${photo_rgb[1]}" "${photo_rgb[0]}")
  for ((x = 0; x < width; x++)); do row+=$pixel; done
  {
    printf 'BM%b' "$(le32 $((54 + pixels)))$(le32 0)$(le32 54)"
    printf '%b' "$(le32 40)$(le32 $width)$(le32 $height)\\x01\\x00\\x18\\x00$(le32 0)$(le32 $pixels)"
    printf '%b' "$(le32 2835)$(le32 2835)$(le32 0)$(le32 0)"
    for ((y = 0; y < height; y++)); do printf '%b' "$row"; done
  } >"$1"
}
write_bitmap "$photo"
[ "$(stat -c %s "$photo")" -eq $((54 + 64 * 48 * 3)) ] || die "the test photo was not written"
# an even second: captions keep the file time as the FAT file system does, to two seconds
touch -d '2026-01-02 03:04:06 UTC' "$photo"
# The user's session bus, on which only the accessibility bus can be started: the probe finds the
# program's controls there as a screen reader does.
mkdir -p "$home/system/bus-services"
cp /usr/share/dbus-1/services/org.a11y.Bus.service "$home/system/bus-services/" ||
  die "no accessibility bus: /usr/share/dbus-1/services/org.a11y.Bus.service is missing"
cat >"$home/system/session-bus.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=$home/runtime/bus</listen>
  <servicedir>$home/system/bus-services</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOF
chown -R "$user_id:$user_id" "$home"

# The X server, run by root as a display manager would.
fifo=$work/displayfd
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" >"$work/xvfb.log" 2>&1 &
pids+=($!)
read -r -t 30 display_number <"$fifo" || die "Xvfb did not start"
display=:$display_number

user_env=(
  env -i HOME="$home" USER=nobody LOGNAME=nobody PATH=/usr/local/bin:/usr/bin:/bin
  DISPLAY="$display" LANG=C.UTF-8 TZ=UTC
  XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache"
  XDG_RUNTIME_DIR="$home/runtime"
  # the machine's own programs must not answer for the desktop
  XDG_CONFIG_DIRS="$home/system/config" XDG_DATA_DIRS="$home/system/data"
  DBUS_SESSION_BUS_ADDRESS="unix:path=$home/runtime/bus" BROWSER=false
  # what a desktop with a screen reader sets, which this session has no settings service to keep
  QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
)
# Starts a command as the user, leading a process group of its own; its pid is in $started.
as_user() {
  local out=$1
  shift
  setsid setpriv --reuid=$user_id --regid=$user_id --clear-groups -- "${user_env[@]}" "$@" >"$out" 2>&1 &
  started=$!
  pids+=("$started")
}
X() { DISPLAY=$display LANG=C.UTF-8 XDG_RUNTIME_DIR=$work/runtime "$@"; }

# the window manager is the desktop itself: it finds its theme in the machine's folders
as_user "$work/openbox.log" env XDG_CONFIG_DIRS=/etc/xdg XDG_DATA_DIRS=/usr/local/share:/usr/share \
  openbox --sm-disable
wm_ready() { X xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
within 20 wm_ready ||
  die "the window manager did not start: $(cat "$work/openbox.log")"

# the accessibility bus runs the desktop's own programs: it finds its settings in the machine's folders
as_user "$work/session-bus.log" env XDG_CONFIG_DIRS=/etc/xdg XDG_DATA_DIRS=/usr/local/share:/usr/share \
  dbus-daemon --nofork --config-file="$home/system/session-bus.conf"
within 10 test -S "$home/runtime/bus" || die "the session bus did not start: $(cat "$work/session-bus.log")"

# The probe, run as the user in the user's session: finds, clicks and reads the program's controls by
# their accessible names. What went wrong is in probe.log.
probe_as_user() {
  setpriv --reuid=$user_id --regid=$user_id --clear-groups -- "${user_env[@]}" QT_QPA_PLATFORM=xcb \
    "$probe" "$@" 2>>"$work/probe.log"
}
# a screen reader's way in: the accessibility bus runs, and programs started from now on answer on it
probe_as_user reader || die "accessibility could not be turned on: $(tail -3 "$work/probe.log")"

client_size() { X xwininfo -id "$1" 2>/dev/null | awk '/^ *Width:/ {w = $2} /^ *Height:/ {h = $2} END {print w "x" h}'; }
size_is() { [ "$(client_size "$1")" = "$2" ]; }
press() { probe_as_user click Quiltora "$1" || fail "could not press $1: $(tail -1 "$work/probe.log")"; }
# the colour on screen in the middle of a slot
slot_colour() { probe_as_user colour Quiltora "スロット $1"; }
# colour_near "R G B" R G B tolerance
colour_near() {
  local got want=("$2" "$3" "$4") i d
  read -r -a got <<<"$1"
  [ ${#got[@]} -eq 3 ] || return 1
  for i in 0 1 2; do
    d=$((got[i] - want[i]))
    [ ${d#-} -le "$5" ] || return 1
  done
}
slot_near() { colour_near "$(slot_colour "$1")" "$2" "$3" "$4" "$5"; }

# --- start ---------------------------------------------------------------------------------------

main=""
quiltora_pid=""
start() {
  local exec_line
  exec_line=$(sed -n 's/^Exec=//p' "$desktop_file" | head -1)
  [ -n "$exec_line" ] || fail "the menu entry has no Exec line" || return
  # field codes stand for files the menu would pass; the test passes none
  exec_line=$(echo "$exec_line" | sed 's/%[fFuUdDnNickvm]//g; s/%%/%/g')
  local command
  read -r -a command <<<"$exec_line"
  # installed elsewhere than on the system's PATH, the program is started by its full path
  [ $mode = package ] || command[0]=$program
  as_user "$work/quiltora.log" "${command[@]}"
  quiltora_pid=$started
  within 30 eval 'main=$(X xdotool search --onlyvisible --pid $quiltora_pid --name "^Quiltora\$" 2>/dev/null | head -1); [ -n "$main" ]' ||
    fail "no window titled Quiltora appeared: $(tail -3 "$work/quiltora.log")" || return
  [ "$(readlink "/proc/$quiltora_pid/exe")" = "$program" ] ||
    fail "the menu entry started $(readlink "/proc/$quiltora_pid/exe"), not $program" || return
  [ "$(stat -c %u "/proc/$quiltora_pid")" -eq $user_id ] || fail "the program does not run as uid $user_id" || return
  within 5 size_is "$main" 672x512 || fail "the window is $(client_size "$main") at start, not 672x512" || return
}

across_2x2() { press "よこ 2x2"; }
across_2x3() { press "よこ 2x3"; }
placeholder_rgb=(255 255 128)

arrangement() {
  across_2x3 && within 5 size_is "$main" 672x752 ||
    fail "after 2x3 the window is $(client_size "$main"), not 672x752" || return
  across_2x2 && within 5 size_is "$main" 672x512 ||
    fail "after 2x2 the window is $(client_size "$main"), not 672x512" || return
  slot_near 2 "${placeholder_rgb[@]}" 8 ||
    fail "slot 2 shows $(slot_colour 2), not its yellow placeholder" || return
}

drop() {
  as_user "$work/dragsource.log" "$work/bin/quiltora_dragsource" "$photo"
  local source_pid=$started source=""
  within 20 eval 'source=$(X xdotool search --onlyvisible --pid $source_pid --name "^quiltora-dragsource\$" 2>/dev/null | head -1); [ -n "$source" ]' ||
    fail "the drag source did not show: $(tail -3 "$work/dragsource.log")" || return
  # to the right of slot 2, level with it: the drag reaches slot 2 over no other slot
  local slot x y
  slot=($(probe_as_user where Quiltora "スロット 2")) || fail "slot 2 is not to be found: $(tail -1 "$work/probe.log")" || return
  # the source, 120 px high, is pressed in its middle
  x=$((slot[0] + slot[2] + 120)) y=$((slot[1] + slot[3] / 2 - 60))
  X xdotool windowmove --sync "$source" $x $y >/dev/null 2>&1 || X xdotool windowmove "$source" $x $y
  sleep 0.5
  # The pointer has not been over a slot before: the drag itself chooses slot 2.
  probe_as_user drag quiltora_dragsource quiltora-dragsource Quiltora "スロット 2" ||
    fail "the drag did not reach slot 2: $(tail -1 "$work/probe.log")" || return
  within 10 grep -q . "$work/dragsource.log" || true
  # a drop is always a copy: a source told of a move may delete the user's photo
  grep -qx 'accepted copy' "$work/dragsource.log" ||
    fail "the drop was not accepted (drag source said: $(tr '\n' ' ' <"$work/dragsource.log"))" || return
  within 5 slot_near 2 "${photo_rgb[@]}" 8 ||
    fail "slot 2 shows $(slot_colour 2) after the drop, not the photo's ${photo_rgb[*]}" || return
  if slot_near 1 "${photo_rgb[@]}" 40; then
    fail "slot 1 shows the photo too"
    return
  fi
}

# Waits for the program's next window to take the focus: a dialog or a message box.
active_other() {
  local w
  w=$(X xdotool getactivewindow 2>/dev/null) && [ -n "$w" ] && [ "$w" != "$main" ] &&
    [ "$(X xdotool getwindowpid "$w" 2>/dev/null)" = "$quiltora_pid" ] && dialog=$w
}
dialog_gone() { ! X xwininfo -id "$dialog" 2>/dev/null | grep -q 'Map State: IsViewable'; }
# Types a path into the file dialog that has just opened, checking its title when one is given.
answer_dialog() {
  local title=$1 path=$2
  dialog=""
  within 15 active_other || fail "no dialog opened" || return
  local name
  name=$(X xdotool getwindowname "$dialog")
  [ -z "$title" ] || [ "$name" = "$title" ] || fail "the dialog is titled '$name', not '$title'" || return
  X xdotool type --delay 20 -- "$path"
  sleep 0.3
  # a completion list that shows takes the first Return
  for _ in 1 2 3; do
    X xdotool key Return
    within 2 dialog_gone && return 0
  done
  fail "the dialog '$name' did not close on Return"
}

# a picture file of the board: its format, size and colour where slot 2 lies, scaled to it
slot_in_picture() { probe_as_user image "$1" Quiltora "スロット 2" 写真ボード; }

layout=$home/boards/board.plo
layout_save() {
  press レイアウト保存 && answer_dialog レイアウトの保存 "$layout" || return
  within 5 test -s "$layout" || fail "no layout file at $layout" || return
  local text
  text=$(iconv -f CP932 -t UTF-8 "$layout") || fail "the layout file is not Shift-JIS text" || return
  echo "$text" | tr -d '\r' | grep -qx '\[SET\]' || fail "no [SET] section: $text" || return
  local line k
  for k in 1 2 3 4 5 6; do
    for line in "Image${k}_FilePath=" "Image${k}_Caption="; do
      echo "$text" | tr -d '\r' | grep -q "^$line" || fail "no key ${line%=}" || return
    done
  done
  echo "$text" | tr -d '\r' | grep -qx 'Layout=2x2y' || fail "the arrangement is not stored as 2x2y" || return
  echo "$text" | tr -d '\r' | grep -qxF "Image2_FilePath=$photo" ||
    fail "slot 2's path is not the photo's: $(echo "$text" | grep Image2_FilePath)" || return
  echo "$text" | tr -d '\r' | grep -qE '^Image2_Caption=2026/0?1/0?2 0?3:04:06$' ||
    fail "slot 2's caption is not the photo's date: $(echo "$text" | grep Image2_Caption)" || return
  echo "$text" | tr -d '\r' | grep -qx 'Image1_FilePath=' || fail "slot 1 is stored as filled" || return
}

layout_load() {
  press 新規 && within 5 slot_near 2 "${placeholder_rgb[@]}" 8 ||
    fail "New left slot 2 showing $(slot_colour 2)" || return
  across_2x3 && within 5 size_is "$main" 672x752 || fail "2x3 before the load did not take" || return
  press レイアウト読込み && answer_dialog レイアウトの読み込み "$layout" || return
  within 5 size_is "$main" 672x512 ||
    fail "the loaded layout left the window at $(client_size "$main"), not the stored 2x2's 672x512" || return
  within 5 slot_near 2 "${photo_rgb[@]}" 8 ||
    fail "slot 2 shows $(slot_colour 2) after the load, not the photo" || return
}

board_picture=$home/boards/board.jpg
export_board() {
  across_2x3 && within 5 size_is "$main" 672x752 || fail "2x3 before the export did not take" || return
  press 写真保存 && answer_dialog "" "$board_picture" || return
  within 5 test -s "$board_picture" || fail "no picture at $board_picture" || return
  local got
  # the picture is the board: slot 2 lies in it where it lies on the board
  got=($(slot_in_picture "$board_picture")) || fail "the picture does not decode: $(tail -1 "$work/probe.log")" || return
  [ "${got[0]} ${got[1]}x${got[2]}" = "jpeg 640x720" ] ||
    fail "the picture is ${got[0]} ${got[1]}x${got[2]}, not a 640x720 JPEG" || return
  colour_near "${got[*]:3:3}" "${photo_rgb[@]}" 24 || fail "slot 2 in the picture is ${got[*]:3:3}" || return
}

mail_step() {
  press メール
  if ! within 15 test -s "$log/url"; then
    dialog=""
    if active_other; then
      fail "no message reached the mail program; the program showed a window titled '$(X xdotool getwindowname "$dialog")' instead"
    else
      fail "no message reached the mail program in 15 s"
    fi
    return
  fi
  local url attached got
  url=$(cat "$log/url")
  [[ $url == mailto:* ]] || fail "the mail program got '$url', not a mailto: URL" || return
  attached=$(printf '%s' "$url" | sed -n 's/.*[?&]attach=\([^&]*\).*/\1/p')
  attached=$(printf '%b' "${attached//%/\\x}")
  [[ $attached == "$home/cache/quiltora/mail/"* ]] ||
    fail "the attachment '$attached' is not in the user's cache folder" || return
  within 5 test -s "$log/received" || fail "the attachment did not reach the mail program" || return
  got=($(slot_in_picture "$log/received")) || fail "the attachment does not decode: $(tail -1 "$work/probe.log")" || return
  [ "${got[0]} ${got[1]}x${got[2]}" = "jpeg 640x480" ] ||
    fail "the attachment is ${got[0]} ${got[1]}x${got[2]}, not a 640x480 JPEG" || return
  colour_near "${got[*]:3:3}" "${photo_rgb[@]}" 32 || fail "slot 2 in the attachment is ${got[*]:3:3}" || return
  if [ $mode = prefix ]; then
    # nothing of the mail is written beside the program
    ls -A "$prefix/bin" | cmp -s - "$work/program-folder.txt" ||
      fail "the program's folder changed: $(ls -A "$prefix/bin" | tr '\n' ' ')" || return
  fi
}

step start start
if [ -n "$main" ]; then
  step arrangement arrangement
  step drop drop
  step "layout save" layout_save
  step "layout load" layout_load
  step export export_board
  step mail mail_step
else
  for s in arrangement drop "layout save" "layout load" export mail; do
    echo "FAIL $s: the program did not start"
    failed=$((failed + 1))
  done
fi
if [ -s "$work/quiltora.log" ]; then
  echo "--- the program's output:"
  cat "$work/quiltora.log"
  echo "---"
fi
# the program and the user's other processes end before the package goes
for ((i = ${#pids[@]} - 1; i >= 1; i--)); do
  kill -- "-${pids[i]}" 2>/dev/null || true
  wait "${pids[i]}" 2>/dev/null || true
done
pids=("${pids[0]}")

# --- remove --------------------------------------------------------------------------------------

remove() {
  [ $installed_by_us = yes ] || fail "the package was never installed" || return
  DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq -o DPkg::Lock::Timeout=600 quiltora >"$work/apt-remove.txt" 2>&1 ||
    fail "apt-get remove failed: $(tail -3 "$work/apt-remove.txt")" || return
  # a package without configuration files is gone entirely once removed; apt then knows it no more
  if dpkg-query -W quiltora >/dev/null 2>&1; then
    DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq -o DPkg::Lock::Timeout=600 quiltora >>"$work/apt-remove.txt" 2>&1 ||
      fail "apt-get purge failed: $(tail -3 "$work/apt-remove.txt")" || return
  fi
  installed_by_us=no
  ! dpkg-query -W -f='${Status}' quiltora 2>/dev/null | grep -q installed ||
    fail "dpkg still knows quiltora: $(dpkg-query -W -f='${Status}' quiltora)" || return
  local left=() path
  while read -r path; do
    if [ -d "$path" ] && [ ! -L "$path" ]; then
      # a folder of the package's own goes; shared ones stay
      case "$path" in /usr/share/doc/quiltora) left+=("$path") ;; esac
    elif [ -e "$path" ] || [ -L "$path" ]; then
      left+=("$path")
    fi
  done <"$work/package-paths.txt"
  [ ${#left[@]} -eq 0 ] || fail "left behind: ${left[*]}" || return
  if [ -f "$icon_cache" ] && grep -aq "$app_id" "$icon_cache"; then
    fail "$icon_cache still names $app_id"
    return
  fi
  if [ -f /usr/share/applications/mimeinfo.cache ] && grep -q "$app_id" /usr/share/applications/mimeinfo.cache; then
    fail "the desktop database still names $app_id"
    return
  fi
}
[ $mode = package ] && step remove remove

echo "test-package: $passed passed, $failed failed"
[ $failed -eq 0 ]
