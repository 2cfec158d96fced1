#!/usr/bin/env bash
# Cross-builds the part of Qt that the desktop program needs for 64-bit
# Windows, from the source of the very Qt this Debian ships (qt6-base), with
# Debian's mingw-w64 (POSIX threads) and the host's Qt tools, and prints the
# folder it is installed in.
#
# The result is cached outside the clone, in
#   ${JOURNEX_QT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/journex}/qt-<version>-<key>
# where the key covers the compiler's version and the options below; a later
# run with the same key only prints the folder. The first build costs about
# 1 000 CPU-seconds (some 8 to 9 minutes on 2 cores) and about 76 MB on disk
# once installed (the source and build folders are removed afterwards).
#
# The source is fetched with Debian's own tools (scripts/debian-source.sh):
# a private apt configuration (nothing of the machine's is changed) and
# `apt-get source`, which checks the files against the signed source index.
#
# Progress goes to standard error; standard output is the folder alone.
set -euo pipefail

cache_root="${JOURNEX_QT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/journex}"
host_qt_version="$(dpkg-query -W -f='${Version}' qt6-base-dev 2>/dev/null || true)"
[ -n "$host_qt_version" ] || {
  echo "qt6-base-dev is not installed: run scripts/setup.sh first" >&2
  exit 1
}
cxx=x86_64-w64-mingw32-g++-posix
cc=x86_64-w64-mingw32-gcc-posix

# Everything not used by the window is left out; the libraries Windows lacks
# are Qt's bundled copies. FreeType gives the offscreen platform, which the
# window's tests use under wine. Debian's source lacks the Wintab headers, so
# tablet events are off. The window's texts are Russian and Latin, which
# need no OpenType shaping: no HarfBuzz. Of the widgets and
# text formats only those the window, its dialogs and Qt's own dialogs use
# are built (print preview needs the graphics view; the date fields their
# calendar; style sheets the CSS parser).
configure_options=(
  -release -shared -opensource -confirm-license
  -nomake examples -nomake tests
  -no-opengl -no-dbus -no-feature-vulkan
  -no-feature-network -no-feature-sql -no-feature-xml -no-feature-concurrent
  -no-feature-tabletevent
  -no-feature-jpeg -no-feature-gif
  -qt-zlib -qt-libpng -qt-pcre -no-harfbuzz -qt-freetype
  -no-feature-fontconfig
  -no-feature-sessionmanager -no-feature-systemtrayicon
  -no-feature-sharedmemory -no-feature-systemsemaphore
  -no-feature-textodfwriter -no-feature-textmarkdownreader -no-feature-textmarkdownwriter
  -no-feature-undocommand -no-feature-undostack -no-feature-undogroup -no-feature-undoview
  -no-feature-mdiarea -no-feature-colordialog -no-feature-fontdialog -no-feature-wizard
  -no-feature-fontcombobox -no-feature-commandlinkbutton -no-feature-keysequenceedit
  -no-feature-lcdnumber -no-feature-dial -no-feature-splashscreen
  -no-feature-syntaxhighlighter -no-feature-toolbox -no-feature-columnview
  -no-feature-itemmodeltester
)
skipped_plugins="minimal direct2d"
key_text="$host_qt_version|$($cxx --version | head -1)|${configure_options[*]}|without $skipped_plugins|windows-qt 3"
key="$(printf '%s' "$key_text" | sha256sum | cut -c1-12)"
upstream_version="${host_qt_version#*:}"
upstream_version="${upstream_version%%+*}"
upstream_version="${upstream_version%%-*}"
prefix="$cache_root/qt-$upstream_version-$key"

if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

log() { echo "windows-qt: [$SECONDS s] $*" >&2; }
mkdir -p "$cache_root"
work="$(mktemp -d "$cache_root/qt-build.XXXXXX")"
trap 'rm -rf "$work"' EXIT

# --- the source, through apt ---------------------------------------------------
# The version installed; the one the archive serves when that is gone.
src="$("$(dirname "$0")/debian-source.sh" qt6-base "$host_qt_version" "$work/source")"
codename="$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")"
# Two platform plugins have no switch of their own and are never loaded:
# the minimal one, and Direct2D's (a second build of the Windows platform;
# its feature also carries Qt Gui's DirectWrite font engine, which stays).
for plugin in $skipped_plugins; do
  sed -i "/^ *add_subdirectory($plugin)\$/d" "$src/src/plugins/platforms/CMakeLists.txt"
done

# --- the cross build ------------------------------------------------------------
cat >"$work/toolchain.cmake" <<EOF
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER $cc)
set(CMAKE_CXX_COMPILER $cxx)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
EOF
log "configuring (prefix $prefix)"
mkdir -p "$work/build"
(cd "$work/build" && "$src/configure" -prefix "$prefix" "${configure_options[@]}" \
  -qt-host-path /usr -- -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$work/toolchain.cmake" \
  -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake >"$work/configure.log" 2>&1) || {
  tail -40 "$work/configure.log" >&2
  exit 1
}
log "building on $(nproc) cores"
cmake --build "$work/build" --parallel "$(nproc)" >"$work/build.log" 2>&1 || {
  grep -E '^FAILED:|error:|undefined reference' "$work/build.log" | head -40 >&2
  exit 1
}
rm -rf "$prefix"
cmake --install "$work/build" >"$work/install.log" 2>&1 || {
  tail -20 "$work/install.log" >&2
  exit 1
}
# Qt's licence and where its source came from, shipped beside the DLLs.
mkdir -p "$prefix/licenses"
cp "$src/LICENSES/LGPL-3.0-only.txt" "$prefix/licenses/" 2>/dev/null ||
  cp "$src"/LICENSE.LGPL* "$prefix/licenses/" 2>/dev/null || true
cp "$src/LICENSES/GPL-2.0-only.txt" "$src/LICENSES/GPL-3.0-only.txt" "$prefix/licenses/" 2>/dev/null || true
# The libraries Qt carries inside (zlib, libpng, PCRE2, FreeType and the
# smaller ones) under their own licences: each one's licence files.
for dir in "$src"/src/3rdparty/*/; do
  name="$(basename "$dir")"
  find "$dir" -maxdepth 2 -type f \( -iname 'LICENSE*' -o -iname 'LICENCE*' -o -iname 'COPYING*' \
    -o -name 'FTL.TXT' \) -print0 |
    while IFS= read -r -d '' file; do
      cp "$file" "$prefix/licenses/3rdparty-$name-$(basename "$file")"
    done
done
dsc="$(find "$work/source" -maxdepth 1 -name 'qt6-base_*.dsc' | head -1)"
cat >"$prefix/licenses/SOURCE.txt" <<EOF
Qt $upstream_version (qtbase), built for 64-bit Windows with mingw-w64 from the
source package of Debian $codename: $(basename "$dsc")
Configured with: ${configure_options[*]}
Qt is used under the GNU Lesser General Public License version 3; the source
above is the complete corresponding source of these libraries.
EOF
printf '%s\n' "$key_text" >"$prefix/.complete"
log "done: $(du -sh "$prefix" | cut -f1) installed"
echo "$prefix"
