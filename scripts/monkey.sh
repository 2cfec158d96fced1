#!/usr/bin/env bash
# A monkey campaign: the window used at random for MINUTES, run after run
# from consecutive seeds starting at SEED (a random one, printed, when none
# is given). Uses the sanitizer build (build-sanitize/, or
# $JOURNEX_SANITIZE_BUILD_DIR) when it is there, the normal build otherwise.
# Every failure is printed with its seed and a shortened list of actions
# to replay with JOURNEX_MONKEY_SEED and JOURNEX_MONKEY_REPLAY.
#
#   scripts/monkey.sh MINUTES [SEED]
#
# JOURNEX_MONKEY_ACTIONS sets the actions in each run (default 1000).
set -euo pipefail
cd "$(dirname "$0")/.."
minutes="${1:?usage: scripts/monkey.sh MINUTES [SEED]}"
seed="${2:-$(( (RANDOM << 15 | RANDOM) ))}"
echo "monkey: first seed $seed, $minutes minutes"
san_dir="${JOURNEX_SANITIZE_BUILD_DIR:-build-sanitize}"
build_dir="${JOURNEX_BUILD_DIR:-build}"
if [ -d "$san_dir" ]; then
  dir="$san_dir"
else
  dir="$build_dir"
  [ -d "$dir" ] || cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$dir" -j "$(nproc)" --target monkey_tests
program="$(cd "$dir" && pwd)/tests/app/monkey_tests"
# The runs check that nothing outside their own folders changes, among it
# the start folder and the home folder: both are private to the campaign,
# so that work going on in the checkout meanwhile is not taken for the
# program's.
run_dir="$(mktemp -d "${TMPDIR:-/tmp}/journex-monkey-XXXXXX")"
trap 'rm -rf "$run_dir"' EXIT
mkdir -p "$run_dir/home"
cd "$run_dir"
export HOME="$run_dir/home"
export QT_QPA_PLATFORM=offscreen
export JOURNEX_MONKEY_SEED="$seed"
export JOURNEX_MONKEY_SECONDS=$((minutes * 60))
export JOURNEX_MONKEY_ACTIONS="${JOURNEX_MONKEY_ACTIONS:-1000}"
"$program" --gtest_filter='Monkey.*'
