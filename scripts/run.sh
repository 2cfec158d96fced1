#!/usr/bin/env bash
# Installs what is missing, builds, and starts the desktop program.
#
#   ./scripts/run.sh                       # with a simulated panel on a virtual serial line
#   ./scripts/run.sh --port /dev/ttyUSB0   # with a real panel (also "com 1", ...)
#
# Without --port, a simulated panel (o340-sim) plays the panel on one end of
# a virtual serial pair and journex starts with the other end selected:
# press "Считать журнал" and watch a real transfer. The simulated panel
# paces its bytes at 4800 baud and is ready again after every transfer.
set -euo pipefail
cd "$(dirname "$0")/.."

port=""
while (($#)); do
  case "$1" in
    --port) port="$2"; shift 2 ;;
    -h|--help) sed -n '2,10p' "$0"; exit 0 ;;
    *) echo "usage: $0 [--port DEVICE]" >&2; exit 2 ;;
  esac
done

scripts/setup.sh
scripts/build.sh >/dev/null
build_dir="${JOURNEX_BUILD_DIR:-build}"
journex="$build_dir/src/app/journex"
sim="$build_dir/tools/o340-sim/o340-sim"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "journex is a desktop program and needs a display (DISPLAY or WAYLAND_DISPLAY is not set)." >&2
  echo "Built: $journex" >&2
  exit 1
fi

if [ -n "$port" ]; then
  exec "$journex" --port "$port"
fi

line_dir="$(mktemp -d "${TMPDIR:-/tmp}/journex-line.XXXXXX")"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do
    pkill -P "$pid" 2>/dev/null || true
    kill "$pid" 2>/dev/null || true
  done
  rm -rf "$line_dir"
}
trap cleanup EXIT

# The virtual serial pair: the panel's end and the PC's end.
socat "pty,raw,echo=0,link=$line_dir/panel" "pty,raw,echo=0,link=$line_dir/pc" &
pids+=($!)
for _ in $(seq 50); do
  [ -e "$line_dir/panel" ] && [ -e "$line_dir/pc" ] && break
  sleep 0.1
done

# The simulated panel, started again after each transfer.
(
  seed=1
  while :; do
    "$sim" --device "$line_dir/panel" --baud 4800 --events 300 --ring-start 120 \
      --seed "$seed" --give-up-s 100000 --quiet || sleep 1
    seed=$((seed + 1))
  done
) &
pids+=($!)

echo "Simulated panel on $line_dir/pc (300 events, 4800 baud)."
echo "Press \"Считать журнал\" in the window."
"$journex" --port "$line_dir/pc"
