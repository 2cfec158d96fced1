#!/usr/bin/env bash
# Builds journex for Windows with mingw-w64 (the window against Qt built for
# Windows by scripts/windows-qt.sh, cached after its first build) and checks
# it under wine, in a private wine prefix inside the build folder:
#   1. the core's tests and the window's tests that start no other program,
#      built for Windows (the window on Qt's offscreen platform);
#   2. journex-cli.exe decode, report, filter, sync and the site book on inputs in a folder
#      named "архив" with Cyrillic file names: every file written, exit code
#      and message must be byte for byte those of the Linux build (a report's
#      title line holds its absolute path, compared with the Windows path);
#      then journex-cli.exe on the site book on the test's PostgreSQL server
#      with sslmode=verify-full (the run's own authority): a Cyrillic site
#      read into it is read back by the Linux build; so is one imported
#      through the window (its test, on the same book);
#   3. journex-cli.exe read from o340-sim on a pseudo-terminal that wine maps
#      to the port COM12: the same journal file as the Linux read; then the
#      same read through the window (journex.exe's own code, driven by its
#      test), which must fill the table with the decoder's rows and save the
#      same file;
#   4. journex-cli.exe and the window read through the network from the
#      Linux side: socket:// from o340-sim --listen, rfc2217:// from ser2net
#      in front of o340-sim's pseudo-terminal; the same journal file as the
#      Linux read;
#   5. the installer and the portable zip (scripts/package-windows.sh): a
#      silent install, the installed journex.exe started on a virtual X
#      server showing its main window (its picture is left in the build
#      folder as windows-main.png: the README's picture of the window on
#      Windows is a copy of it), a journal file opened by its association
#      (wine start, as Explorer's double click), a silent uninstall that
#      leaves no file and no registration of *.mes behind; and, where
#      another program opens *.mes, an install that leaves them to it.
# Needs the Linux build (scripts/build.sh) for journex-cli and o340-sim.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --windows

linux_dir="$(realpath "${JOURNEX_BUILD_DIR:-build}")"
win_dir="${JOURNEX_WINDOWS_BUILD_DIR:-${linux_dir}-windows}"
mkdir -p "$win_dir"
win_dir="$(realpath "$win_dir")"
linux_cli="$linux_dir/src/cli/journex-cli"
sim="$linux_dir/tools/o340-sim/o340-sim"
win_cli="$win_dir/src/cli/journex-cli.exe"

wine=/usr/lib/wine/wine64 # the 64-bit loader itself: no notes about a missing 32-bit wine
[ -x "$wine" ] || wine="$(command -v wine64 || command -v wine)"

echo "== [${SECONDS} s] Qt, libpq and SQLite for Windows"
# Each is built once and cached; when more than one is missing they are
# built side by side, so that each one's single-threaded steps (configure
# scripts, SQLite's one C file) leave no core idle.
scripts/windows-libpq.sh >"$win_dir/libpq-prefix.txt" &
libpq_job=$!
scripts/windows-sqlite.sh >/dev/null &
sqlite_job=$!
qt_prefix="$(scripts/windows-qt.sh)"
wait "$libpq_job"
wait "$sqlite_job"
libpq_prefix="$(cat "$win_dir/libpq-prefix.txt")"
echo "Qt for Windows: $qt_prefix"
cmake -S . -B "$win_dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DJOURNEX_BUILD_BENCH=OFF -DJOURNEX_WERROR=ON \
  -DCMAKE_PREFIX_PATH="$qt_prefix" -DQT_HOST_PATH=/usr \
  -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$wine" >/dev/null
echo "== [${SECONDS} s] Building for Windows"
cmake --build "$win_dir" -j "$(nproc)"

