#!/usr/bin/env bash
# Large archives: the program's file operations beside plain tools on
# generated journal files of 10 000, 100 000 and 1 000 000 events. Each
# operation is timed beside its baseline in one hyperfine run on the same
# file and printed as a ratio (program / baseline); the peak memory of each
# operation (its maximum resident set) is printed against the file's size.
#
#   bench/large_archives.sh                       # Release build in build-release/
#   bench/large_archives.sh --sizes "10000 100000" --runs 3
#   bench/large_archives.sh --build-dir build     # binaries already built
#   bench/large_archives.sh --reference OLD/journex-cli
#                         # also compares every output with an earlier build's
#
# Needs hyperfine and GNU time (scripts/setup.sh installs both).
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/common.sh

sizes="10000 100000 1000000"
runs=10
build_dir=""
keep=""
reference=""
while (($#)); do
  case "$1" in
    --sizes) sizes="$2"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    --build-dir) build_dir="$2"; shift 2 ;;
    --keep) keep=1; shift ;;
    --reference) reference="$(cd "$(dirname "$2")" && pwd)/$(basename "$2")"; shift 2 ;;
    *) echo "usage: $0 [--sizes \"N ...\"] [--runs N] [--build-dir DIR] [--keep] [--reference CLI]" >&2
       exit 2 ;;
  esac
done

if [ -z "$build_dir" ]; then
  build_dir=build-release
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DJOURNEX_BUILD_TESTS=OFF >/dev/null
  targets=(journex-cli journal-gen journal-open safe-copy)
  if cmake --build "$build_dir" --target help | grep -q window-scroll; then
    targets+=(window-scroll journex)
  fi
  cmake --build "$build_dir" -j "$(nproc)" --target "${targets[@]}" >/dev/null
fi
build_dir="$(cd "$build_dir" && pwd)"
cli="$build_dir/src/cli/journex-cli"
gen="$build_dir/tools/journal-gen/journal-gen"
open="$build_dir/bench/journal-open"
safe_copy="$build_dir/bench/safe-copy"
window="$build_dir/bench/window-scroll"  # only where the desktop program is built
app="$build_dir/src/app/journex"
need_tools "$cli" "$gen" "$open" "$safe_copy" hyperfine /usr/bin/time awk iconv

work="$(mktemp -d "${TMPDIR:-/tmp}/journex-bench-XXXXXX")"
if [ -z "$keep" ]; then trap 'rm -rf "$work"' EXIT; else echo "files kept in $work"; fi
cd "$work"

# The baselines: awk one-liners over the same file (Windows-1251 texts).
printf '$5 == "%s"\n' "$(printf 'Тревога:' | iconv -f UTF-8 -t CP1251)" >narrow.awk
echo 'NR > 1 && $1 ~ /^[0-9][0-9][.][0-9][0-9][.][0-9][0-9]$/' >wide.awk
cat >report.awk <<'AWK'
NR > 1 { printf "%-5s%-10s%-10s%-24s%-25s%-25s%s\r\n", (NR - 1) ".", $1, $2, $3, $4, $5, $6 }
AWK

echo "# $(date -u +%Y-%m-%d), $(uname -m), $(nproc) cores, load average $(cut -d" " -f1-3 /proc/loadavg)"
echo "# awk is $(readlink -f "$(command -v awk)"); times are hyperfine means of $runs runs"
# What a program needs before it touches any file (libraries, buffers).
idle_cli_kb="$(/usr/bin/time -f %M "$cli" --help 2>&1 >/dev/null | tail -1)"
idle_open_kb="$( (/usr/bin/time -f %M "$open" || true) 2>&1 >/dev/null | tail -1)"
echo "# with no file, journex-cli peaks at $((idle_cli_kb / 1024)) MB, journal-open at" \
  "$((idle_open_kb / 1024)) MB; added/file is the peak less that, over the file's size"
printf '%-9s %-13s %11s %11s %8s %9s %9s %10s\n' events operation baseline_ms journex_ms ratio \
  peak_MB peak/file added/file

mean_ms() {  # the mean of row $2 (1 = first command) of a hyperfine CSV
  awk -F, -v row="$2" 'NR == row + 1 { printf "%.1f", $2 * 1000 }' "$1"
}

peak_kb() {  # peak resident set of a command, in kilobytes
  /usr/bin/time -f %M -o peak.txt sh -c "$1" >/dev/null 2>&1
  tail -1 peak.txt
}

# compare NAME BASELINE COMMAND [PREPARE [IDLE_KB]]
compare() {
  local name="$1" baseline="$2" command="$3" prepare="${4:-true}" idle_kb="${5:-$idle_cli_kb}"
  hyperfine --style none --warmup 1 --runs "$runs" --prepare "$prepare" \
    --export-csv times.csv "$baseline" "$command" >/dev/null 2>&1
  local base_ms ours_ms kb
  base_ms="$(mean_ms times.csv 1)"
  ours_ms="$(mean_ms times.csv 2)"
  sh -c "$prepare"
  kb="$(peak_kb "$command")"
  awk -v n="$events" -v op="$name" -v b="$base_ms" -v o="$ours_ms" -v kb="$kb" -v size="$size" \
    -v idle="$idle_kb" \
    'BEGIN { printf "%-9s %-13s %11.1f %11.1f %8.2f %9.1f %9.2f %10.2f\n",
             n, op, b, o, o / b, kb / 1024, kb * 1024 / size, (kb - idle) * 1024 / size }'
}

