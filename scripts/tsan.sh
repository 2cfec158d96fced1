#!/usr/bin/env bash
# The transfer thread under ThreadSanitizer: builds the window tests with
# -fsanitize=thread into build-tsan/ (or $JOURNEX_TSAN_BUILD_DIR) and runs
# the reads from the simulated panel, their cancelling and closing the
# window during a read. Any report fails the run. Reports from inside Qt's
# own libraries (not built with the sanitizer, so their locks are unseen)
# are suppressed in tests/app/tsan.supp, each with its reason.
#
#   scripts/tsan.sh [GTEST_FILTER]   (default: ReadFromPanel.*)
set -euo pipefail
cd "$(dirname "$0")/.."
filter="${1:-ReadFromPanel.*}"
build_dir="${JOURNEX_TSAN_BUILD_DIR:-build-tsan}"
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DJOURNEX_BUILD_BENCH=OFF \
  -DJOURNEX_TEST_PACKAGE=OFF \
  -DCMAKE_CXX_FLAGS="-fsanitize=thread -fno-omit-frame-pointer" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread"
cmake --build "$build_dir" -j "$(nproc)" --target app_tests
export QT_QPA_PLATFORM=offscreen
# Qt's libraries are not built with the sanitizer: the memory they take and
# give back on their own pooled threads (image work, the thread pool's
# tasks) is handed over under locks the sanitizer cannot see, and every
# such hand-off was reported as a race of operator new against operator
# delete with only Qt's frames. Calls made from those libraries are left
# out; the program's own code, the transfer thread and the tests are
# watched in full.
export TSAN_OPTIONS="ignore_noninstrumented_modules=1:suppressions=$PWD/tests/app/tsan.supp:halt_on_error=1:second_deadlock_stack=1${TSAN_OPTIONS:+:$TSAN_OPTIONS}"
# With the address space laid out at random, newer kernels can place the
# program where ThreadSanitizer cannot map its shadow memory: it runs with
# that switched off.
run=("$build_dir/tests/app/app_tests" --gtest_filter="$filter")
if [ "$(cat /proc/sys/kernel/randomize_va_space 2>/dev/null || echo 0)" != 0 ] &&
  command -v setarch >/dev/null; then
  run=(setarch "$(uname -m)" -R "${run[@]}")
fi
"${run[@]}"
