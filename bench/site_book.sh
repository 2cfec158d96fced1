#!/usr/bin/env bash
# The site book beside plain tools, in one run on the same generated files:
#   import   journex-cli site import of a 1 000 000-event archive into an
#            empty site, against the sqlite3 shell's .import of the same rows
#            (as tab-separated text) into a table with the same columns and
#            indexes, in a book with the same settings;
#   sync     journex-cli sync of a 968-event journal into that
#            million-event site, against the file-based journex-cli sync of
#            the same journal with the same history as an archive file;
#   search   journex-cli history over 1 000 sites of 1 000 events each for
#            one event kind in one month (--within), written as a file and
#            counted (--count), and for that kind over all days, against
#            grep -c of the same event text over the 1 000 sites' exported
#            archive files (grep cannot choose a month: the baseline as
#            asked). grep runs in the files' own locale, ru_RU.CP1251 (made
#            here with localedef into the bench's folder, nothing of the
#            system changed), or in C (bytes) where that cannot be made; the
#            C locale's figure is shown as well; beside them, the least a
#            command on the book takes: book-floor, SQLite's calls alone
#            opening the book as journex-cli does and reading its sites'
#            names;
# and the peak memory of each (its maximum resident set) against the
# imported file's size.
#
#   bench/site_book.sh                        # Release build in build-release/
#   bench/site_book.sh --build-dir build --runs 5
#   bench/site_book.sh --events 100000 --sites 100   # smaller, quicker
#   bench/site_book.sh --search-only                 # the search part alone
#
# Needs hyperfine, GNU time, the sqlite3 shell and localedef with the
# system's locale sources (package locales; scripts/setup.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/common.sh

events=1000000
sites=1000
per_site=1000
runs=5
build_dir=""
search_only=0
while (($#)); do
  case "$1" in
    --events) events="$2"; shift 2 ;;
    --sites) sites="$2"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    --build-dir) build_dir="$2"; shift 2 ;;
    --search-only) search_only=1; shift ;;
    *) echo "usage: $0 [--events N] [--sites N] [--runs N] [--build-dir DIR] [--search-only]" >&2
       exit 2 ;;
  esac
done

release_build journex-cli journal-gen book-floor
cli="$build_dir/src/cli/journex-cli"
gen="$build_dir/tools/journal-gen/journal-gen"
floor="$build_dir/bench/book-floor"
need_tools "$cli" "$gen" "$floor" hyperfine /usr/bin/time sqlite3 awk iconv

work="$(mktemp -d "${TMPDIR:-/tmp}/journex-site-bench-XXXXXX")"
trap 'rm -rf "$work"' EXIT
cd "$work"

peak_kb() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
echo "== files"
"$gen" --events "$events" --days 360 -o archive.mes --journal journal.mes --journal-events 968 \
  --overlap 400 >/dev/null
size_kb=$(( $(stat -c %s archive.mes) / 1024 ))
echo "archive.mes: $events events, $size_kb KiB; journal.mes: 968 events"

# The rows of the history as the shell's .import takes them: site,
# position, day (YYYYMMDD, 0 without a date), event type (as the program
# keeps it: -1 none, 0 to 14, 99 for several or a line not of six cells) and
# the line, tab-separated. The texts are Windows-1251, as in the files.
iconv -f UTF-8 -t CP1251 >rows.awk <<'AWK'
BEGIN {
  FS = "R"
  split("Тревога:|Пожар:|Неисправность питания:|Вскрытие:|Блокировка радиоканала|Нет связи:|" \
        "Неисправность общая:|Восстановление питания:|Восстановление вскрытия:|" \
        "Восстановление радиоканала:|Восстановление связи:|Восстановление неисправности:|" \
        "Внимание:", detail, "|")
  for (i in detail) type_of[detail[i]] = i + 1
}
function kind(   k) {
  if (NF != 7 || $7 != "") return 99
  k = -1
  if ($3 == "Взят" || $3 == "Взят #" || $3 == "Взят автоматически") k = 0
  else if ($3 == "Снят") k = 1
  if ($5 in type_of) k = (k >= 0) ? 99 : type_of[$5]
  return k
}
NR > 1 {
  sub(/\r$/, "")
  d = 0
  if (substr($0, 1, 8) ~ /^[0-9][0-9]\.[0-9][0-9]\.[0-9][0-9]$/)
    d = (2000 + substr($0, 7, 2)) * 10000 + substr($0, 4, 2) * 100 + substr($0, 1, 2)
  n = NR - 2
  printf "%d\t%d\t%d\t%d\t%s\n", int(n / per) + 1, n % per, d, kind(), $0
}
AWK
LC_ALL=C awk -v per="$events" -f rows.awk archive.mes >rows.tsv
cat >shell-import.sql <<'EOF'
PRAGMA journal_mode = WAL;
PRAGMA synchronous = FULL;
CREATE TABLE history (site_id INTEGER NOT NULL, position INTEGER NOT NULL, day INTEGER NOT NULL,
                      kind INTEGER NOT NULL, line BLOB NOT NULL,
                      PRIMARY KEY (site_id, position)) WITHOUT ROWID;
