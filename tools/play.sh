#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it from the repository root (where SOUNDS/ is).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
cmake --build build -j"$(nproc)" --target tilvara
exec ./build/tilvara
