#!/usr/bin/env bash
# Builds the Debian package build-deb/quiltora_<version>_<arch>.deb from a copy of this tree (so the
# tree itself stays clean), after checking that the version agrees everywhere and that the menu
# entry and the AppStream metadata validate; then runs lintian on it and fails on any error or
# warning.
# Installs the packaging tools and build dependencies that are missing (as root, or through sudo).
set -euo pipefail
cd "$(dirname "$0")/.."

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
apt_install() {
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends \
    -o DPkg::Lock::Timeout=600 "$@"
}
updated=no
apt_update() {
  [ $updated = yes ] || $sudo apt-get update -qq -o DPkg::Lock::Timeout=600
  updated=yes
}

tools=(dpkg-dev debhelper lintian desktop-file-utils appstream)
missing=()
for p in "${tools[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  apt_update
  apt_install "${missing[@]}"
fi

# The program's version is CMake's; the package and the metadata's newest release must say the same.
version=$(sed -n 's/^project(Quiltora VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
package_version=$(dpkg-parsechangelog -SVersion)
release=$(grep -o -m1 '<release version="[^"]*"' data/org.quiltora.Quiltora.metainfo.xml | cut -d'"' -f2)
if [ -z "$version" ] || [ "${package_version%-*}" != "$version" ] || [ "$release" != "$version" ]; then
  echo "version mismatch: CMakeLists.txt '$version', debian/changelog '$package_version'," \
    "metainfo release '$release'" >&2
  exit 1
fi

desktop-file-validate data/org.quiltora.Quiltora.desktop
appstreamcli validate --no-net data/org.quiltora.Quiltora.metainfo.xml

out=build-deb
source_dir=$out/quiltora-$version
rm -rf "$out"
bash scripts/copy-tree.sh "$source_dir"

if ! (cd "$source_dir" && dpkg-checkbuilddeps >/dev/null 2>&1); then
  apt_update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get build-dep -y -qq -o DPkg::Lock::Timeout=600 "./$source_dir"
fi
(cd "$source_dir" && dpkg-buildpackage -us -uc -j2)

arch=$(dpkg --print-architecture)
deb=$out/quiltora_${package_version}_$arch.deb
changes=$out/quiltora_${package_version}_$arch.changes
[ -f "$deb" ] || { echo "no package was made: $deb is missing" >&2; exit 1; }

# The source and binary packages: an error or a warning fails the build; infos are shown.
lintian --fail-on error,warning "$changes" | tee "$out/lintian.txt"
echo "lintian: no error, no warning"
echo "package: $deb"
