#!/usr/bin/env bash
# Builds everything (Release) and starts the game in the ready game folder.
# Extra arguments go to the program (platform options first, e.g. --fullscreen).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh play
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j"$(nproc)"
cd build/release/game
for prog in vorkat zemlor tamblo kestrov; do
  if [ -x "./$prog" ]; then
    [ "$prog" != vorkat ] && echo "The game is not built yet; starting $prog instead."
    exec "./$prog" "$@"
  fi
done
echo "No program is built yet."
exit 1
