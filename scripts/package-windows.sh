#!/usr/bin/env bash
# Makes what a Windows user downloads, in dist/ (or the folder given):
#   journex-<version>-windows-x64.zip        the portable folder, zipped
#   journex-<version>-windows-x64-setup.exe  the installer (NSIS)
# Both hold journex.exe and journex-cli.exe, the Qt DLLs and plugins they
# need (the DLLs found from the programs' imports, recursively), the mingw
# runtime DLLs, libpq's and OpenSSL's DLLs (the site book on a server), Qt's
# Russian texts, the README, the changes, the licence, and the licences of
# Qt, libpq and OpenSSL with where their sources came from.
#
# Uses the Windows build in ${JOURNEX_WINDOWS_BUILD_DIR:-build-windows} when
# it holds journex.exe (the test command's), else makes a Release build
# there first (with Qt built for Windows by scripts/windows-qt.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
out_dir="${1:-dist}"
win_dir="${JOURNEX_WINDOWS_BUILD_DIR:-build-windows}"

scripts/setup.sh
scripts/setup.sh --windows
qt_prefix="$(scripts/windows-qt.sh)"
libpq_prefix="$(scripts/windows-libpq.sh)"
if [ ! -f "$win_dir/src/app/journex.exe" ]; then
  cmake -S . -B "$win_dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
    -DCMAKE_BUILD_TYPE=Release -DJOURNEX_BUILD_TESTS=OFF -DJOURNEX_BUILD_BENCH=OFF \
    -DCMAKE_PREFIX_PATH="$qt_prefix" -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake >/dev/null
  cmake --build "$win_dir" -j "$(nproc)" --target journex journex-cli
fi

version="$(sed -n 's/^project(journex VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
name="journex-$version-windows-x64"
mkdir -p "$out_dir"
out_dir="$(cd "$out_dir" && pwd)"
stage="$out_dir/$name"
rm -rf "$stage" "$out_dir/$name.zip" "$out_dir/$name-setup.exe"
mkdir -p "$stage"

cp "$win_dir/src/app/journex.exe" "$win_dir/src/cli/journex-cli.exe" "$win_dir/data/journex.ico" \
  "$stage/"
# The plugins Qt loads at run time: the Windows platform, the native look,
# the printers, and the picture formats beyond Qt's own PNG.
(
  cd "$qt_prefix/plugins"
  shopt -s nullglob
  for plugin in platforms/qwindows.dll styles/*.dll imageformats/*.dll printsupport/*.dll; do
    mkdir -p "$stage/$(dirname "$plugin")"
    cp "$plugin" "$stage/$plugin"
  done
)

# Every DLL a program or plugin imports that is not part of Windows: from
# Qt, libpq, the compiler's runtime folder, or mingw's own libraries.
gcc_runtime="$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)")"
dll_folders=("$qt_prefix/bin" "$libpq_prefix/bin" "$gcc_runtime" /usr/x86_64-w64-mingw32/lib)
# (Windows' names ignore case: a program may import LIBPQ.dll.)
copy_imports() {
  local file="$1" dll folder found
  while read -r dll; do
    [ -n "$(find "$stage" -maxdepth 1 -iname "$dll")" ] && continue
    for folder in "${dll_folders[@]}"; do
      found="$(find "$folder" -maxdepth 1 -type f -iname "$dll" | head -1)"
      if [ -n "$found" ]; then
        cp "$found" "$stage/"
        copy_imports "$stage/$(basename "$found")"
        break
      fi
    done
  done < <(x86_64-w64-mingw32-objdump -p "$file" | sed -n 's/^\s*DLL Name: //p')
}
while read -r program; do
  copy_imports "$program"
done < <(find "$stage" -name '*.exe' -o -name '*.dll' | sort)
# Debugging data stays in the build.
find "$stage" \( -name '*.exe' -o -name '*.dll' \) -exec x86_64-w64-mingw32-strip --strip-unneeded {} +

mkdir -p "$stage/translations"
cp /usr/share/qt6/translations/qtbase_ru.qm "$stage/translations/"
cat >"$stage/qt.conf" <<'EOF'
[Paths]
Prefix = .
Plugins = .
Translations = translations
EOF
# Texts for Windows: CR LF line ends.
to_windows_text() { sed 's/\r\?$/\r/' "$1" >"$2"; }
to_windows_text README.md "$stage/README.txt"
to_windows_text CHANGELOG.md "$stage/CHANGELOG.txt"
to_windows_text LICENSE "$stage/LICENSE.txt"
mkdir -p "$stage/licenses"
for file in "$qt_prefix"/licenses/*; do
  to_windows_text "$file" "$stage/licenses/Qt-$(basename "$file")"
done
# The MinGW runtime's DLLs (the C++ runtime, winpthreads): Debian's
# statements of their licences.
for package in gcc-mingw-w64-base mingw-w64-x86-64-dev; do
  to_windows_text "/usr/share/doc/$package/copyright" "$stage/licenses/MinGW-$package-copyright.txt"
done
# libpq's and OpenSSL's licences and the source versions they were built from.
for file in "$libpq_prefix"/licenses/*; do
  to_windows_text "$file" "$stage/licenses/$(basename "$file")"
done

(cd "$out_dir" && rm -f "$name.zip" && zip -qr9 "$name.zip" "$name")

# The uninstaller removes exactly what the installer put there.
files_nsh="$out_dir/$name-files.nsh"
{
  (cd "$stage" && find . -type f | sed 's|^\./||' | LC_ALL=C sort) | while read -r file; do
    printf '  Delete "$INSTDIR\\%s"\n' "${file//\//\\}"
  done
  (cd "$stage" && find . -mindepth 1 -type d | sed 's|^\./||' | LC_ALL=C sort -r) | while read -r folder; do
    printf '  RMDir "$INSTDIR\\%s"\n' "${folder//\//\\}"
  done
} >"$files_nsh"
makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DSOURCE="$stage" -DFILES="$files_nsh" \
  -DOUTFILE="$out_dir/$name-setup.exe" tools/windows-installer/journex.nsi
rm -f "$files_nsh"
ls -l "$out_dir/$name.zip" "$out_dir/$name-setup.exe"
