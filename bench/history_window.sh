#!/usr/bin/env bash
# A site's history window against Open of the same archive file, in the
# desktop program, offscreen: a generated archive of N events (default
# 1 000 000) is imported into a site, then window-scroll opens the archive
# with the window's Open and history-scroll opens the site's history window,
# RUNS times each, in turns. Each prints the time to open and draw the first
# rows, to draw the last row, to drag from the top to the bottom, and its
# peak memory.
#
#   bench/history_window.sh --build-dir build --runs 3
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/common.sh

events=1000000
runs=3
build_dir=build
while (($#)); do
  case "$1" in
    --events) events="$2"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    --build-dir) build_dir="$2"; shift 2 ;;
    *) echo "usage: $0 [--events N] [--runs N] [--build-dir DIR]" >&2; exit 2 ;;
  esac
done
build_dir="$(cd "$build_dir" && pwd)"
cli="$build_dir/src/cli/journex-cli"
gen="$build_dir/tools/journal-gen/journal-gen"
need_tools "$cli" "$gen" "$build_dir/bench/window-scroll" "$build_dir/bench/history-scroll"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
"$gen" --events "$events" -o archive.mes --journal journal.mes >/dev/null
"$cli" site add "Объект" --db book.db >/dev/null
"$cli" site import "Объект" archive.mes --db book.db >/dev/null
echo "archive: $(stat -c %s archive.mes) bytes; book: $(stat -c %s book.db) bytes"
for ((i = 1; i <= runs; i++)); do
  echo "Open:    $("$build_dir/bench/window-scroll" archive.mes 2>/dev/null)"
  echo "history: $("$build_dir/bench/history-scroll" book.db "Объект" 2>/dev/null)"
done
