#!/usr/bin/env bash
# Runs the README's test command (warnings as errors), the format check, the package build with its
# lintian check and the installed-package test inside a fresh root of one Debian release, made here
# with mmdebstrap, as root and with no display: what passes there was installed by the project's own
# scripts, not by whatever this machine happens to have.
#
#   sudo bash scripts/test-release.sh trixie                 Debian 13
#   sudo bash scripts/test-release.sh bookworm               Debian 12
#   sudo bash scripts/test-release.sh trixie --deb FILE.deb  also installs and tests a package built
#                                                            elsewhere (the other release's) in that root
#   sudo bash scripts/test-release.sh trixie --keep          keeps the root after a pass
#   sudo bash scripts/test-release.sh trixie --reuse         runs again in a kept root with the tree as
#                                                            it is now (quicker; not a fresh root)
#
# The root lives in build-release/<release>/ and is removed when every step passed; mounts are made in
# a mount namespace of their own, so they vanish with the run whatever happens. The mirror is
# $QUILTORA_MIRROR (Debian's own by default).
set -euo pipefail
cd "$(dirname "$0")/.."
tree=$PWD

usage() {
  echo "usage: $0 bookworm|trixie [--deb FILE.deb] [--keep] [--reuse]" >&2
  exit 2
}
release=${1:-}
case $release in bookworm | trixie) ;; *) usage ;; esac
shift
other_deb=""
keep=no
reuse=no
while [ $# -gt 0 ]; do
  case $1 in
  --keep) keep=yes && shift ;;
  --reuse) reuse=yes && shift ;;
  --deb)
    [ $# -ge 2 ] || usage
    other_deb=$(realpath "$2")
    [ -f "$other_deb" ] || { echo "no package at $2" >&2; exit 2; }
    shift 2
    ;;
  *) usage ;;
  esac
done
if [ "$(id -u)" -ne 0 ]; then
  echo "run as root: making a root and mounting in it needs it (sudo bash $0 $release)" >&2
  exit 2
fi

for p in mmdebstrap debian-archive-keyring; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    apt-get update -qq -o DPkg::Lock::Timeout=600
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
      -o DPkg::Lock::Timeout=600 mmdebstrap debian-archive-keyring
    break
  fi
done

mirror=${QUILTORA_MIRROR:-http://deb.debian.org/debian}
security=${QUILTORA_SECURITY_MIRROR:-http://deb.debian.org/debian-security}
work=$tree/build-release/$release
root=$work/root
started=$(date +%s)
step() { printf '[%s %4ds] %s\n' "$release" $(($(date +%s) - started)) "$*"; }

# Nothing may still be mounted below a root that is removed or refilled.
if [ -e "$work" ] && findmnt -rn -o TARGET | grep -q "^$work/"; then
  echo "something is still mounted below $work: not touching it" >&2
  exit 1
fi
if [ $reuse = yes ] && [ -x "$root/usr/bin/apt-get" ]; then
  step "reusing the root kept in $root"
  keep=yes
  # The build folder stays, so only what changed is built again.
  [ -d "$root/src/quiltora/build" ] && mv "$root/src/quiltora/build" "$work/build.kept"
  rm -rf "$root/src"
else
  rm -rf "$work"
  mkdir -p "$work"
  step "making a fresh root"
  # minbase: apt, dpkg and bash, nothing of what the project's set-up should install itself.
  mmdebstrap --quiet --variant=minbase --include=ca-certificates "$release" "$root" \
    "deb $mirror $release main" "deb $mirror $release-updates main" \
    "deb $security $release-security main"
fi

src=$root/src/quiltora
bash scripts/copy-tree.sh "$src"
[ -d "$work/build.kept" ] && mv "$work/build.kept" "$src/build"
if [ -n "$other_deb" ]; then
  mkdir -p "$root/src/other"
  cp "$other_deb" "$root/src/other/"
fi
cp /etc/resolv.conf "$root/etc/resolv.conf"

# What runs inside: the same commands a developer types on a fresh machine of that release.
cat >"$root/src/run-inside.sh" <<'INSIDE'
set -euo pipefail
cd /src/quiltora
step() { printf '[inside %4ds] %s\n' "$SECONDS" "$*"; }
step "README test command (warnings as errors)"
bash scripts/test.sh -DQUILTORA_WERROR=ON
step "format check"
bash scripts/check-format.sh
step "package build and lintian"
bash scripts/package.sh
step "installed-package test"
bash scripts/test-package.sh
if compgen -G "/src/other/*.deb" >/dev/null; then
  step "installed-package test of $(basename /src/other/*.deb)"
  rm -f build-deb/*.deb
  cp /src/other/*.deb build-deb/
  bash scripts/test-package.sh
fi
step "all passed"
INSIDE

step "running inside"
status=0
unshare --mount --propagation private --fork bash -euo pipefail -c '
  root=$1
  mount -t proc proc "$root/proc"
  mount -t sysfs sysfs "$root/sys"
  mount --rbind /dev "$root/dev"
  mount -t tmpfs -o mode=1777 tmpfs "$root/tmp"
  mount -t tmpfs -o mode=755 tmpfs "$root/run"
  mkdir -p "$root/run/lock"
  chmod 1777 "$root/run/lock"
  exec chroot "$root" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    HOME=/root LANG=C.UTF-8 TERM=dumb CI="${CI:-}" bash /src/run-inside.sh
' bash "$root" || status=$?

if [ $status -ne 0 ]; then
  step "FAILED (exit $status); the root is kept in $root"
  exit $status
fi
if [ $keep = yes ]; then
  step "passed; the root is kept in $root"
else
  step "passed; removing the root"
  rm -rf "$work"
fi
