#!/usr/bin/env bash
# Installs what is missing, builds, and reads a journal: from the panel on
# the given port, or from a simulated panel on a virtual serial line when no
# port is given. The journal file and its report land in ./journex-demo/.
#
#   ./scripts/run.sh                 # simulated panel
#   ./scripts/run.sh --port "com 1"  # a real panel (also /dev/ttyUSB0, ...)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh >/dev/null
build_dir="${JOURNEX_BUILD_DIR:-build}"
cli="$build_dir/src/cli/journex-cli"
sim="$build_dir/tools/o340-sim/o340-sim"

port=""
speed=4800
while (($#)); do
  case "$1" in
    --port) port="$2"; shift 2 ;;
    --speed) speed="$2"; shift 2 ;;
    *) echo "usage: $0 [--port DEVICE] [--speed 1200|4800]" >&2; exit 2 ;;
  esac
done

out_dir="journex-demo"
mkdir -p "$out_dir"
journal="$out_dir/journal-$(date +%Y%m%d-%H%M%S).mes"

sim_pid=""
cleanup() { [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null || true; }
trap cleanup EXIT

if [ -z "$port" ]; then
  echo "No port given: starting a simulated panel on a virtual serial line."
  fifo="$(mktemp -u)"
  mkfifo "$fifo"
  "$sim" --pty --events 300 --ring-start 120 --baud "$speed" --quiet >"$fifo" &
  sim_pid=$!
  read -r port <"$fifo"
  rm -f "$fifo"
fi

status=0
"$cli" read --port "$port" --speed "$speed" -o "$journal" || status=$?
if [ -f "$journal" ]; then
  report="${journal%.mes}.doc"
  echo
  echo "First lines of $report:"
  head -n 12 "$report" | iconv -f CP1251 -t UTF-8
  echo
  echo "Try: $cli --help"
fi
exit "$status"
