#!/usr/bin/env bash
# Cross-builds SQLite for 64-bit Windows as a static library, from the
# source of the very SQLite this Debian ships (the sqlite3 source package of
# the libsqlite3-dev installed), with Debian's mingw-w64, and prints the
# folder it is installed in (include/, lib/libsqlite3.a, licenses/).
#
# The result is cached outside the clone, beside Qt's, in
#   ${JOURNEX_QT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/journex}/sqlite-<version>-<key>
# where the key covers the package's version, the compiler's and the options
# below; a later run with the same key only prints the folder. SQLite is one
# C file once its amalgamation is made: the first build takes well under a
# minute.
#
# The source is fetched with Debian's own tools (scripts/debian-source.sh),
# as Qt's is. Making the amalgamation needs tclsh
# (scripts/setup.sh --windows installs it).
#
# Progress goes to standard error; standard output is the folder alone.
set -euo pipefail

cache_root="${JOURNEX_QT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/journex}"
host_version="$(dpkg-query -W -f='${Version}' libsqlite3-dev 2>/dev/null || true)"
[ -n "$host_version" ] || {
  echo "libsqlite3-dev is not installed: run scripts/setup.sh first" >&2
  exit 1
}
cc=x86_64-w64-mingw32-gcc-posix
# Threads as Windows has them; none of what the site book never calls:
# loadable extensions (nothing is loaded), JSON functions, shared cache,
# progress callbacks, declared column types, deprecated calls.
cflags=(-O2 -DSQLITE_THREADSAFE=1 -DSQLITE_DEFAULT_MEMSTATUS=0 -DSQLITE_OMIT_LOAD_EXTENSION
        -DSQLITE_OMIT_JSON -DSQLITE_OMIT_SHARED_CACHE -DSQLITE_OMIT_PROGRESS_CALLBACK
        -DSQLITE_OMIT_DECLTYPE -DSQLITE_OMIT_DEPRECATED)
key_text="$host_version|$($cc --version | head -1)|${cflags[*]}|windows-sqlite 2"
key="$(printf '%s' "$key_text" | sha256sum | cut -c1-12)"
upstream_version="${host_version#*:}"
upstream_version="${upstream_version%%-*}"
prefix="$cache_root/sqlite-$upstream_version-$key"

if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

log() { echo "windows-sqlite: [$SECONDS s] $*" >&2; }
mkdir -p "$cache_root"
work="$(mktemp -d "$cache_root/sqlite-build.XXXXXX")"
trap 'rm -rf "$work"' EXIT

# --- the source, through apt ---------------------------------------------------
# The version installed; the one the archive serves when that is gone.
src="$("$(dirname "$0")/debian-source.sh" sqlite3 "$host_version" "$work/source")"
dsc="$(find "$work/source" -maxdepth 1 -name 'sqlite3_*.dsc' | head -1)"
codename="$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")"

# --- the amalgamation, then one C file for Windows ----------------------------------
log "making the amalgamation"
mkdir -p "$work/build"
(cd "$work/build" && "$src/configure" --disable-tcl --disable-readline >"$work/configure.log" 2>&1 &&
  make -j "$(nproc)" sqlite3.c >"$work/make.log" 2>&1) || {
  tail -30 "$work/configure.log" "$work/make.log" >&2 || true
  exit 1
}
log "compiling it for Windows"
rm -rf "$prefix"
mkdir -p "$prefix/include" "$prefix/lib" "$prefix/licenses"
"$cc" "${cflags[@]}" -c "$work/build/sqlite3.c" -o "$work/sqlite3.o"
x86_64-w64-mingw32-ar rcs "$prefix/lib/libsqlite3.a" "$work/sqlite3.o"
cp "$work/build/sqlite3.h" "$src/src/sqlite3ext.h" "$prefix/include/" 2>/dev/null ||
  cp "$work/build/sqlite3.h" "$prefix/include/"
cat >"$prefix/licenses/SQLITE.txt" <<EOF
SQLite $upstream_version, built for 64-bit Windows with mingw-w64 from the
source package of Debian $codename: $(basename "$dsc")
Compiled with: ${cflags[*]}
The authors of SQLite have dedicated its code to the public domain.
EOF
printf '%s\n' "$key_text" >"$prefix/.complete"
log "done: $(du -sh "$prefix" | cut -f1) installed"
echo "$prefix"
