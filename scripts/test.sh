#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: once on the normal
# build, and once more built with the address and undefined-behaviour
# sanitizers (set JOURNEX_SANITIZE=0 to skip that second pass).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
build_dir="${JOURNEX_BUILD_DIR:-build}"
ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)"

if [ "${JOURNEX_SANITIZE:-1}" != 0 ]; then
  san_dir="${build_dir}-sanitize"
  cmake -S . -B "$san_dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DJOURNEX_BUILD_BENCH=OFF \
    -DJOURNEX_TEST_PACKAGE=OFF \
    -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
  cmake --build "$san_dir" -j "$(nproc)"
  ctest --test-dir "$san_dir" --output-on-failure -j "$(nproc)"
fi
