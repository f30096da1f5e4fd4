#!/usr/bin/env bash
# Builds the Release configuration and runs every benchmark under bench/, or only those named
# (scripts/bench.sh planview zemlor). Each reports its figures beside a reference measured in the
# same run, with its own default number of rounds.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j"$(nproc)"
found=0
missed=""
# The benchmarks run in a scratch folder of the build, where the files they make may stay.
mkdir -p build/release/bench-work
# The font the screens draw their texts with, beside the benchmark programs (found from any folder).
cp -f build/release/game/stand8x8.fnt build/release/bench-bin/ 2>/dev/null || true
wanted() {  # the benchmark NAME_bench is run: no names given, or NAME among them
  [ $# -eq 1 ] && return 0
  local name=$1; shift
  for w in "$@"; do [ "$w" = "$name" ] || [ "${w}_bench" = "$name" ] && return 0; done
  return 1
}
for b in build/release/bench-bin/*; do
  [ -x "$b" ] || continue
  wanted "$(basename "$b")" "$@" || continue
  found=1
  echo "== $(basename "$b")"
  (cd build/release/bench-work && "../bench-bin/$(basename "$b")") || missed="$missed $(basename "$b")"
done
[ $found = 1 ] || echo "No such benchmark is built."
if [ -n "$missed" ]; then
  echo "Missed their targets or failed:$missed"
  exit 1
fi
