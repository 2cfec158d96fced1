#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: once on the normal
# build, once more built with the address and undefined-behaviour
# sanitizers (set JOURNEX_SANITIZE=0 to skip that pass), and on a build for
# Windows under wine (set JOURNEX_WINDOWS=0 to skip that step).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
# Compiler warnings are errors here and in CI (a user's or packager's build
# only shows them).
scripts/build.sh -DJOURNEX_WERROR=ON
build_dir="${JOURNEX_BUILD_DIR:-build}"

# A private PostgreSQL server for the site book's tests on a server, for
# this run only (its folder under /tmp: the server may run as another user).
pg_dir="$(mktemp -d /tmp/journex-pg.XXXXXX)"
trap 'scripts/pg-test-server.sh stop "$pg_dir"' EXIT
scripts/pg-test-server.sh start "$pg_dir" >/dev/null
set -a
# shellcheck disable=SC1091
. "$pg_dir/env"
set +a

ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)"

if [ "${JOURNEX_WINDOWS:-1}" != 0 ]; then
  scripts/windows-check.sh
fi

if [ "${JOURNEX_SANITIZE:-1}" != 0 ]; then
  san_dir="${build_dir}-sanitize"
  cmake -S . -B "$san_dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DJOURNEX_BUILD_BENCH=OFF \
    -DJOURNEX_TEST_PACKAGE=OFF -DJOURNEX_WERROR=ON \
    -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
  cmake --build "$san_dir" -j "$(nproc)"
  ctest --test-dir "$san_dir" --output-on-failure -j "$(nproc)"
fi
