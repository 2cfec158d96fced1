#!/usr/bin/env bash
# A private PostgreSQL server for one test run, nothing of the machine's own
# PostgreSQL touched: a new cluster in a folder of its own, listening on
# 127.0.0.1 only, on a port picked here, with its socket in that folder and
# password logins (scram-sha-256).
#
#   scripts/pg-test-server.sh start DIR   # prints the lines of DIR/env
#   scripts/pg-test-server.sh stop DIR    # stops it and removes DIR
#   scripts/pg-test-server.sh crash DIR   # stops it at once, as a crash would
#   scripts/pg-test-server.sh restart DIR # starts it again after a crash
#
# DIR/env holds what a test needs, as shell assignments:
#   JOURNEX_TEST_PG     the connection URI of the cluster's superuser
#   PGPASSFILE          libpq's password file for it (mode 600, in DIR)
#   JOURNEX_TEST_PG_CA  the certificate of the authority (made here, for this
#                       run only) that signed the server's: TLS is on, and
#                       sslmode=verify-full with sslrootcert=it works for
#                       127.0.0.1 and localhost
# As root the cluster runs as the "postgres" user, since the server refuses
# to run as root.
set -euo pipefail

action="${1:-}"
dir="${2:-}"
[ -n "$action" ] && [ -n "$dir" ] || {
  echo "usage: $0 start|stop|crash|restart DIR" >&2
  exit 2
}
bin="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)"
[ -x "$bin/initdb" ] || {
  echo "pg-test-server: no PostgreSQL server is installed (scripts/setup.sh installs it)" >&2
  exit 1
}
as_owner() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

case "$action" in
  start)
    mkdir -p "$dir"
    dir="$(cd "$dir" && pwd)"
    [ "$(id -u)" -ne 0 ] || chown postgres "$dir"
    user=journex_test
    password="$(head -c 18 /dev/urandom | base64 | tr -d '/+=')"
    printf '%s\n' "$password" >"$dir/password"
    chmod 600 "$dir/password"
    [ "$(id -u)" -ne 0 ] || chown postgres "$dir/password"
    as_owner "$bin/initdb" -D "$dir/data" -U "$user" --pwfile="$dir/password" \
      --auth=scram-sha-256 --encoding=UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 || {
      cat "$dir/initdb.log" >&2
      exit 1
    }
    rm -f "$dir/password"
    # TLS: an authority of its own and the server's certificate from it.
    (
      cd "$dir"
      ec=(-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes)
      openssl req -x509 "${ec[@]}" -keyout ca.key -out ca.crt -days 3 \
        -subj "/CN=journex test authority" >/dev/null 2>&1
      openssl req "${ec[@]}" -keyout data/server.key -out server.csr -subj "/CN=127.0.0.1" \
        >/dev/null 2>&1
      printf 'subjectAltName=IP:127.0.0.1,DNS:localhost\n' >server.ext
      openssl x509 -req -in server.csr -CA ca.crt -CAkey ca.key -CAcreateserial -days 3 \
        -extfile server.ext -out data/server.crt >/dev/null 2>&1
      rm -f ca.key server.csr server.ext ca.srl
      chmod 600 data/server.key
      [ "$(id -u)" -ne 0 ] || chown postgres data/server.key data/server.crt
    )
    # A free port: the server says when the one tried is taken.
    for attempt in 1 2 3 4 5 6 7 8; do
      port=$((20000 + RANDOM % 40000))
      if as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 30 \
        -o "-c listen_addresses=127.0.0.1 -p $port -k $dir -c fsync=on -c ssl=on" start >/dev/null 2>&1; then
        break
      fi
      port=""
    done
    [ -n "$port" ] || {
      tail -20 "$dir/server.log" >&2
      exit 1
    }
    echo "$port" >"$dir/port"
    printf '127.0.0.1:%s:*:%s:%s\n' "$port" "$user" "$password" >"$dir/pgpass"
    chmod 600 "$dir/pgpass"
    cat >"$dir/env" <<ENV
JOURNEX_TEST_PG=postgresql://$user@127.0.0.1:$port/postgres
PGPASSFILE=$dir/pgpass
JOURNEX_TEST_PG_CA=$dir/ca.crt
ENV
    cat "$dir/env"
    ;;
  crash)
    # Every server process ends at once, nothing written out: the next
    # start recovers from the WAL.
    as_owner "$bin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1
    ;;
  restart)
    port="$(cat "$dir/port")"
    as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 30 \
      -o "-c listen_addresses=127.0.0.1 -p $port -k $dir -c fsync=on -c ssl=on" start >/dev/null
    ;;
  stop)
    [ -d "$dir/data" ] && as_owner "$bin/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null 2>&1 || true
    rm -rf "$dir"
    ;;
  *)
    echo "usage: $0 start|stop|crash|restart DIR" >&2
    exit 2
    ;;
esac
