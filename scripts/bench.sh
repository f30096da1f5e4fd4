#!/usr/bin/env bash
# Builds the Release configuration and runs every benchmark under bench/.
# Each benchmark reports its figures beside a reference measured in the same run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j"$(nproc)"
found=0
missed=""
# The benchmarks run in a scratch folder of the build, where the files they make may stay.
mkdir -p build/release/bench-work
for b in build/release/bench-bin/*; do
  [ -x "$b" ] || continue
  found=1
  echo "== $(basename "$b")"
  (cd build/release/bench-work && "../bench-bin/$(basename "$b")" "$@") || missed="$missed $(basename "$b")"
done
[ $found = 1 ] || echo "No benchmark is built."
if [ -n "$missed" ]; then
  echo "Missed their targets or failed:$missed"
  exit 1
fi