# --- wine, private and headless ---------------------------------------------
# Wine gives Windows' Unicode file names to the system in the locale's
# character set: UTF-8, as the program's own names are, whatever locale (or
# none, as on a fresh machine) the caller has.
export LC_ALL=C.UTF-8
export WINEPREFIX="$win_dir/wine-prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
# Windows paths of folders, for wine's variables.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }
# The window's programs in the build find Qt's DLLs and the compiler's
# runtime DLLs here; Qt's offscreen platform finds its fonts here.
gcc_runtime="$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)")"
export WINEPATH="$(windows_path "$qt_prefix/bin");$(windows_path "$libpq_prefix/bin");$(windows_path "$gcc_runtime");$(windows_path /usr/x86_64-w64-mingw32/lib)"
export QT_QPA_FONTDIR=/usr/share/fonts/truetype/dejavu
export WINEQT_QPA_FONTDIR="$(windows_path "$QT_QPA_FONTDIR")"
line_link="$win_dir/com12-line" # COM12 leads here; it is pointed at the simulator's line
mkdir -p "$WINEPREFIX"
# The server is started first and stays up for the whole step: one started
# by a program under test would hold ctest's output pipe open.
wineserver -k 2>/dev/null || true
wineserver -p >"$win_dir/wineserver.log" 2>&1
sim_pid=""
pg_dir=""
cleanup() {
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null || true
  wineserver -k 2>/dev/null || true
  [ -z "$pg_dir" ] || scripts/pg-test-server.sh stop "$pg_dir"
}
trap cleanup EXIT
# The PostgreSQL server of the test command's run, or one of this check's.
if [ -z "${JOURNEX_TEST_PG:-}" ] || [ -z "${JOURNEX_TEST_PG_CA:-}" ]; then
  pg_dir="$(mktemp -d /tmp/journex-pg.XXXXXX)"
  scripts/pg-test-server.sh start "$pg_dir" >/dev/null
  set -a
  # shellcheck disable=SC1091
  . "$pg_dir/env"
  set +a
fi
"$wine" wineboot --init >/dev/null 2>&1
if ! "$wine" reg query 'HKLM\Software\Wine\Ports' /v COM12 2>/dev/null | grep -q "$line_link"; then
  # Wine makes its port devices from this key when the server starts.
  "$wine" reg add 'HKLM\Software\Wine\Ports' /v COM12 /d "$line_link" /f >/dev/null
  wineserver -k
  wineserver -w
  wineserver -p >>"$win_dir/wineserver.log" 2>&1
  "$wine" wineboot >/dev/null 2>&1
fi
"$wine" cmd /c exit </dev/null >/dev/null 2>&1

echo "== [${SECONDS} s] Core and window tests under wine"
# (the server book's cases run on Linux; here they are skipped)
env -u JOURNEX_TEST_PG ctest --test-dir "$win_dir" --output-on-failure

# --- the same commands on both builds ----------------------------------------
work="$win_dir/compare"
rm -rf "$work"
mkdir -p "$work/inputs/архив/старые" "$work/inputs/архив/объект"
# A generated journal image (the simulator saves it and, silent, ends at once).
"$sim" --pty --events 300 --ring-start 120 --seed 7 --save-image "$work/inputs/архив/образ.bin" \
  --silent --give-up-s 0 --linger-ms 0 --quiet >/dev/null
printf 'not a journal\r\nat all\r\n' >"$work/inputs/архив/Чужой.mes"
for side in linux windows; do cp -r "$work/inputs" "$work/$side"; done

# Runs one command in a side's folder, keeping its exit code and messages.
run_both() {
  local name="$1"
  shift
  local side status
  for side in linux windows; do
    status=0
    if [ "$side" = linux ]; then
      (cd "$work/$side" && "$linux_cli" "$@" </dev/null >"../$side-$name.out" 2>"../$side-$name.err") ||
        status=$?
    else
      (cd "$work/$side" && "$wine" "$win_cli" "$@" </dev/null >"../$side-$name.out" \
        2>"../$side-$name.err") || status=$?
    fi
    echo "$status" >"$work/$side-$name.status"
  done
}

failures=0
fail() {
  echo "MISMATCH: $*"
  failures=$((failures + 1))
}

# The Windows file must equal the Linux one, except that a title line naming
# the Linux file's absolute path names the Windows file's instead.
compare_file() {
  local rel="$1" linux_file="$work/linux/$1" windows_file="$work/windows/$1"
  if cmp -s "$linux_file" "$windows_file"; then
    return
  fi
  local linux_path windows_path
  linux_path="$(printf '%s' "$linux_file" | iconv -f UTF-8 -t CP1251)"
  windows_path="$("$wine" winepath -w "$windows_file" 2>/dev/null | tr -d '\r\n' |
    iconv -f UTF-8 -t CP1251)"
  if LINUX_PATH="$linux_path" WINDOWS_PATH="$windows_path" perl -e '
      local $/; open my $l, "<:raw", $ARGV[0] or die; open my $w, "<:raw", $ARGV[1] or die;
      my $linux = <$l>;
      my $windows = <$w>;
      my $at = index(substr($linux, 0, index($linux, "\r\n")), $ENV{LINUX_PATH});
      exit 1 if $at < 0;
      substr($linux, $at, length $ENV{LINUX_PATH}) = $ENV{WINDOWS_PATH};
      exit($linux eq $windows ? 0 : 1);' "$linux_file" "$windows_file"; then
    return
  fi
  fail "file $rel differs"
  cmp "$linux_file" "$windows_file" | head -1 || true
}

