#!/usr/bin/env bash
# Configures and builds into build/ (or $JOURNEX_BUILD_DIR); arguments go to
# the cmake configure step (for example -DJOURNEX_WERROR=ON).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${JOURNEX_BUILD_DIR:-build}"
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
cmake --build "$build_dir" -j "$(nproc)"
