#!/usr/bin/env bash
# The CSV export beside the text report of the same journal: both written
# by journex-cli from one generated journal file of 1 000 000 events (by
# default), timed in one hyperfine run; then the PDF report of 10 000
# events.
#
#   bench/csv_export.sh --build-dir build [--events N] [--runs N]
#
# Needs hyperfine (scripts/setup.sh installs it).
set -euo pipefail
cd "$(dirname "$0")/.."

events=1000000
runs=5
build_dir=build
while (($#)); do
  case "$1" in
    --events) events="$2"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    --build-dir) build_dir="$2"; shift 2 ;;
    *) echo "usage: $0 [--build-dir DIR] [--events N] [--runs N]" >&2; exit 2 ;;
  esac
done
cli="$build_dir/src/cli/journex-cli"
gen="$build_dir/tools/journal-gen/journal-gen"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

"$gen" --events "$events" -o "$work/archive.mes" >/dev/null
hyperfine --runs "$runs" --warmup 1 --export-markdown "$work/csv.md" \
  -n report "$cli report $work/archive.mes -o $work/report.txt" \
  -n csv "$cli export $work/archive.mes -o $work/archive.csv"
cat "$work/csv.md"
ls -l "$work/report.txt" "$work/archive.csv"

if [ -x "$build_dir/src/cli/journex-pdf" ]; then
  "$gen" --events 10000 -o "$work/j10k.mes" >/dev/null
  hyperfine --runs "$runs" --export-markdown "$work/pdf.md" \
    -n pdf-10000 "$cli export $work/j10k.mes -o $work/j10k.pdf"
  cat "$work/pdf.md"
fi