compare_outcomes() {
  local name
  for name in "$@"; do
    for part in status out err; do
      cmp -s "$work/linux-$name.$part" "$work/windows-$name.$part" || {
        fail "$name: $part differs"
        diff "$work/linux-$name.$part" "$work/windows-$name.$part" | head -5 || true
      }
    done
  done
}

compare_trees() {
  local linux_list windows_list rel
  linux_list="$(cd "$work/linux" && find . -type f | LC_ALL=C sort)"
  windows_list="$(cd "$work/windows" && find . -type f | LC_ALL=C sort)"
  [ "$linux_list" = "$windows_list" ] || fail "different files written:
$(diff <(echo "$linux_list") <(echo "$windows_list"))"
  while IFS= read -r rel; do
    [ -f "$work/windows/$rel" ] && compare_file "${rel#./}"
  done <<<"$linux_list"
}

echo "== [${SECONDS} s] journex-cli.exe against journex-cli on Cyrillic names"
commands=()
step() {
  commands+=("$1")
  run_both "$@"
}
step decode decode архив/образ.bin -o архив/Журнал.mes
step report report архив/Журнал.mes -o "архив/Журнал событий.doc"
step selected report архив/Журнал.mes -o архив/Выборка.txt --selected
step filter filter архив/Журнал.mes -o архив/Тревоги.mes --events alarm,fire --zone 2
step filter-none filter архив/Журнал.mes -o архив/Пусто.mes --period 01.01.2099-02.01.2099
step early filter архив/Журнал.mes -o архив/Сентябрь.mes --period 01.09.2023-21.09.2023
step late filter архив/Журнал.mes -o архив/Октябрь.mes --period 21.09.2023-31.12.2023
step sync sync архив/Октябрь.mes архив/Сентябрь.mes --yes
step sync-same sync архив/Журнал.mes архив/Archive_Journex-KUZ.mes --yes
step tail filter архив/Журнал.mes -o архив/Хвост.mes --period 04.10.2023-31.12.2023
step head filter архив/Журнал.mes -o архив/старые/Начало.mes --period 01.09.2023-10.09.2023
step sync-gap sync архив/Хвост.mes архив/старые/Начало.mes --days 3 --txt --yes
step sync-asks sync архив/Хвост.mes архив/старые/Начало.mes
step missing report архив/Нет.mes -o архив/Нет.doc
step foreign report архив/Чужой.mes -o архив/Чужой.doc
step unreadable decode архив/Нет.bin -o архив/Нет.mes
step usage filter архив/Журнал.mes -o архив/x.mes --rpd 7
# The site book: a Cyrillic site, two journals into it, its archive.
step site-add site add "Склад №1" --address "ул. Мира, 5" --db архив/База.db
step site-first sync архив/Сентябрь.mes --site "Склад №1" --db архив/База.db
step site-sync sync архив/Октябрь.mes --site "Склад №1" --db архив/База.db --yes
step site-export site export "Склад №1" -o архив/объект --days 3 --txt --db архив/База.db
compare_outcomes "${commands[@]}"
# (the books themselves hold the moments and machines of their reads)
rm -f "$work"/{linux,windows}/архив/База.db*
compare_trees

