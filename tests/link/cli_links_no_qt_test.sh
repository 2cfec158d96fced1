#!/usr/bin/env bash
# journex-cli reads from the panel through the system's own serial port
# calls: neither it nor any library it loads is a Qt library. Where it is
# linked statically it loads no library at all and holds no Qt code.
#
#   cli_links_no_qt_test.sh JOURNEX_CLI
set -euo pipefail
program="$1"

headers="$(readelf -lh "$program")"
grep -q 'ELF64' <<<"$headers" || { echo "FAIL: readelf read no program headers" >&2; exit 1; }
if ! grep -q 'INTERP' <<<"$headers"; then
  if readelf -d "$program" | grep -q '(NEEDED)'; then
    echo "FAIL: a program without a loader needs libraries" >&2
    exit 1
  fi
  if nm -C "$program" | grep -E ' Q(CoreApplication|Object|SerialPort)::' | head -3 | grep .; then
    echo "FAIL: the statically linked journex-cli holds Qt code" >&2
    exit 1
  fi
  exit 0
fi

needed="$(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')"
# A program that needs nothing at all would mean readelf read nothing.
grep -q '^libc\.so' <<<"$needed" || { echo "FAIL: no libc among the needed libraries: $needed" >&2; exit 1; }
if grep -i '^libQt' <<<"$needed"; then
  echo "FAIL: journex-cli needs a Qt library" >&2
  exit 1
fi
loaded="$(ldd "$program")"
if grep -i 'libQt' <<<"$loaded"; then
  echo "FAIL: journex-cli loads a Qt library" >&2
  exit 1
fi
