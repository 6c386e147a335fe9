#!/usr/bin/env bash
# Fails, naming them, when C++ files of the project differ from the committed .clang-format.
set -euo pipefail
cd "$(dirname "$0")/.."
# The files git tracks; in a copy of the tree without git, every C++ file outside the build folders.
cpp_files() {
  if command -v git >/dev/null 2>&1 && git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files '*.cpp' '*.h'
  else
    find . -path './build*' -prune -o -type f \( -name '*.cpp' -o -name '*.h' \) -print | sed 's|^\./||' | sort
  fi
}
unformatted=$(cpp_files | while read -r f; do
  clang-format --dry-run --Werror "$f" >/dev/null 2>&1 || echo "$f"
done)
if [ -n "$unformatted" ]; then
  echo "Not formatted by .clang-format (run clang-format -i on them):"
  echo "$unformatted"
  exit 1
fi