echo "== [${SECONDS} s] journex-cli.exe on the server book with TLS (verify-full)"
schema="journex_wine_$$"
psql "$JOURNEX_TEST_PG" -qc "CREATE SCHEMA $schema" >/dev/null
server_url() { # the book's URI with the authority's certificate at $1
  printf '%s?sslmode=verify-full&sslrootcert=%s&options=-csearch_path%%3D%s' "$JOURNEX_TEST_PG" \
    "$1" "$schema"
}
win_url="$(server_url "$(windows_path "$JOURNEX_TEST_PG_CA")")"
linux_url="$(server_url "$JOURNEX_TEST_PG_CA")"
server="$work/server"
mkdir -p "$server/архив/объект"
cp "$work/windows/архив/Сентябрь.mes" "$work/windows/архив/Октябрь.mes" "$server/архив/"
on_server() { # journex-cli.exe in the server folder; prints its exit code
  local status=0
  (cd "$server" && PGPASSFILE="$(windows_path "$PGPASSFILE")" "$wine" "$win_cli" "$@" </dev/null \
    >>"$server/wine.out" 2>&1) || status=$?
  echo "$status"
}
[ "$(on_server site add "Склад №1" --address "ул. Мира, 5" --db "$win_url")" = 0 ] ||
  fail "journex-cli.exe could not add a site on the server: $(tail -3 "$server/wine.out")"
[ "$(on_server sync архив/Сентябрь.mes --site "Склад №1" --db "$win_url")" = 0 ] ||
  fail "journex-cli.exe: the first sync on the server failed"
[ "$(on_server sync архив/Октябрь.mes --site "Склад №1" --db "$win_url" --yes)" = 0 ] ||
  fail "journex-cli.exe: the second sync on the server failed"
# An authority the server's certificate is not from: refused, exit 3.
printf 'not a certificate\n' >"$server/other-ca.crt"
[ "$(on_server site list --db "$(server_url "$(windows_path "$server/other-ca.crt")")")" = 3 ] ||
  fail "journex-cli.exe reached the server without the server's authority"
# Read back on Linux: the site's name, and its archive equal to the one the
# Windows build exported from its own file book after the same journals.
"$linux_cli" site list --db "$linux_url" >"$server/list.txt" 2>&1 || true
grep -q "^Склад №1	ул. Мира, 5" "$server/list.txt" ||
  fail "the Linux build does not list the Cyrillic site: $(head -3 "$server/list.txt")"
(cd "$server" && "$linux_cli" site export "Склад №1" -o архив/объект --days 3 --txt \
  --db "$linux_url" >/dev/null 2>&1) || fail "the Linux build could not export the site"
cmp -s "$server/архив/объект/Archive_Journex-KUZ.mes" "$work/windows/архив/объект/Archive_Journex-KUZ.mes" ||
  fail "server book: the archive read back on Linux differs from the file book's"
# The window on the same book (journex.exe's own code, driven by its test):
# a Cyrillic site imported through it is listed by the Linux build with the
# history the window stored.
status=0
JOURNEX_TEST_PG_SCHEMA="$schema" JOURNEX_TEST_PG_CA="$(windows_path "$JOURNEX_TEST_PG_CA")" \
  PGPASSFILE="$(windows_path "$PGPASSFILE")" \
  "$wine" "$win_dir/tests/app/window_tests.exe" --gtest_filter='ServerWindow.*' </dev/null \
  >"$server/window.out" 2>&1 || status=$?
if [ "$status" != 0 ] || ! grep -q '^\[  PASSED  \] 2 tests' "$server/window.out"; then
  cat "$server/window.out"
  fail "the window's server book under wine did not pass (exit $status)"
fi
"$linux_cli" site list --db "$linux_url" >"$server/list.txt" 2>&1 || true
grep -qx "Склад №2 (окно)" "$server/list.txt" ||
  fail "the Linux build does not list the window's Cyrillic site: $(cat "$server/list.txt")"
"$linux_cli" history --site "Склад №2 (окно)" -o "$server/window-history.mes" --db "$linux_url" \
  >/dev/null 2>&1 || true
[ "$(head -1 "$server/window-history.mes" 2>/dev/null | tr -d '\r')" = 3 ] ||
  fail "the Linux build does not read the window's history back"
psql "$JOURNEX_TEST_PG" -qc "DROP SCHEMA $schema CASCADE" >/dev/null

# The same gapped synchronisation at a console: the questions shown in
# Cyrillic and answered in Cyrillic and Latin, as a user types them.
console="$work/console"
mkdir -p "$console/архив/старые"
cp "$work/windows/архив/Хвост.mes" "$console/архив/"
cp "$work/windows/архив/старые/Начало.mes" "$console/архив/старые/"
mkfifo "$console/keys"
exec 3<>"$console/keys"
(cd "$console" && LANG=C.UTF-8 timeout 120 script -qec "'$wine' '$win_cli' sync архив/Хвост.mes \
  архив/старые/Начало.mes --days 3 --txt" /dev/null <"$console/keys" >"$console/screen" 2>&1) &
