#!/usr/bin/env bash
# Installs what the build and the tests need on Debian 12, when missing.
# With --windows, also what the Windows build and its check under wine need.
# Further packages can be named as arguments (scripts/fuzz.sh names clang's).
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev
  # the site book, and the shell its benchmark compares with
  libsqlite3-dev sqlite3
  # the site book on a server: the client library, and the server (and psql)
  # the tests start a private cluster of
  libpq-dev postgresql-15
  qt6-base-dev qt6-serialport-dev libgl-dev
  # Qt's own texts in Russian (file dialogs, the buttons of boxes)
  qt6-translations-l10n
  # the window tests switch the accessibility layer on through Qt's platform
  # interface
  qt6-base-private-dev
  socat
  # the network port's tests read through it, in front of the simulated panel
  ser2net
  # the PDF report's test reads it back with pdftotext
  poppler-utils
  # the large-archive benchmark; the site book's benchmark runs grep in the
  # files' own locale, made with localedef from these sources
  hyperfine time locales
  # the package and its test: CPack's Debian generator (dpkg-dev, and file to
  # find the programs whose libraries it works out), icons, desktop and
  # AppStream checks, manual pages
  dpkg-dev file librsvg2-bin desktop-file-utils appstream man-db
  # the package test asks the desktop which type a journal file is and what
  # opens it, as a file manager does
  xdg-utils libfile-mimeinfo-perl shared-mime-info libglib2.0-bin
  "$@"
)
if [ "${1:-}" = --windows ]; then
  # the Windows window and its packages: the installer maker, zip, a
  # virtual X server to start the window on, its fonts, a way to find the
  # window and to take a picture of the screen
  packages=(g++-mingw-w64-x86-64-posix googletest wine wine64 dpkg-dev xz-utils nsis zip unzip xvfb
            fonts-dejavu-core fonts-wine xdotool x11-apps netpbm
            # SQLite's amalgamation is made with tclsh (scripts/windows-sqlite.sh)
            tcl)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
