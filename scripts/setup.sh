#!/usr/bin/env bash
# Installs the Debian packages Quiltora needs to build, run and test, skipping what is present.
set -euo pipefail

packages=(
  cmake g++ make pkg-config
  qt6-base-dev qt6-base-private-dev qt6-base-dev-tools qt6-qpa-plugins libqt6test6 qt6-translations-l10n qt6-svg-dev
  libjpeg62-turbo-dev libxcb1-dev
  fonts-ipafont-gothic
  xdg-utils
  xvfb xdotool x11-utils e2fsprogs openbox wmctrl
  sway qt6-wayland grim wtype
  fuse3 libfuse3-dev
  dbus at-spi2-core
  clang libclang-rt-dev clang-format
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