console_pid=$!
asked=0
for answer in да y д; do
  asked=$((asked + 1))
  for _ in $(seq 600); do
    (($(sed 's/\x1b\[[0-9;?]*[a-zA-Z]//g' "$console/screen" | grep -o '\[д/Н\]' | wc -l) >= asked)) &&
      break
    kill -0 "$console_pid" 2>/dev/null || break
    sleep 0.1
  done
  sleep 1 # wine's console drops keys typed before the program reads
  printf '%s\r' "$answer" >&3
done
wait "$console_pid" || fail "console: sync ended with $?"
exec 3>&-
sed 's/\x1b\[[0-9;?]*[a-zA-Z]//g' "$console/screen" | tr -d '\r\n' | grep -q "Продожить?" || fail "console: the questions did not show in Cyrillic"
for file in Archive_Journex-KUZ.mes Archive_Journex-KUZ.txt; do
  cmp -s "$console/архив/старые/$file" "$work/linux/архив/старые/$file" ||
    fail "console: $file differs from the Linux one"
done
for name in "${commands[@]}"; do
  printf '%-12s exit %s\n' "$name" "$(cat "$work/linux-$name.status")"
done

echo "== [${SECONDS} s] journex-cli.exe read over COM12 from o340-sim, against the Linux read"
read_from_sim() {
  local side="$1" fifo port status=0
  fifo="$(mktemp -u)"
  mkfifo "$fifo"
  "$sim" --pty --events 300 --ring-start 120 --seed 11 --baud 38400 --quiet >"$fifo" &
  sim_pid=$!
  read -r port <"$fifo"
  rm -f "$fifo"
  # The simulator has set its line up before it names it, so nothing the
  # PC side sends is lost.
  if [ "$side" = linux ]; then
    (cd "$work/$side" && "$linux_cli" read --port "$port" --speed 4800 -o "архив/С панели.mes" \
      </dev/null >"../$side-read.out" 2>"../$side-read.err") || status=$?
  else
    ln -sfn "$port" "$line_link"
    (cd "$work/$side" && "$wine" "$win_cli" read --port "com 12" --speed 4800 \
      -o "архив/С панели.mes" </dev/null >"../$side-read.out" 2>"../$side-read.err") ||
      status=$?
  fi
  echo "$status" >"$work/$side-read.status"
  wait "$sim_pid" || true
  sim_pid=""
}
read_from_sim linux
read_from_sim windows
compare_outcomes read
compare_trees
# A port that does not exist: the no-answer texts and why.
status=0
(cd "$work/windows" && "$wine" "$win_cli" read --port "com 250" -o "архив/Нет порта.mes" </dev/null \
  >../missing-port.out 2>&1) || status=$?
[ "$status" = 1 ] && grep -qF 'Не удалось открыть порт \\.\COM250: устройство не найдено.' \
  "$work/missing-port.out" && [ ! -e "$work/windows/архив/Нет порта.mes" ] ||
  fail "a missing COM250 did not end with the no-answer texts and their cause"
echo "read         exit $(cat "$work/linux-read.status"), $(head -1 "$work/linux/архив/С панели.mes" 2>/dev/null || echo no) events"

echo "== [${SECONDS} s] journex.exe's read over COM12, against the Linux read"
# The same panel once more, read through the window's own code.
fifo="$(mktemp -u)"
mkfifo "$fifo"
"$sim" --pty --events 300 --ring-start 120 --seed 11 --baud 38400 --quiet \
  --save-image "$work/window-sent.bin" >"$fifo" &
sim_pid=$!
read -r port <"$fifo"
rm -f "$fifo"
ln -sfn "$port" "$line_link"
status=0
JOURNEX_TEST_PANEL_PORT="com 12" JOURNEX_TEST_PANEL_IMAGE="$(windows_path "$work/window-sent.bin")" \
  JOURNEX_TEST_SAVE_AS="$(windows_path "$work/window-read.mes")" \
  "$wine" "$win_dir/tests/app/window_tests.exe" --gtest_filter='SystemPortRead.*' </dev/null \
  >"$work/window-read.out" 2>&1 || status=$?
wait "$sim_pid" || true
sim_pid=""
if [ "$status" != 0 ] || ! grep -q '^\[  PASSED  \] 1 test' "$work/window-read.out"; then
  cat "$work/window-read.out"
  fail "the window's read over COM12 did not pass (exit $status)"
