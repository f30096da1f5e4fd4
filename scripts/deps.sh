#!/usr/bin/env bash
# Installs the Debian packages the build needs (as root), or prints the one apt-get line to run.
# Usage: scripts/deps.sh [play|test]
set -euo pipefail
what=${1:-test}
# What building everything needs (the programs, the default content, the tests and benchmarks) …
pkgs="cmake ninja-build g++ pkg-config libsdl2-dev libpng-dev console-setup-linux minetest-data"
pkgs="$pkgs libgtest-dev libgmock-dev libbenchmark-dev libmpfr-dev"
# … and what running the whole suite needs besides: the clang build with its fuzzers, the window tests.
if [ "$what" = test ]; then
  pkgs="$pkgs clang libclang-rt-14-dev xvfb xauth xdotool imagemagick"
fi
missing=""
for p in $pkgs; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" = 0 ]; then
  echo "Installing:$missing"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends $missing
else
  echo "Missing Debian packages. Run:"
  echo "  sudo apt-get install -y$missing"
  exit 1
fi