# The desktop program from launch to the first paint of its main window
# (offscreen: the program's own work, not a display server's), in a folder
# of its own with the settings it makes there.
if [ -x "$app" ]; then
  mkdir -p start
  (cd start && JOURNEX_QUIT_AFTER_FIRST_PAINT=1 QT_QPA_PLATFORM=offscreen \
    hyperfine --style none -N --warmup 2 --runs "$runs" --export-csv ../start.csv "$app" >/dev/null 2>&1)
  echo "# window: launch to first paint $(mean_ms start.csv 1) ms"
fi

for events in $sizes; do
  "$gen" --events "$events" -o archive.mes --journal journal.mes
  size="$(stat -c %s archive.mes)"
  echo "# $events events: archive.mes is $size bytes"
  mkdir -p sync
  compare open "cat archive.mes > /dev/null" "$open archive.mes" true "$idle_open_kb"
  compare filter-narrow "awk -F R -f narrow.awk archive.mes > awk.out" \
    "$cli filter archive.mes -o narrow.mes --events alarm"
  compare filter-wide "awk -F R -f wide.awk archive.mes > awk.out" \
    "$cli filter archive.mes -o wide.mes --period 01.01.2006-31.12.2099"
  compare report "awk -F R -f report.awk archive.mes > awk.out" \
    "$cli report archive.mes -o report.txt"
  compare sync "awk -F R -f report.awk archive.mes > awk.out" \
    "$cli sync journal.mes sync/Archive_Journex-KUZ.mes --yes --days 366 --txt" \
    "cp archive.mes sync/Archive_Journex-KUZ.mes"
  if [ -x "$window" ]; then
    echo "#   window: $(QT_QPA_PLATFORM=offscreen "$window" archive.mes 2>/dev/null)"
  fi
  if [ -n "$reference" ]; then
    # The same commands through the earlier build, writing the same names
    # (a report names its file): every output must be the same bytes.
    # Besides the timed commands: searches that mix groups, the report's
    # other layout, the CSV export and a synchronisation that trims.
    outputs=(narrow.mes wide.mes mixed-1.mes mixed-2.mes report.txt report.doc archive.csv
             sync/Archive_Journex-KUZ.mes sync/Archive_Journex-KUZ.txt
             trim/Archive_Journex-KUZ.mes trim/Archive_Journex-KUZ.doc)
    run_all() {
      "$1" filter archive.mes -o narrow.mes --events alarm >/dev/null
      "$1" filter archive.mes -o wide.mes --period 01.01.2006-31.12.2099 >/dev/null
      "$1" filter archive.mes -o mixed-1.mes --pult --zone 3,12 --rpd 5-40 >/dev/null
      "$1" filter archive.mes -o mixed-2.mes --events online,offline,fire --gsm --rpu 1,2 \
        --period 01.10.2023-15.02.2024 >/dev/null
      "$1" report archive.mes -o report.txt >/dev/null
      "$1" report archive.mes -o report.doc >/dev/null
      "$1" export archive.mes -o archive.csv >/dev/null
      cp archive.mes sync/Archive_Journex-KUZ.mes
      "$1" sync journal.mes sync/Archive_Journex-KUZ.mes --yes --days 366 --txt >/dev/null
      cp archive.mes trim/Archive_Journex-KUZ.mes
      "$1" sync journal.mes trim/Archive_Journex-KUZ.mes --yes --days 30 --doc >/dev/null
    }
    mkdir -p trim
    run_all "$cli"
    rm -rf ours && mkdir -p ours/sync ours/trim
    for out in "${outputs[@]}"; do mv "$out" "ours/$out"; done
    run_all "$reference"
    for out in "${outputs[@]}"; do
      cmp "$out" "ours/$out" || { echo "DIFFERENT: $out at $events events" >&2; exit 1; }
    done
    echo "#   outputs: the same bytes as the reference build's"
  fi
  # What no program can beat here: reading the file from the page cache,
  # and writing as many bytes to a new file flushed to the disk (what the
  # wide filter must do at least; the reports write about 1.6 times as much).
  # A safe copy also renames the new file over the old one and flushes the
  # folder, as every command here does with its output.
  cp archive.mes copy.mes
  hyperfine --style none -N --warmup 1 --runs "$runs" --export-csv limits.csv \
    "cat archive.mes" "dd if=archive.mes of=limit.out bs=1M conv=fsync status=none" \
    "$safe_copy archive.mes copy.mes" >/dev/null 2>&1
  echo "#   limits: read $(mean_ms limits.csv 1) ms, read and write flushed $(mean_ms limits.csv 2) ms," \
    "copied safely $(mean_ms limits.csv 3) ms"
done
