#!/usr/bin/env bash
# Takes the pictures of the desktop program shown in the README: the program
# runs under a virtual X server with a window manager, reads from the
# simulated panel, and journex-shots saves each tab and dialog as PNG under
# docs/screenshots/.
set -euo pipefail
cd "$(dirname "$0")/.."

needed=(xvfb openbox)
missing=()
for p in "${needed[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
scripts/setup.sh
scripts/build.sh >/dev/null
build_dir="${JOURNEX_BUILD_DIR:-build}"

display=":$((90 + RANDOM % 100))"
work="$(mktemp -d)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb "$display" -screen 0 1400x1000x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
sleep 1
DISPLAY="$display" openbox >/dev/null 2>&1 &
pids+=($!)
sleep 1

"$build_dir/tools/o340-sim/o340-sim" --pty --baud 9600 --events 300 --ring-start 120 --seed 7 \
  --quiet >"$work/device" &
pids+=($!)
for _ in $(seq 50); do [ -s "$work/device" ] && break; sleep 0.1; done
device="$(head -n 1 "$work/device")"
# Two more panels, one for each site the pictures read into.
site_devices=()
for panel in "180 40 11" "420 300 5"; do
  read -r events ring seed <<<"$panel"
  "$build_dir/tools/o340-sim/o340-sim" --pty --baud 9600 --events "$events" --ring-start "$ring" \
    --seed "$seed" --quiet >"$work/device-$seed" &
  pids+=($!)
  for _ in $(seq 50); do [ -s "$work/device-$seed" ] && break; sleep 0.1; done
  site_devices+=("$(head -n 1 "$work/device-$seed")")
done

# The file dialog opens in the folder the program starts in: a folder of
# journals in the home folder, made for the pictures when there is none.
journals="$HOME/Журналы"
made_journals=0
if [ ! -d "$journals" ]; then
  mkdir -p "$journals"
  made_journals=1
fi
shots_dir="$PWD/docs/screenshots"
case "$build_dir" in
  /*) shots="$build_dir/tools/journex-shots/journex-shots" ;;
  *) shots="$PWD/$build_dir/tools/journex-shots/journex-shots" ;;
esac
(cd "$journals" && DISPLAY="$display" QT_QPA_PLATFORM=xcb LANG=C.UTF-8 "$shots" "$device" "$shots_dir" "${site_devices[@]}")
if [ "$made_journals" = 1 ]; then rmdir "$journals" 2>/dev/null || true; fi

# The first and the last page of the PDF report of the same journal (300
# events, landscape), as pictures.
"$build_dir/tools/o340-sim/o340-sim" --pty --events 300 --ring-start 120 --seed 7 \
  --save-image "$work/journal.bin" --silent --give-up-s 0 --linger-ms 0 --quiet >/dev/null
"$build_dir/src/cli/journex-cli" decode "$work/journal.bin" -o "$work/Журнал.mes" >/dev/null
"$build_dir/src/cli/journex-pdf" "$work/Журнал.mes" -o "$work/report.pdf" >/dev/null
pdftoppm -png -r 60 -f 1 -l 1 -singlefile "$work/report.pdf" "$shots_dir/pdf-report"
last_page="$(pdfinfo "$work/report.pdf" | sed -n 's/^Pages: *//p')"
pdftoppm -png -r 60 -f "$last_page" -l "$last_page" -singlefile "$work/report.pdf" \
  "$shots_dir/pdf-report-last"
echo "$shots_dir/pdf-report.png $shots_dir/pdf-report-last.png"