fi
cmp "$work/window-read.mes" "$work/linux/архив/С панели.mes" ||
  fail "the window's journal file differs from the Linux read's"

echo "== [${SECONDS} s] journex-cli.exe and journex.exe read through the network"
# The simulated panel serving TCP itself, and ser2net in front of its
# pseudo-terminal; the same panel as the COM12 reads, on 127.0.0.1.
ser2net_pid=""
trap 'cleanup; [ -n "$ser2net_pid" ] && kill "$ser2net_pid" 2>/dev/null || true' EXIT
# Starts the simulated panel with `--pty` or `--listen 127.0.0.1:0`; sets
# sim_line to what it prints (a device or an address).
start_sim() {
  local fifo
  fifo="$(mktemp -u)"
  mkfifo "$fifo"
  "$sim" "$@" --events 300 --ring-start 120 --seed 11 --baud 38400 --quiet >"$fifo" &
  sim_pid=$!
  read -r sim_line <"$fifo"
  rm -f "$fifo"
}
# A port on 127.0.0.1 that nothing listens on.
free_port() {
  local port
  while :; do
    port=$((20000 + RANDOM % 20000))
    grep -q "$(printf ':%04X ' "$port")" /proc/net/tcp || break
  done
  echo "$port"
}
start_ser2net() {
  local port="$1" device="$2"
  printf 'connection: &panel\n  accepter: telnet(rfc2217),tcp,127.0.0.1,%s\n  connector: serialdev,%s,9600n81,local\n' \
    "$port" "$device" >"$work/ser2net.yaml"
  ser2net -n -u -c "$work/ser2net.yaml" -P "$work/ser2net.pid" >"$work/ser2net.log" 2>&1 &
  ser2net_pid=$!
  for _ in $(seq 200); do
    grep -q "$(printf '0100007F:%04X 00000000:0000 0A' "$port")" /proc/net/tcp && return
    sleep 0.05
  done
  fail "ser2net did not listen on $port"
}
stop_panel() {
  wait "$sim_pid" || true
  sim_pid=""
  if [ -n "$ser2net_pid" ]; then
    kill "$ser2net_pid" 2>/dev/null || true
    wait "$ser2net_pid" 2>/dev/null || true
    ser2net_pid=""
  fi
}
net_read() {
  local name="$1" address="$2" status=0
  (cd "$work/windows" && "$wine" "$win_cli" read --port "$address" --speed 4800 \
    -o "архив/$name.mes" </dev/null >"../net-$name.out" 2>&1) || status=$?
  [ "$status" = 0 ] && cmp -s "$work/windows/архив/$name.mes" "$work/linux/архив/С панели.mes" ||
    fail "journex-cli.exe read --port $address: exit $status, not the Linux read's journal"
}
start_sim --listen 127.0.0.1:0
net_read "Через socket" "socket://$sim_line"
stop_panel
start_sim --pty
telnet_port="$(free_port)"
start_ser2net "$telnet_port" "$sim_line"
net_read "Через rfc2217" "rfc2217://127.0.0.1:$telnet_port"
stop_panel
# The window's own code, as over COM12, through ser2net.
start_sim --pty --save-image "$work/window-net-sent.bin"
start_ser2net "$telnet_port" "$sim_line"
status=0
JOURNEX_TEST_PANEL_PORT="rfc2217://127.0.0.1:$telnet_port" \
  JOURNEX_TEST_PANEL_IMAGE="$(windows_path "$work/window-net-sent.bin")" \
  JOURNEX_TEST_SAVE_AS="$(windows_path "$work/window-net-read.mes")" \
  "$wine" "$win_dir/tests/app/window_tests.exe" --gtest_filter='SystemPortRead.*' </dev/null \
  >"$work/window-net-read.out" 2>&1 || status=$?
stop_panel
if [ "$status" != 0 ] || ! grep -q '^\[  PASSED  \] 1 test' "$work/window-net-read.out"; then
  cat "$work/window-net-read.out"
  fail "the window's read through rfc2217 did not pass (exit $status)"
fi
cmp "$work/window-net-read.mes" "$work/linux/архив/С панели.mes" ||
  fail "the window's journal file read through rfc2217 differs from the Linux read's"

