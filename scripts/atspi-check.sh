#!/usr/bin/env bash
# The desktop program as a screen reader meets it: under a virtual X server
# with the accessibility bus, tools/atspi-check/atspi_check.py works the
# window by roles, names and actions only and prints every status text the
# bus announced.
#   scripts/atspi-check.sh cancel   a read from a silent panel, cancelled
#   scripts/atspi-check.sh rest     a read, Save all, Open, a filter chosen by
#                                   actions, and the settings confirmed with
#                                   Enter after typing the days
# Needs the build in build/ (or $JOURNEX_BUILD_DIR); installs Xvfb, a window
# manager and the accessibility bus when missing.
set -euo pipefail
cd "$(dirname "$0")/.."
mode="${1:-rest}"
build="$(realpath "${JOURNEX_BUILD_DIR:-build}")"
scripts/setup.sh xvfb openbox dbus-x11 at-spi2-core python3-pyatspi >/dev/null
work="$(mktemp -d)"
export DISPLAY=:97
Xvfb "$DISPLAY" -screen 0 1600x1000x24 >/dev/null 2>&1 &
pids=($!)
cleanup() {
  kill "${pids[@]}" 2>/dev/null || true
  [ -n "${DBUS_SESSION_BUS_PID:-}" ] && kill "$DBUS_SESSION_BUS_PID" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
sleep 1
eval "$(dbus-launch --sh-syntax)"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
pids+=($!)
openbox >/dev/null 2>&1 &
pids+=($!)
sleep 1
if [ "$mode" = cancel ]; then
  panel=(--silent --give-up-s 60)
else
  panel=(--events 300 --ring-start 120 --seed 4 --start-delay-ms 1500)
fi
mkfifo "$work/port"
"$build/tools/o340-sim/o340-sim" --pty --baud 4800 --quiet "${panel[@]}" >"$work/port" &
pids+=($!)
read -r port <"$work/port"
mkdir "$work/folder"
(cd "$work/folder" && exec "$build/src/app/journex" --port "$port" >"$work/journex.log" 2>&1) &
pids+=($!)
sleep 2
(cd "$work/folder" && timeout 200 /usr/bin/python3 "$OLDPWD/tools/atspi-check/atspi_check.py" "$mode")
