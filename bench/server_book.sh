#!/usr/bin/env bash
# The site book on a PostgreSQL server beside plain tools, in one run on the
# same generated files and a private server started here (as the tests'):
#   import   journex-cli site import of a 1 000 000-event archive into an
#            empty site on the server, against psql's \copy of the same rows
#            (the history as the book holds it) into a table with the same
#            columns and indexes on the same server;
#   sync     journex-cli sync of a 968-event journal into that
#            million-event site, against the file-based journex-cli sync of
#            the same journal with the same history as an archive file; over
#            TLS (the server offers it, libpq's default takes it) and once
#            more without (sslmode=disable), the connection's own cost being
#            most of the sync's. The three commands are timed in one
#            hyperfine run, after warm-up runs and a checkpoint of the
#            server, with the machine's load shown before and after;
#            beside them, the least a command on a server book takes:
#            server-floor, libpq's connection and one statement, over TLS
#            and without.
#
#   bench/server_book.sh                        # Release build in build-release/
#   bench/server_book.sh --build-dir build --runs 5 --sync-runs 30
#   bench/server_book.sh --events 100000        # smaller, quicker
#
# Needs hyperfine, psql and the PostgreSQL server (scripts/setup.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/common.sh
root="$(pwd)"

events=1000000
runs=5        # each import
sync_runs=30  # each sync, after
warmup=3      # warm-up runs of each
build_dir=""
while (($#)); do
  case "$1" in
    --events) events="$2"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    --sync-runs) sync_runs="$2"; shift 2 ;;
    --warmup) warmup="$2"; shift 2 ;;
    --build-dir) build_dir="$2"; shift 2 ;;
    *)
      echo "usage: $0 [--events N] [--runs N] [--sync-runs N] [--warmup N] [--build-dir DIR]" >&2
      exit 2
      ;;
  esac
done

release_build journex-cli journal-gen server-floor
cli="$build_dir/src/cli/journex-cli"
gen="$build_dir/tools/journal-gen/journal-gen"
floor="$build_dir/bench/server-floor"
need_tools "$cli" "$gen" "$floor" hyperfine psql awk

work="$(mktemp -d /tmp/journex-server-bench-XXXXXX)"
chmod 755 "$work"
trap '"$root/scripts/pg-test-server.sh" stop "$work/pg"; rm -rf "$work"' EXIT
"$root/scripts/pg-test-server.sh" start "$work/pg" >/dev/null
set -a
# shellcheck disable=SC1091
. "$work/pg/env"
set +a
cd "$work"
book="$JOURNEX_TEST_PG?options=-csearch_path%3Dbook"
sql() { psql "$JOURNEX_TEST_PG" -qAtX -v ON_ERROR_STOP=1 "$@"; }

load() { cut -d' ' -f1-3 /proc/loadavg; }

echo "== files"
"$gen" --events "$events" --days 360 -o archive.mes --journal journal.mes --journal-events 968 \
  --overlap 400 >/dev/null
echo "archive.mes: $events events, $(($(stat -c %s archive.mes) / 1024)) KiB; journal.mes: 968 events"

# A fresh book: its schema emptied, the site added.
cat >fresh-book.sh <<SH
psql "$JOURNEX_TEST_PG" -qAtX -c 'DROP SCHEMA IF EXISTS book CASCADE' -c 'CREATE SCHEMA book' &&
  "$cli" site add S --db "$book" >/dev/null
SH
# The rows as the book holds them, for the baseline.
sh fresh-book.sh
"$cli" site import S archive.mes --db "$book" >/dev/null
sql -c "\\copy (SELECT site_id, position, day, kind, line FROM book.history) TO 'rows.copy'"
cat >fresh-table.sql <<'SQL'
DROP SCHEMA IF EXISTS plain CASCADE;
CREATE SCHEMA plain;
CREATE TABLE plain.history (site_id bigint NOT NULL, position bigint NOT NULL,
                            day integer NOT NULL, kind integer NOT NULL, line bytea NOT NULL,
                            PRIMARY KEY (site_id, position));
CREATE INDEX history_lines ON plain.history (site_id, line);
CREATE INDEX history_kinds ON plain.history (site_id, kind);
CREATE INDEX history_days ON plain.history (site_id, day);
CREATE INDEX history_kind_days ON plain.history (kind, day, site_id, position) INCLUDE (line);
SQL

echo "== import: journex-cli site import against psql \\copy"
hyperfine -N --runs "$runs" --export-json import.json \
  --prepare "sh fresh-book.sh" \
  "$cli site import S archive.mes --db $book" \
  --prepare "psql $JOURNEX_TEST_PG -qAtX -f fresh-table.sql" \
  "psql $JOURNEX_TEST_PG -qAtX -c \"\\copy plain.history FROM 'rows.copy'\"" >import.txt
