#!/usr/bin/env bash
# Cross-builds libpq (PostgreSQL's client library) with OpenSSL for 64-bit
# Windows, from the sources of the very versions this Debian ships
# (postgresql-15 and openssl), with Debian's mingw-w64 (POSIX threads), and
# prints the folder it is installed in: include/, lib/ (import libraries),
# bin/ (libpq.dll, libssl-3-x64.dll, libcrypto-3-x64.dll), licenses/.
#
# libpq is shipped as a DLL: linked statically, its own pthread functions
# would clash with the winpthreads the programs link.
#
# The result is cached outside the clone, in
#   ${JOURNEX_QT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/journex}/libpq-<version>-<key>
# where the key covers both source versions, the compiler's version and the
# options below; a later run with the same key only prints the folder. Only
# the libraries are built (no OpenSSL programs, no server): a few minutes of
# processor time.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"

cache_root="${JOURNEX_QT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/journex}"
cc=x86_64-w64-mingw32-gcc-posix
# The versions the host's own libraries have, so that both systems speak
# the same client library.
pg_version="$(dpkg-query -W -f='${Version}' libpq5 2>/dev/null || true)"
ssl_version="$(dpkg-query -W -f='${Version}' libssl3 2>/dev/null || true)"
[ -n "$pg_version" ] && [ -n "$ssl_version" ] || {
  echo "libpq5 or libssl3 is not installed: run scripts/setup.sh first" >&2
  exit 1
}
ssl_options=(mingw64 no-tests no-engine no-module no-legacy shared)
pg_options=(--with-ssl=openssl --without-readline --without-zlib --without-icu --without-llvm)
key_text="$pg_version|$ssl_version|$($cc --version | head -1)|${ssl_options[*]}|${pg_options[*]}|windows-libpq 1"
key="$(printf '%s' "$key_text" | sha256sum | cut -c1-12)"
upstream="${pg_version%%-*}"
prefix="$cache_root/libpq-$upstream-$key"
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

log() { echo "windows-libpq: [$SECONDS s] $*" >&2; }
mkdir -p "$cache_root"
work="$(mktemp -d "$cache_root/libpq-build.XXXXXX")"
trap 'rm -rf "$work"' EXIT
stage="$work/stage"

# The PostgreSQL source package of the client library's own version.
ssl_src="$("$here/debian-source.sh" openssl "$ssl_version" "$work/openssl")"
pg_src="$("$here/debian-source.sh" postgresql-15 "$pg_version" "$work/postgresql")"

log "building OpenSSL $(basename "$ssl_src") on $(nproc) cores"
(cd "$ssl_src" && ./Configure "${ssl_options[@]}" --cross-compile-prefix=x86_64-w64-mingw32- \
  --prefix="$stage" --libdir=lib >"$work/openssl.log" 2>&1 &&
  make -j "$(nproc)" build_libs >>"$work/openssl.log" 2>&1 &&
  make install_dev >>"$work/openssl.log" 2>&1) || {
  tail -40 "$work/openssl.log" >&2
  exit 1
}

log "building libpq $(basename "$pg_src")"
mkdir -p "$work/pg-build"
(cd "$work/pg-build" && "$pg_src/configure" --host=x86_64-w64-mingw32 --prefix="$stage" "${pg_options[@]}" \
  CC="$cc" CPPFLAGS="-I$stage/include" LDFLAGS="-L$stage/lib" >"$work/libpq.log" 2>&1 &&
  for part in src/include src/common src/port src/interfaces/libpq; do
    make -C "$part" -j "$(nproc)" >>"$work/libpq.log" 2>&1 || exit 1
  done) || {
  tail -40 "$work/libpq.log" >&2
  exit 1
}

rm -rf "$prefix"
mkdir -p "$prefix/include" "$prefix/lib" "$prefix/bin" "$prefix/licenses"
cp -r "$stage/include/openssl" "$prefix/include/"
cp "$pg_src/src/interfaces/libpq/libpq-fe.h" "$pg_src/src/include/postgres_ext.h" \
  "$work/pg-build/src/include/pg_config_ext.h" "$prefix/include/"
cp "$work/pg-build/src/interfaces/libpq/libpq.dll" "$stage"/bin/libssl-3-x64.dll \
  "$stage"/bin/libcrypto-3-x64.dll "$prefix/bin/"
# The build's libpq.a is the DLL's import library.
cp "$work/pg-build/src/interfaces/libpq/libpq.a" "$prefix/lib/libpq.dll.a"
cp "$stage/lib/libssl.dll.a" "$stage/lib/libcrypto.dll.a" "$prefix/lib/"
cp "$pg_src/COPYRIGHT" "$prefix/licenses/PostgreSQL-COPYRIGHT.txt"
cp "$ssl_src/LICENSE.txt" "$prefix/licenses/OpenSSL-LICENSE.txt"
cat >"$prefix/licenses/SOURCE-libpq.txt" <<EOF2
libpq $upstream and OpenSSL, built for 64-bit Windows with mingw-w64 from
Debian's source packages ($(basename "$pg_src"), $(basename "$ssl_src")).
libpq is under the PostgreSQL Licence (PostgreSQL-COPYRIGHT.txt), OpenSSL
under the Apache License 2.0 (OpenSSL-LICENSE.txt).
EOF2
printf '%s\n' "$key_text" >"$prefix/.complete"
log "done: $(du -sh "$prefix" | cut -f1) installed"
echo "$prefix"
