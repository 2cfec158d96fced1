#!/usr/bin/env bash
# Cross-builds libpq (PostgreSQL's client library) with OpenSSL for 64-bit
# Windows, from the sources of the very versions this Debian ships
# (postgresql-15 and openssl), with Debian's mingw-w64 (POSIX threads), and
# prints the folder it is installed in: include/ (libpq's headers),
# lib/libpq.dll.a (the import library), bin/libpq.dll, licenses/.
#
# libpq is shipped as a DLL: linked statically, its own pthread functions
# would clash with the winpthreads the programs link. OpenSSL's libssl and
# libcrypto are static libraries linked into that DLL: each object is
# compiled once (a shared OpenSSL compiles everything twice, for its static
# and its shared libraries), and the programs carry one DLL.
#
# The result is cached outside the clone, in
#   ${JOURNEX_QT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/journex}/libpq-<version>-<key>
# where the key covers both source versions, the compiler's version and the
# options below; a later run with the same key only prints the folder. Only
# what the client needs is built: OpenSSL's two libraries without its
# programs, tests, engines, modules and the algorithms and protocols a
# PostgreSQL client never uses (DTLS, SRP, CMS, time stamps, the old
# ciphers...); of PostgreSQL, the generated headers, the two support
# libraries in the one form a shared library links (no server, no
# programs). About 2 minutes on 2 cores (170 CPU-seconds).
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
# TLS 1.2 and 1.3 with RSA and elliptic-curve keys and certificates, the
# AES, ChaCha20-Poly1305 and DES (older encrypted key files) ciphers;
# certificate checks as sslmode=verify-full needs them.
ssl_options=(mingw64 no-shared no-tests no-engine no-module no-legacy no-async
             no-dtls no-sctp no-srtp no-srp no-psk no-comp no-ct no-cms no-cmp no-ts no-ocsp
             no-rfc3779 no-ssl-trace no-nextprotoneg no-dsa no-ec2m no-sm2 no-sm3 no-sm4
             no-aria no-bf no-camellia no-cast no-idea no-seed no-rc2 no-rc4 no-md4 no-mdc2
             no-rmd160 no-whirlpool no-blake2 no-siphash no-siv no-ocb no-scrypt no-gost
             no-ui-console)
pg_options=(--with-ssl=openssl --without-readline --without-zlib --without-icu --without-llvm)
# libcrypto's own needs from Windows, for the static libraries.
pg_libs="-lcrypt32 -lws2_32 -lgdi32 -luser32 -ladvapi32"
key_text="$pg_version|$ssl_version|$($cc --version | head -1)|${ssl_options[*]}|${pg_options[*]}|$pg_libs|windows-libpq 2"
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
  make -j "$(nproc)" build_generated >>"$work/openssl.log" 2>&1 &&
  make -j "$(nproc)" libcrypto.a libssl.a >>"$work/openssl.log" 2>&1 &&
  mkdir -p "$stage/include" "$stage/lib" &&
  cp -r include/openssl "$stage/include/" &&
  cp libcrypto.a libssl.a "$stage/lib/") || {
  tail -40 "$work/openssl.log" >&2
  exit 1
}

log "building libpq $(basename "$pg_src")"
# A shared library links only the *_shlib forms of the support libraries;
# their rule also asks for the plain objects (for dependency tracking
# alone), which are not needed here, and the libraries' own make files add
# the plain forms to every link (LIBS as configured, given on the command
# line, keeps them out).
sed -i 's/^%_shlib\.o: %\.c %\.o$/%_shlib.o: %.c/' "$pg_src/src/common/Makefile" "$pg_src/src/port/Makefile"
mkdir -p "$work/pg-build"
(cd "$work/pg-build" && "$pg_src/configure" --host=x86_64-w64-mingw32 --prefix="$stage" "${pg_options[@]}" \
  CC="$cc" CPPFLAGS="-I$stage/include" LDFLAGS="-L$stage/lib" LIBS="$pg_libs" >"$work/libpq.log" 2>&1 &&
  make -C src/backend -j "$(nproc)" generated-headers >>"$work/libpq.log" 2>&1 &&
  make -C src/port -j "$(nproc)" libpgport_shlib.a >>"$work/libpq.log" 2>&1 &&
  make -C src/common -j "$(nproc)" libpgcommon_shlib.a >>"$work/libpq.log" 2>&1 &&
  configured_libs="$(sed -n 's/^LIBS = //p' src/Makefile.global)" &&
  make -C src/interfaces/libpq -j "$(nproc)" SHLIB_PREREQS= LIBS="$configured_libs" \
    >>"$work/libpq.log" 2>&1) || {
  tail -40 "$work/libpq.log" >&2
  exit 1
}

rm -rf "$prefix"
mkdir -p "$prefix/include" "$prefix/lib" "$prefix/bin" "$prefix/licenses"
cp "$pg_src/src/interfaces/libpq/libpq-fe.h" "$pg_src/src/include/postgres_ext.h" \
  "$work/pg-build/src/include/pg_config_ext.h" "$prefix/include/"
cp "$work/pg-build/src/interfaces/libpq/libpq.dll" "$prefix/bin/"
# The build's libpq.a is the DLL's import library.
cp "$work/pg-build/src/interfaces/libpq/libpq.a" "$prefix/lib/libpq.dll.a"
cp "$pg_src/COPYRIGHT" "$prefix/licenses/PostgreSQL-COPYRIGHT.txt"
cp "$ssl_src/LICENSE.txt" "$prefix/licenses/OpenSSL-LICENSE.txt"
cat >"$prefix/licenses/SOURCE-libpq.txt" <<EOF2
libpq $upstream and OpenSSL (linked into libpq.dll), built for 64-bit Windows
with mingw-w64 from Debian's source packages ($(basename "$pg_src"),
$(basename "$ssl_src")).
OpenSSL configured with: ${ssl_options[*]}
libpq is under the PostgreSQL Licence (PostgreSQL-COPYRIGHT.txt), OpenSSL
under the Apache License 2.0 (OpenSSL-LICENSE.txt).
EOF2
printf '%s\n' "$key_text" >"$prefix/.complete"
log "done: $(du -sh "$prefix" | cut -f1) installed"
echo "$prefix"
