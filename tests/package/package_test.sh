#!/usr/bin/env bash
# Builds the Debian package from a build folder, unpacks it into a
# temporary root and checks that everything lands where the menu entry, the
# icon theme and the manual pages look for it, that the package installs
# nothing outside /usr and has nothing to undo on removal, and that the
# desktop and AppStream files pass their validators; and that a journal
# file is of the program's type and opens with it, as the desktop sees it
# once the package is installed (the system's MIME and desktop databases
# built over the unpacked tree, then xdg-mime and xdg-open asked).
#
#   package_test.sh CPACK BUILD_DIR SOURCE_DIR VERSION
set -euo pipefail
cpack="$1" build="$2" source="$3" version="$4"

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
need() {
  command -v "$1" >/dev/null || { echo "FAIL: $1 is missing (scripts/setup.sh installs it)" >&2; exit 1; }
}
for tool in dpkg-deb dpkg-shlibdeps file desktop-file-validate appstreamcli man xdg-mime xdg-open \
  mimetype update-mime-database update-desktop-database gio; do need "$tool"; done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The package.
"$cpack" -G DEB -B "$work/out" --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; exit 1; }
deb="$work/out/journex_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || { ls "$work/out" >&2; echo "FAIL: no $(basename "$deb")" >&2; exit 1; }

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = journex ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', not $version"
[ -n "$(field Section)" ] || fail "no Section"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
depends="$(field Depends)"
case "$depends" in *libc6*) ;; *) fail "Depends lacks libc6: $depends" ;; esac
if [ -f "$build/src/link/serial/libjournex_serial.a" ]; then
  case "$depends" in *libqt6serialport6*) ;; *) fail "Depends lacks the Qt serial port: $depends" ;; esac
fi
if [ -f "$build/src/app/journex" ]; then
  case "$depends" in *qt6-translations-l10n*) ;; *)
    fail "Depends lacks Qt's translations (Russian file dialogs and boxes): $depends" ;; esac
fi
case "$depends" in *-dev*) fail "Depends names a development package: $depends" ;; esac

# Removal undoes exactly the unpacking: no maintainer scripts, no
# configuration files, and every path under /usr.
dpkg-deb -e "$deb" "$work/control"
extra="$(ls "$work/control" | grep -vx -e control -e md5sums || true)"
[ -z "$extra" ] || fail "control files besides control and md5sums: $extra"
outside="$(dpkg-deb -c "$deb" | awk '{print $6}' | grep -v -e '^\./usr/' -e '^\./$' || true)"
[ -z "$outside" ] || fail "installed outside /usr: $outside"

root="$work/root"
dpkg -x "$deb" "$root"
usr="$root/usr"

# The programs run from where they were unpacked and show the version.
for program in journex-cli o340-sim; do
  if [ -x "$usr/bin/$program" ]; then
    out="$("$usr/bin/$program" --version)" || fail "$program --version failed"
    [ "$out" = "$program $version" ] || fail "$program --version says '$out'"
  else
    fail "no $program in /usr/bin"
  fi
done

# man finds each page by name in the unpacked tree, and groff reads it
# without a warning.
for page in journex-cli o340-sim; do
  path="$(man -M "$usr/share/man" -w "$page" 2>/dev/null || true)"
  [ "$path" = "$usr/share/man/man1/$page.1.gz" ] || { fail "man does not find $page: '$path'"; continue; }
  warnings="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$path" 2>&1 >"$work/$page.txt")"
  [ -z "$warnings" ] || fail "$page(1): $warnings"
  grep -q "journex $version" "$work/$page.txt" || fail "$page(1) does not carry version $version"
done

for doc in README.md CHANGELOG.md LICENSE copyright; do
  [ -s "$usr/share/doc/journex/$doc" ] || fail "no $doc in /usr/share/doc/journex"
done

