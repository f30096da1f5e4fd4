#!/usr/bin/env bash
# Builds everything (Release) and starts the game in the ready game folder.
# Extra arguments go to the program (platform options first, e.g. --fullscreen).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh play
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j"$(nproc)"
cd build/release/game
exec ./vorkat "$@"