cat import.txt
import_book=$(mean import.json 1)
import_copy=$(mean import.json 2)

echo "== sync: 968 events into the million-event site, against the file-based sync"
sh fresh-book.sh
"$cli" site import S archive.mes --db "$book" >/dev/null
# Before each run the site is put back as imported: the sync replaces only
# the history's tail, so the last lines and the site's row are kept aside.
# (The file-based sync starts from a copy flushed to the disk, as in
# bench/site_book.sh.)
sql -c "CREATE TABLE book.kept_tail AS SELECT * FROM book.history WHERE position >= $((events - 5000))" \
  -c "CREATE TABLE book.kept_site AS SELECT * FROM book.sites"
cat >restore.sql <<'SQL'
BEGIN;
DELETE FROM book.history WHERE position >= (SELECT min(position) FROM book.kept_tail);
INSERT INTO book.history SELECT * FROM book.kept_tail;
UPDATE book.sites s SET revision = k.revision, first_position = k.first_position,
  line_count = k.line_count FROM book.kept_site k WHERE s.id = k.id;
DELETE FROM book.reads WHERE id > (SELECT min(id) FROM book.reads);
COMMIT;
VACUUM ANALYZE book.history;
SQL
mkdir -p files
# The imported history vacuumed (else the server's autovacuum would do it
# during the runs), what the import left unwritten gone to the disk and a
# checkpoint made: none of it lands in the middle of the runs.
sql -c "VACUUM ANALYZE book.history" -c CHECKPOINT
sync
load_before=$(load)
hyperfine -N --runs "$sync_runs" --warmup "$warmup" --export-json sync.json \
  --prepare "psql $JOURNEX_TEST_PG -qAtX -f restore.sql" \
  "$cli sync journal.mes --site S --db $book --yes" \
  --prepare "psql $JOURNEX_TEST_PG -qAtX -f restore.sql" \
  "$cli sync journal.mes --site S --db $book&sslmode=disable --yes" \
  --prepare "sh -c 'cp archive.mes files/archive.mes && sync files/archive.mes'" \
  "$cli sync journal.mes files/archive.mes --yes" \
  --prepare true "$floor $book" \
  --prepare true "$floor $book&sslmode=disable" >sync.txt
load_after=$(load)
cat sync.txt
sync_book=$(mean sync.json 1)
sync_plain=$(mean sync.json 2)
sync_file=$(mean sync.json 3)
# The synchronised site exports what the file-based sync wrote.
psql "$JOURNEX_TEST_PG" -qAtX -f restore.sql
"$cli" sync journal.mes --site S --db "$book" --yes >/dev/null
"$cli" history --site S -o site.mes --db "$book" >/dev/null
cmp <(tail -c +"$(($(head -1 site.mes | wc -c) + 1))" site.mes) \
  <(tail -c +"$(($(head -1 files/Archive_Journex-KUZ.mes | wc -c) + 1))" files/Archive_Journex-KUZ.mes) &&
  echo "the site's history equals the file-based archive"

echo
echo "== figures"
printf '%-58s %9s %9s %7s %s\n' "operation" "program" "baseline" "ratio" "goal"
printf '%-58s %8.3fs %8.3fs %7s %s\n' "import $events events / psql \\copy" \
  "$import_book" "$import_copy" "$(ratio "$import_book" "$import_copy")" "<= 1.5"
printf '%-58s %8.3fs %8.3fs %7s %s\n' "sync 968 into the site (TLS) / file-based sync" \
  "$sync_book" "$sync_file" "$(ratio "$sync_book" "$sync_file")" "<= 0.1"
printf '%-58s %8.3fs %8.3fs %7s %s\n' "sync 968 into the site (no TLS) / file-based sync" \
  "$sync_plain" "$sync_file" "$(ratio "$sync_plain" "$sync_file")" "<= 0.1"
echo
echo "sync, $sync_runs runs each after $warmup warm-up runs (mean ± sigma, median; ratio of medians):"
for n in 1 2 3 4 5; do
  printf '  %-10s %7.1f ms ± %5.1f  median %7.1f ms  %s\n' \
    "$(echo "TLS no-TLS file floor-TLS floor" | cut -d' ' -f"$n")" \
    "$(awk -v s="$(figure mean sync.json "$n")" 'BEGIN { print s * 1000 }')" \
    "$(awk -v s="$(figure stddev sync.json "$n")" 'BEGIN { print s * 1000 }')" \
    "$(awk -v s="$(figure median sync.json "$n")" 'BEGIN { print s * 1000 }')" \
    "$([ "$n" = 3 ] || ratio "$(figure median sync.json "$n")" "$(figure median sync.json 3)")"
done
echo "load average (1, 5, 15 min) before the sync runs: $load_before; after: $load_after;" \
  "$(nproc) processors"
