#!/usr/bin/env bash
# Installs what is missing, builds Quiltora and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target quiltora
exec ./build/quiltora