echo "== [${SECONDS} s] The installer and the portable zip"
JOURNEX_WINDOWS_BUILD_DIR="$win_dir" scripts/package-windows.sh "$win_dir/dist" >/dev/null
setup="$(ls "$win_dir"/dist/journex-*-windows-x64-setup.exe)"
zip="$(ls "$win_dir"/dist/journex-*-windows-x64.zip)"
ls -l "$setup" "$zip" | awk '{print $5, $9}'
# The programs are started as a user starts them, on a virtual X server;
# nothing of the build is on wine's DLL path.
display=":$((100 + RANDOM % 400))"
Xvfb "$display" -screen 0 1280x960x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
trap 'cleanup; kill "$xvfb_pid" 2>/dev/null || true' EXIT
sleep 1
# Starts journex.exe in a folder and waits for its main window (by its
# caption); with a picture's name, starts it once more on a wine desktop of
# its own, which draws the window's frame as Windows does, and takes a
# picture of that desktop. Then closes it.
caption="Журнал событий"
wait_for_window() {
  local name="$1" window=""
  for _ in $(seq 120); do
    window="$(DISPLAY="$display" xdotool search --name "$name" 2>/dev/null | head -1 || true)"
    [ -n "$window" ] && break
    sleep 0.5
  done
  echo "$window"
}
stop_window() {
  DISPLAY="$display" "$wine" taskkill /f /im journex.exe >/dev/null 2>&1 || true
  wait "$1" 2>/dev/null || true
}
start_window() {
  local exe="$1" folder="$2" picture="${3:-}" window pid
  (cd "$folder" && DISPLAY="$display" WINEPATH= "$wine" "$exe" </dev/null >/dev/null 2>&1) &
  pid=$!
  window="$(wait_for_window "$caption")"
  if [ -z "$window" ]; then
    fail "$exe did not show its main window"
  else
    echo "main window: $(DISPLAY="$display" xdotool getwindowname "$window")"
  fi
  stop_window "$pid"
  [ -n "$picture" ] || return 0
  (cd "$folder" && DISPLAY="$display" WINEPATH= "$wine" explorer /desktop=journex,1100x700 "$exe" \
    </dev/null >/dev/null 2>&1) &
  pid=$!
  window="$(wait_for_window "Wine desktop")"
  if [ -n "$window" ]; then
    sleep 3 # the first paint
    DISPLAY="$display" xwd -id "$window" -silent | xwdtopnm 2>/dev/null | pnmtopng >"$picture"
  else
    fail "no wine desktop for the picture"
  fi
  stop_window "$pid"
}
drive_c="$WINEPREFIX/drive_c"
files_of_prefix() {
  # Wine's own temporary files and caches come and go.
  (cd "$drive_c" && find . -path ./windows -prune -o -path './users/*/Temp' -prune -o \
    -path './users/*/AppData/Local/Temp' -prune -o -print | LC_ALL=C sort)
}
# The look of Windows' own dialog font (Qt asks for "MS Shell Dlg 2",
# which is Tahoma) and its frame (Marlett): wine's fonts, which a new
# prefix lacks.
cp -n /usr/share/wine/fonts/*.ttf "$drive_c/windows/Fonts/" 2>/dev/null || true
files_of_prefix >"$work/prefix-before.txt"
DISPLAY="$display" "$wine" "$setup" /S </dev/null >/dev/null 2>&1 || fail "the silent install failed"
installed="$drive_c/Program Files/journex"
for file in journex.exe journex-cli.exe uninstall.exe Qt6Core.dll platforms/qwindows.dll \
  translations/qtbase_ru.qm; do
  [ -f "$installed/$file" ] || fail "the installer did not install $file"
done
[ -f "$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/journex.lnk" ] ||
  fail "the installer made no Start-menu entry"
"$wine" reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\journex' \
  /v UninstallString >/dev/null 2>&1 || fail "the uninstaller is not registered"
start_window 'C:\Program Files\journex\journex.exe' "$drive_c/users/Public/Documents/journex" \
  "$win_dir/windows-main.png"
# A double click on a journal file: Explorer opens it through the
# association the installer wrote, as wine start does. The window shows the
# journal: printing it brings the print preview (an empty journal would
# bring "Нет событий для записи!" instead).
classes='HKLM\Software\Classes'
reg_default() { "$wine" reg query "$1" /ve 2>/dev/null | tr -d '\r' | sed -n 's/.*REG_SZ\s*//p'; }
[ "$(reg_default "$classes\.mes")" = journex.journal ] ||
  fail "the installer did not make journex open *.mes: '$(reg_default "$classes\.mes")'"
