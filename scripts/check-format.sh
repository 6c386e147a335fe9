#!/usr/bin/env bash
# Fails, naming them, when C++ files of the project differ from the committed .clang-format.
set -euo pipefail
cd "$(dirname "$0")/.."
unformatted=$(git ls-files '*.cpp' '*.h' | while read -r f; do
  clang-format --dry-run --Werror "$f" >/dev/null 2>&1 || echo "$f"
done)
if [ -n "$unformatted" ]; then
  echo "Not formatted by .clang-format (run clang-format -i on them):"
  echo "$unformatted"
  exit 1
fi