# The changelog and the AppStream release list name this version first.
first_changelog="$(grep -m1 '^## ' "$source/CHANGELOG.md" | awk '{print $2}')"
[ "$first_changelog" = "$version" ] || fail "CHANGELOG.md begins with $first_changelog, not $version"
metainfo_src="$(ls "$source"/data/*.metainfo.xml)"
first_release="$(grep -m1 -o '<release version="[^"]*"' "$metainfo_src" | cut -d'"' -f2)"
[ "$first_release" = "$version" ] || fail "the metainfo's newest release is $first_release"

# The desktop files are valid as written, installed or not.
desktop-file-validate "$source/data/journex.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net --pedantic "$metainfo_src" >"$work/as.log" 2>&1 ||
  { cat "$work/as.log" >&2; fail "appstreamcli validate"; }

entry="$usr/share/applications/journex.desktop"
if [ ! -x "$usr/bin/journex" ]; then
  # Without the desktop program, no menu entry that would start nothing.
  [ ! -e "$entry" ] || fail "a menu entry without the desktop program"
else
  # The version and the help need no display, as over ssh.
  out="$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$usr/bin/journex" --version)" ||
    fail "journex --version failed without a display"
  [ "$out" = "journex $version" ] || fail "journex --version says '$out'"
  env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$usr/bin/journex" --help |
    grep -q -- "--port" || fail "journex --help without a display does not name --port"
  [ -f "$entry" ] || fail "no menu entry /usr/share/applications/journex.desktop"
  desktop-file-validate "$entry" || fail "desktop-file-validate on the installed entry"
  exec_program="$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")"
  [ -x "$usr/bin/$exec_program" ] || fail "Exec=$exec_program is not in /usr/bin"
  icon="$(sed -n 's/^Icon=//p' "$entry")"
  [ -f "$usr/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "no scalable icon $icon"
  pngs=("$usr"/share/icons/hicolor/*x*/apps/"$icon".png)
  [ "${#pngs[@]}" -ge 3 ] && [ -f "${pngs[0]}" ] || fail "fewer than three bitmap icons"
  for png in "${pngs[@]}"; do
    [ -f "$png" ] || continue
    size="$(basename "$(dirname "$(dirname "$png")")")"
    read -r w1 w2 w3 w4 h1 h2 h3 h4 < <(od -An -tu1 -j16 -N8 "$png")
    actual="$(((w1 << 24) + (w2 << 16) + (w3 << 8) + w4))x$(((h1 << 24) + (h2 << 16) + (h3 << 8) + h4))"
    [ "$actual" = "$size" ] || fail "icon in $size is $actual"
  done
  metainfo=("$usr"/share/metainfo/*.metainfo.xml)
  if [ -f "${metainfo[0]}" ]; then
    appstreamcli validate --no-net "${metainfo[0]}" >/dev/null 2>&1 || fail "installed metainfo"
    launchable="$(grep -o '<launchable type="desktop-id">[^<]*' "${metainfo[0]}" | sed 's/.*>//')"
    [ -f "$usr/share/applications/$launchable" ] || fail "launchable $launchable not installed"
    for binary in $(grep -o '<binary>[^<]*' "${metainfo[0]}" | sed 's/.*>//'); do
      [ -x "$usr/bin/$binary" ] || fail "metainfo provides $binary, not installed"
    done
  else
    fail "no metainfo in /usr/share/metainfo"
  fi
  path="$(man -M "$usr/share/man" -w journex 2>/dev/null || true)"
  [ -n "$path" ] || fail "man does not find journex"

  # Journal files. The type's definition, its icon, and the entry that
  # opens it with the file's path.
  type=application/x-journex-journal
  grep -qx "MimeType=.*$type;.*" "$entry" || fail "the menu entry does not name $type"
  grep -q '^Exec=journex %f$' "$entry" || fail "the menu entry does not hand the file over: $(grep ^Exec= "$entry")"
  [ -f "$usr/share/mime/packages/journex.xml" ] || fail "no MIME type in /usr/share/mime/packages"
  [ -f "$usr/share/icons/hicolor/scalable/mimetypes/${type/\//-}.svg" ] || fail "no icon for $type"
  # What the package's triggers do on install (update-mime-database,
  # update-desktop-database), over the unpacked tree; a desktop that knows
  # the system's types and the package's, in a home of its own.
  update-mime-database "$usr/share/mime" >/dev/null 2>&1 || fail "update-mime-database"
  update-desktop-database "$usr/share/applications" || fail "update-desktop-database"
  home="$work/home"
  mkdir -p "$home" "$work/stand-in"
  desktop() {
    env -i PATH="$work/stand-in:$PATH" HOME="$home" XDG_DATA_HOME="$home/.local/share" \
      XDG_CONFIG_HOME="$home/.config" XDG_DATA_DIRS="$usr/share:/usr/share" DISPLAY=:0 LC_ALL=C.UTF-8 "$@"
  }
  journal="$work/Журнал с объекта.mes"
  printf '3\r\n14.12.07R09:30:15R\xc2\xe7\xff\xf2R\xf0\xe0\xe7\xe4\xe5\xeb \xb91R\xef\xee \xea\xee\xe4\xf3 \xb95R\xef\xf3\xeb\xfc\xf2R\r\n' >"$journal"
  printf '14.12.07R09:31:00R\xd1\xed\xff\xf2RRRR\r\n R!!!R\xc2\xce\xc7\xcc\xce\xc6\xcd\xc0RRRR\r\n' >>"$journal"
  # By its name; by its contents under another name (a count line of each
  # length, an event or a marker line first); and the name against
  # contents that are no journal.
  for case in "$journal" 1 7 1234567 marker; do
    file="$case"
    case "$case" in
      [0-9]*) file="$work/without-name-$case"
        { printf '%s\r\n' "$case"; tail -n +2 "$journal"; } >"$file" ;;
      marker) file="$work/marker-first"
        { printf '12\r\n'; tail -n 1 "$journal"; } >"$file" ;;
    esac
    got="$(desktop xdg-mime query filetype "$file" 2>&1 || true)"
    [ "$got" = "$type" ] || fail "xdg-mime query filetype $(basename "$file"): '$got'"
    got="$(desktop XDG_CURRENT_DESKTOP=GNOME xdg-mime query filetype "$file" 2>&1 || true)"
    [ "$got" = "$type" ] || fail "xdg-mime query filetype $(basename "$file") on GNOME: '$got'"
  done
  printf 'not a journal\r\n' >"$work/notes"
  got="$(desktop xdg-mime query filetype "$work/notes" 2>&1 || true)"
  [ "$got" = text/plain ] || fail "a text that is no journal is '$got'"
  got="$(desktop xdg-mime query default "$type" 2>&1 || true)"
  [ "$got" = journex.desktop ] || fail "xdg-mime query default $type: '$got'"
  # A double click: xdg-open starts the entry's program with the file's
  # path (a stand-in journex that notes its arguments).
  printf '#!/bin/sh\nprintf "%%s\\n" "$@" >"%s/opened"\n' "$work" >"$work/stand-in/journex"
  chmod +x "$work/stand-in/journex"
  desktop xdg-open "$journal" >"$work/xdg-open.log" 2>&1 || fail "xdg-open: $(cat "$work/xdg-open.log")"
  for _ in $(seq 50); do [ -s "$work/opened" ] && break; sleep 0.1; done
  [ "$(cat "$work/opened" 2>/dev/null)" = "$journal" ] ||
    fail "xdg-open did not start journex with the journal: '$(cat "$work/opened" 2>/dev/null)'"
fi

# cmake --install into another prefix keeps every file under it.
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
stray="$(grep -v "^$prefix/" "$build/install_manifest.txt" || true)"
[ -z "$stray" ] || fail "installed outside the prefix: $stray"

if ((failures)); then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "package $(basename "$deb"): $(dpkg-deb -c "$deb" | grep -vc '/$') files, all checks passed"