reg_default "$classes\journex.journal\shell\open\command" |
  grep -qiF '"C:\Program Files\journex\journex.exe" --start-in "C:\users\Public\Documents\journex" "%1"' ||
  fail "the open command of journal files is '$(reg_default "$classes\journex.journal\shell\open\command")'"
mkdir -p "$work/double-click"
cp "$work/windows/архив/Журнал.mes" "$work/double-click/"
(cd "$work/double-click" && DISPLAY="$display" WINEPATH= "$wine" start /unix "$work/double-click/Журнал.mes" \
  </dev/null >/dev/null 2>&1)
window="$(wait_for_window "$caption")"
if [ -z "$window" ]; then
  fail "wine start Журнал.mes did not start journex"
else
  DISPLAY="$display" xdotool windowfocus --sync "$window" 2>/dev/null || true
  sleep 1
  DISPLAY="$display" xdotool key ctrl+p 2>/dev/null || true
  preview="$(wait_for_window "Печать: Журнал событий")"
  [ -n "$preview" ] || fail "the journal opened by wine start was not in the window"
fi
DISPLAY="$display" "$wine" taskkill /f /im journex.exe >/dev/null 2>&1 || true
DISPLAY="$display" "$wine" 'C:\Program Files\journex\uninstall.exe' /S </dev/null >/dev/null 2>&1 ||
  fail "the silent uninstall failed"
# The uninstaller finishes from a copy of itself in the temporary folder.
for _ in $(seq 120); do
  [ -e "$installed" ] || break
  sleep 0.5
done
files_of_prefix >"$work/prefix-after.txt"
diff "$work/prefix-before.txt" "$work/prefix-after.txt" >"$work/prefix-diff.txt" ||
  fail "the uninstall left files behind: $(head -5 "$work/prefix-diff.txt")"
"$wine" reg query "$classes\.mes" >/dev/null 2>&1 && fail "the uninstall left *.mes registered"
"$wine" reg query "$classes\journex.journal" >/dev/null 2>&1 &&
  fail "the uninstall left the class of journal files"
# Another program opens *.mes: a silent install offers journex under "Open
# with" only, and the uninstall leaves the other program's association.
"$wine" reg add "$classes\.mes" /ve /d other.journal /f >/dev/null 2>&1
DISPLAY="$display" "$wine" "$setup" /S </dev/null >/dev/null 2>&1 || fail "the second silent install failed"
[ "$(reg_default "$classes\.mes")" = other.journal ] ||
  fail "the installer took *.mes from the program that opens them"
"$wine" reg query "$classes\.mes\OpenWithProgids" /v journex.journal >/dev/null 2>&1 ||
  fail "the installer did not offer journex for *.mes under Open with"
DISPLAY="$display" "$wine" 'C:\Program Files\journex\uninstall.exe' /S </dev/null >/dev/null 2>&1 ||
  fail "the second silent uninstall failed"
for _ in $(seq 120); do
  [ -e "$installed" ] || break
  sleep 0.5
done
[ "$(reg_default "$classes\.mes")" = other.journal ] || fail "the uninstall took *.mes from the other program"
"$wine" reg query "$classes\.mes\OpenWithProgids" /v journex.journal >/dev/null 2>&1 &&
  fail "the uninstall left journex under Open with"
"$wine" reg delete "$classes\.mes" /f >/dev/null 2>&1
# The portable folder runs from where it is unpacked, with nothing else.
rm -rf "$work/portable"
mkdir -p "$work/portable"
(cd "$work/portable" && unzip -q "$zip")
portable="$(ls -d "$work"/portable/journex-*)"
[ "$(WINEPATH= "$wine" "$portable/journex-cli.exe" --version </dev/null | tr -d '\r')" = \
  "journex-cli $(sed -n 's/^project(journex VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)" ] ||
  fail "journex-cli.exe from the zip does not run"
mkdir -p "$work/portable/работа"
start_window "$(windows_path "$portable/journex.exe")" "$work/portable/работа"

if ((failures)); then
  echo "Windows check: $failures mismatches"
  exit 1
fi
echo "Windows check passed in ${SECONDS} s"