CREATE INDEX history_lines ON history (site_id, line);
CREATE INDEX history_kinds ON history (site_id, kind, position, line);
CREATE INDEX history_days ON history (site_id, day);
CREATE INDEX history_kind_days ON history (kind, day, site_id, position, line);
.mode tabs
.import rows.tsv history
EOF

if ((!search_only)); then
echo "== import: journex-cli site import against sqlite3 .import"
hyperfine -N --runs "$runs" --export-json import.json \
  --prepare "sh -c 'rm -f book.db* && $cli site add S --db book.db'" \
  "$cli site import S archive.mes --db book.db" \
  --prepare "rm -f shell.db shell.db-wal shell.db-shm" \
  "sqlite3 shell.db -init shell-import.sql .quit" >import.txt
cat import.txt
import_book=$(mean import.json 1)
import_shell=$(mean import.json 2)
rm -f book.db* && "$cli" site add S --db book.db >/dev/null
import_peak=$(peak_kb "$cli" site import S archive.mes --db book.db)
cp book.db million.db

echo "== sync: 968 events into the million-event site, against the file-based sync"
# Each run starts from copies flushed to the disk: a copy still in the
# system's cache would be flushed by the first sync that flushes its file.
mkdir -p files
hyperfine -N --runs "$runs" --export-json sync.json \
  --prepare "sh -c 'cp million.db sync.db && sync sync.db'" \
  "$cli sync journal.mes --site S --db sync.db --yes" \
  --prepare "sh -c 'cp archive.mes files/archive.mes && sync files/archive.mes'" \
  "$cli sync journal.mes files/archive.mes --yes" >sync.txt
cat sync.txt
sync_book=$(mean sync.json 1)
sync_file=$(mean sync.json 2)
cp million.db sync.db
sync_peak=$(peak_kb "$cli" sync journal.mes --site S --db sync.db --yes)
file_sync_peak=$(peak_kb "$cli" sync journal.mes files/archive.mes --yes)

fi

echo "== search: $sites sites x $per_site events"
# One site's history is each run of $per_site lines of the archive; its
# exported archive (nothing trimmed: fewer than 366 days each) is those
# lines as a journal file.
"$gen" --events $((sites * per_site)) --days 360 --markers 0 -o many.mes >/dev/null
LC_ALL=C awk -v per="$per_site" -f rows.awk many.mes >many.tsv
rm -f sites.db* && "$cli" site add first --db sites.db >/dev/null
{
  echo "DELETE FROM sites;"
  for ((s = 1; s <= sites; s++)); do
    echo "INSERT INTO sites (id, name, address, contact, note, port, speed, created, line_count) VALUES ($s, 'site $s', '', '', '', '', 0, '', $per_site);"
  done
  echo ".mode tabs"
  echo ".import many.tsv history"
} | sqlite3 sites.db
mkdir -p exported
awk -v per="$per_site" 'NR > 1 { s = int((NR - 2) / per) + 1; f = "exported/" s ".mes";
       if ((NR - 2) % per == 0) { if (prev) close(prev); printf "%d\r\n", per > f; prev = f }
       print > f }' many.mes
for ((s = 1; s <= sites; s++)); do
  mkdir -p "exported/$s"
  mv "exported/$s.mes" "exported/$s/Archive_Journex-KUZ.mes"
done
# The first site's export is those very bytes.
"$cli" site export "site 1" -o . --db sites.db >/dev/null
cmp Archive_Journex-KUZ.mes exported/1/Archive_Journex-KUZ.mes
# The detail cell of an alarm, as the file holds it (Windows-1251).
printf 'RТревога:R' | iconv -f UTF-8 -t CP1251 >alarm.txt
# One month of the generated days (15.06.2023 to 07.06.2024).
month=01.03.2024-31.03.2024
# grep as a user runs it on these files: in their own single-byte locale.
grep_locale=C
mkdir -p "$work/locale"
if localedef -i ru_RU -f CP1251 "$work/locale/ru_RU.CP1251" >/dev/null 2>&1 &&
  LOCPATH="$work/locale" LC_ALL=ru_RU.CP1251 locale charmap 2>/dev/null | grep -qx CP1251; then
  grep_locale=ru_RU.CP1251
