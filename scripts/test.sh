#!/usr/bin/env bash
# Builds and runs the whole test suite:
#   Release and sanitizer (ASan+UBSan) builds of everything, every test;
#   the recorded-run replays also in a Debug build, a clang build and on the non-FMA glibc path;
#   each fuzz target briefly (clang, libFuzzer).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
jobs=$(nproc)
fuzz_seconds=${FUZZ_SECONDS:-5}
status=0

# VORKAT_WERROR=ON (as CI sets it) makes every compiler warning an error.
configure() { cmake -S . -B "$1" -G Ninja -DVORKAT_WERROR="${VORKAT_WERROR:-OFF}" "${@:2}" >/dev/null; }
passed=0
failed=0
# Runs one ctest pass and adds its counts to the totals printed at the end.
run_ctest() {
  local log
  log=$(mktemp)
  ctest --test-dir "$1" -j"$jobs" --output-on-failure --no-tests=error "${@:2}" 2>&1 | tee "$log" || true
  local line total bad
  line=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -1)
  if [ -z "$line" ]; then
    status=1
    failed=$((failed + 1))
  else
    bad=$(echo "$line" | sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/')
    total=$(echo "$line" | sed -E 's/.* failed out of ([0-9]+).*/\1/')
    passed=$((passed + total - bad))
    failed=$((failed + bad))
    [ "$bad" = 0 ] || status=1
  fi
  rm -f "$log"
}

echo "== Release build"
configure build/release -DCMAKE_BUILD_TYPE=Release
cmake --build build/release -j"$jobs"
run_ctest build/release -LE window
# The window tests drive a real X server with timed input: one that fails is run once more.
run_ctest build/release -L window --repeat until-pass:2

echo "== Sanitizer build"
configure build/sanitize -DCMAKE_BUILD_TYPE=Sanitize
cmake --build build/sanitize -j"$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 run_ctest build/sanitize -LE window

if grep -q 'add_dependencies(replay_checks' -r --include=CMakeLists.txt . 2>/dev/null; then
  echo "== Replays: non-FMA glibc path (Release)"
  GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX2,-FMA run_ctest build/release -L replay
  echo "== Replays: Debug build"
  configure build/debug -DCMAKE_BUILD_TYPE=Debug
  cmake --build build/debug -j"$jobs" --target replay_checks
  run_ctest build/debug -L replay
fi

echo "== clang build: replays and fuzz targets"
configure build/clang -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVORKAT_FUZZ=ON
cmake --build build/clang -j"$jobs" --target replay_checks fuzz_all
if grep -q 'add_dependencies(replay_checks' -r --include=CMakeLists.txt . 2>/dev/null; then
  run_ctest build/clang -L replay
fi
# Each fuzz target runs in a scratch folder of its own (its files, crash reports and TMPDIR there,
# never in the source tree), from the committed seeds of <unit>/tests/fuzz-seeds/<target>/ if any
# plus what earlier runs found; a large seed (a default track) lets the inputs grow to its size.
root=$(pwd)
for f in build/clang/fuzz-bin/*; do
  [ -x "$f" ] || continue
  name=$(basename "$f")
  corpus=$root/build/clang/fuzz-corpus/$name
  work=$root/build/clang/fuzz-work/$name
  mkdir -p "$corpus" "$work/tmp"
  find . -path ./build -prune -o -type d -path "*/fuzz-seeds/$name" -print | while read -r seeds; do
    cp -n "$seeds"/* "$corpus"/ 2>/dev/null || true
  done
  echo "fuzz $name (${fuzz_seconds}s)"
  if (cd "$work" && TMPDIR="$work/tmp" "$root/$f" -max_total_time="$fuzz_seconds" -rss_limit_mb=2048 \
        -artifact_prefix="$work/" "$corpus" >"$root/build/clang/fuzz-$name.log" 2>&1); then
    passed=$((passed + 1))
    rm -rf "$work"
  else
    tail -30 "build/clang/fuzz-$name.log"; status=1; failed=$((failed + 1))
  fi
done

if [ $status = 0 ]; then echo "All test runs passed."; else echo "Some test runs failed."; fi
echo "$passed passed, $failed failed"
exit $status
