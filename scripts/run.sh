#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
build_dir="${JOURNEX_BUILD_DIR:-build}"
exec "$build_dir/src/cli/journex-cli" --help
