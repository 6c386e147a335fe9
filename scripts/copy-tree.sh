#!/usr/bin/env bash
# Copies the project's files into DEST as git sees them, uncommitted changes included, without build
# folders: what the package build and the release test work from. Without git, every file but the
# build folders and .git.
#   bash scripts/copy-tree.sh DEST
set -euo pipefail
dest=${1:?usage: $0 DEST}
cd "$(dirname "$0")/.."
mkdir -p "$dest"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
    tar --null -T - -cf - | tar -xf - -C "$dest"
else
  tar --exclude='./build*' --exclude=./.git -cf - . | tar -xf - -C "$dest"
fi