fi
grep_c="grep -c -r -F -f alarm.txt --include=Archive_Journex-KUZ.mes exported"
search_runs=$((runs * 10))
# Every command of the run in the same environment: the grep locale's.
LOCPATH="$work/locale" LC_ALL="$grep_locale" hyperfine -N --warmup 3 --runs "$search_runs" \
  --export-json search.json \
  "$cli history --events alarm --within $month -o found.mes --db sites.db" \
  "$cli history --events alarm --within $month --count --db sites.db" \
  "$cli history --events alarm -o found_all.mes --db sites.db" \
  "$grep_c" \
  "$floor sites.db" >search.txt
cat search.txt
LC_ALL=C hyperfine -N --warmup 3 --runs "$search_runs" --export-json grep_c.json "$grep_c" >grep_c.txt
cat grep_c.txt
search_month=$(mean search.json 1)
search_count=$(mean search.json 2)
search_all=$(mean search.json 3)
search_grep=$(mean search.json 4)
search_floor=$(mean search.json 5)
grep_bytes=$(mean grep_c.json 1)
search_peak=$(peak_kb "$cli" history --events alarm --within "$month" -o found.mes --db sites.db)
search_all_peak=$(peak_kb "$cli" history --events alarm -o found_all.mes --db sites.db)
found_month=$(head -1 found.mes | tr -d '\r')
counted=$("$cli" history --events alarm --within "$month" --count --db sites.db | tail -1 |
  awk '{ print $NF }')
found=$(head -1 found_all.mes | tr -d '\r')
grepped=$(LOCPATH="$work/locale" LC_ALL="$grep_locale" $grep_c | awk -F: '{ n += $2 } END { print n }')
echo "found $found_month events in $month (counted $counted), $found over all days;" \
  "grep counts $grepped lines (grep's locale: $grep_locale)"

echo
echo "== figures"
printf '%-58s %9s %9s %7s %s\n' "operation" "program" "baseline" "ratio" "goal"
if ((!search_only)); then
  printf '%-58s %8.3fs %8.3fs %7s %s\n' "import $events events / sqlite3 .import" \
    "$import_book" "$import_shell" "$(ratio "$import_book" "$import_shell")" "<= 1.5"
  printf '%-58s %8.3fs %8.3fs %7s %s\n' "sync 968 into the site / file-based sync" \
    "$sync_book" "$sync_file" "$(ratio "$sync_book" "$sync_file")" "<= 0.1"
fi
printf '%-58s %8.4fs %8.4fs %7s %s\n' "search $sites x $per_site, one kind, one month (file) / grep -c" \
  "$search_month" "$search_grep" "$(ratio "$search_month" "$search_grep")" "<= 0.1"
printf '%-58s %8.4fs %8.4fs %7s %s\n' "the same, --count / grep -c" \
  "$search_count" "$search_grep" "$(ratio "$search_count" "$search_grep")" "<= 0.1"
printf '%-58s %8.4fs %8.4fs %7s\n' "the kind over all days (file) / grep -c" \
  "$search_all" "$search_grep" "$(ratio "$search_all" "$search_grep")"
printf '%-58s %8.4fs %8.4fs %7s\n' "the least a command on the book takes (book-floor)" \
  "$search_floor" "$search_grep" "$(ratio "$search_floor" "$search_grep")"
printf '%-58s %8s %8.4fs\n' "grep -c in the C locale (bytes), for comparison" "" "$grep_bytes"
echo "grep's locale: $grep_locale; load average before the run: $load_before, after: $(cut -d' ' -f1-3 /proc/loadavg)"
echo
if ((!search_only)); then
  printf '%-40s %8s KiB %6s x the file (%s KiB)\n' "peak memory: import" "$import_peak" \
    "$(ratio "$import_peak" "$size_kb")" "$size_kb"
  printf '%-40s %8s KiB %6s x\n' "peak memory: sync into the site" "$sync_peak" \
    "$(ratio "$sync_peak" "$size_kb")"
  printf '%-40s %8s KiB %6s x\n' "peak memory: file-based sync" "$file_sync_peak" \
    "$(ratio "$file_sync_peak" "$size_kb")"
fi
printf '%-40s %8s KiB %6s x\n' "peak memory: search, one month" "$search_peak" \
  "$(ratio "$search_peak" "$size_kb")"
printf '%-40s %8s KiB %6s x\n' "peak memory: search, all days" "$search_all_peak" \
  "$(ratio "$search_all_peak" "$size_kb")"
