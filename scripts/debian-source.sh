#!/usr/bin/env bash
# Fetches and unpacks the source of a Debian package with Debian's own tools,
# for the Windows builds of the libraries the program ships:
#
#   scripts/debian-source.sh PACKAGE [VERSION] DEST   # prints the unpacked folder
#
# A private apt configuration (nothing of the machine's is changed) with
# deb-src entries for the mirror the machine already uses (main, updates and,
# where the machine takes updates from one, the security archive), then
# `apt-get source`, which checks the files against the signed source index.
# Without VERSION, or when that version is no longer served, the newest
# served source is taken. Progress goes to standard error.
set -euo pipefail

package="$1"
if [ $# -ge 3 ]; then version="$2"; dest="$3"; else version=""; dest="$2"; fi
mkdir -p "$dest"
dest="$(cd "$dest" && pwd)"

mirror="$(awk '/^URIs:/{print $2; exit}' /etc/apt/sources.list.d/debian.sources 2>/dev/null || true)"
[ -n "$mirror" ] ||
  mirror="$(awk '/^deb /{print $2; exit}' /etc/apt/sources.list 2>/dev/null || true)"
[ -n "$mirror" ] || mirror=http://deb.debian.org/debian
codename="$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")"
apt_dir="$dest/apt"
mkdir -p "$apt_dir/lists/partial" "$apt_dir/archives/partial" "$apt_dir/parts"
cat >"$apt_dir/sources.list" <<SOURCES
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $mirror $codename main
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $mirror $codename-updates main
SOURCES
security="$(awk '/^(URIs:|deb )/ { for (i = 2; i <= NF; i++) if ($i ~ /^https?:.*debian-security/) print $i }' \
  /etc/apt/sources.list.d/*.sources /etc/apt/sources.list 2>/dev/null | head -1 || true)"
if [ -n "$security" ]; then
  echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $security $codename-security main" \
    >>"$apt_dir/sources.list"
fi
apt_options=(
  -o "Dir::Etc::SourceList=$apt_dir/sources.list"
  -o "Dir::Etc::SourceParts=$apt_dir/parts"
  -o "Dir::State::Lists=$apt_dir/lists"
  -o "Dir::Cache=$apt_dir"
  -o "Dir::Cache::archives=$apt_dir/archives"
  -o "Debug::NoLocking=1"
  -o "APT::Sandbox::User=root"
)
echo "debian-source: fetching $package${version:+ $version} from $mirror" >&2
apt-get "${apt_options[@]}" -qq update >&2
fetched=""
if [ -n "$version" ]; then
  (cd "$dest" && apt-get "${apt_options[@]}" -qq source --only-source "$package=$version" >&2) && fetched=1
fi
if [ -z "$fetched" ]; then
  (cd "$dest" && apt-get "${apt_options[@]}" -qq source --only-source "$package" >&2)
fi
src="$(find "$dest" -maxdepth 1 -mindepth 1 -type d ! -name apt | head -1)"
[ -d "$src" ] || {
  echo "debian-source: the source of $package was not unpacked" >&2
  exit 1
}
echo "$src"
