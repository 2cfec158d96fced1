#!/usr/bin/env bash
# Builds the Debian package journex_<version>_<architecture>.deb from this
# checkout: installs what the build needs, configures a fresh Release build
# in build-package/ (tests and benchmarks off) and leaves the package in
# dist/ (or the folder given).
#
#   ./scripts/package.sh
#   sudo apt-get install ./dist/journex_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
out_dir="${1:-dist}"
build_dir="${JOURNEX_PACKAGE_BUILD_DIR:-build-package}"

if [ -n "$(git status --porcelain 2>/dev/null || true)" ]; then
  echo "Note: the checkout has uncommitted changes; they go into the package." >&2
fi

scripts/setup.sh
rm -rf "$build_dir"
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DJOURNEX_BUILD_TESTS=OFF -DJOURNEX_BUILD_BENCH=OFF
cmake --build "$build_dir" -j "$(nproc)"

mkdir -p "$out_dir"
out_dir="$(cd "$out_dir" && pwd)"
cpack -G DEB -B "$out_dir" --config "$build_dir/CPackConfig.cmake"
rm -rf "$out_dir/_CPack_Packages"
echo
ls -l "$out_dir"/journex_*.deb
