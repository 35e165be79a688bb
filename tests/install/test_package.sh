#!/usr/bin/env bash
# Builds the .deb, has lintian judge it, unpacks it into a fresh folder, checks that the menu entry
# finds what it names and starts the unpacked game under Xvfb as far as the difficulty dialog; then
# checks that a plain cmake --install lays out the same under its own prefix.
set -euo pipefail
build=$1
source=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$build" && cpack -G DEB -B "$work/pkg" >/dev/null)
deb=$(ls "$work"/pkg/*.deb)
version=$(dpkg-deb --field "$deb" Version)
dpkg-deb --field "$deb" Depends | grep -q libsdl2-mixer-2.0-0
test "$(dpkg-deb --field "$deb" Section)" = games

# Informational tags are printed but pass; any error or warning fails.
command -v lintian >/dev/null || { echo "lintian is not installed (tools/install-deps.sh)" >&2; exit 1; }
status=0
lintian --fail-on error,warning --display-experimental --display-info -L +pedantic "$deb" >"$work/lintian.txt" 2>&1 ||
  status=$?
grep -v 'running with root privileges' "$work/lintian.txt" || true
if [ "$status" -ne 0 ] || grep -q '^[EW]: ' "$work/lintian.txt"; then
  echo "lintian rejects the package (exit status $status)" >&2
  exit 1
fi

dpkg -x "$deb" "$work/root"
root=$work/root

# The menu entry: a full path to the game in /usr/games taking the file it is given, for JPEG
# pictures, and no working folder of its own (the game finds its data folder itself).
check_entry() {  # root prefix
  local desktop=$1$2/share/applications/org.tilvara.Tilvara.desktop
  desktop-file-validate "$desktop"
  exec_line=$(sed -n 's/^Exec=//p' "$desktop")
  exec_path=${exec_line% %f}
  data_dir=$2/share/tilvara
  icon=$(sed -n 's/^Icon=//p' "$desktop")
  test "$exec_line" = "$2/games/tilvara %f"
  test "$(sed -n 's/^MimeType=//p' "$desktop")" = "image/jpeg;"
  ! grep -q '^Path=' "$desktop"
  test -x "$1$exec_path"
  for sound in click snap woosh swap success; do test -s "$1$data_dir/SOUNDS/$sound.wav"; done
  ls "$1$data_dir"/pictures/*.jpg >/dev/null
  for size in 16 32 48 64 128 256; do test -s "$1$2/share/icons/hicolor/${size}x${size}/apps/$icon.png"; done
  appstreamcli validate --no-net "$1$2/share/metainfo/org.tilvara.Tilvara.metainfo.xml"
}
check_entry "$root" /usr

# A stripped game, and no symbols left for lintian's unstripped check to find.
if readelf -S "$root/usr/games/tilvara" | grep -Eq '\.symtab|\.debug_'; then
  echo "the packaged game is not stripped" >&2
  exit 1
fi

# Compressed documents carry no file name or time stamp (flags and mtime bytes all zero), so the
# same sources give the same package bytes.
doc=$root/usr/share/doc/tilvara
man=$root/usr/share/man/man6/tilvara.6.gz
for gz in "$doc/changelog.gz" "$man"; do
  gzip -t "$gz"
  test "$(od -An -tx1 -j3 -N5 "$gz" | tr -d ' \n')" = 0000000000
done
zcat "$man" | head -1 | grep -q '^\.TH TILVARA 6 '
zcat "$man" | grep -q '^\.I /usr/share/tilvara/SOUNDS/$'
! zcat "$man" | grep -q 'cd /usr/share/tilvara'

# Installed, the desktop's database of menu entries offers the game for JPEG pictures: Debian's
# desktop-file-utils trigger runs update-desktop-database on the package's applications folder.
# GIO lists an entry only when its program exists, so the entry is tried with the unpacked game's.
apps=$work/apps/applications
mkdir -p "$apps"
sed "s|^Exec=/usr/games/tilvara|Exec=$root/usr/games/tilvara|" \
  "$root/usr/share/applications/org.tilvara.Tilvara.desktop" >"$apps/org.tilvara.Tilvara.desktop"
update-desktop-database "$apps"
grep -qx 'image/jpeg=org.tilvara.Tilvara.desktop;' "$apps/mimeinfo.cache"
# Read whole first: grep -q would stop reading early, and gio, writing on, die of a broken pipe.
handlers=$(XDG_DATA_DIRS=$work/apps XDG_DATA_HOME=$work/no-user-data gio mime image/jpeg)
grep -q '^\s*org.tilvara.Tilvara.desktop$' <<<"$handlers"
zcat "$doc/changelog.gz" | head -1 | grep -q "^tilvara ($version) "

# The copyright file is machine-readable and carries the licence of LICENSE word for word.
head -1 "$doc/copyright" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/'
diff <(awk '/^License: MIT$/ { text = ""; next } { text = text $0 "\n" } END { printf "%s", text }' \
  "$doc/copyright" | sed 's/^ //; s/^\.$//') \
  <(sed -n '/^Permission/,$p' "$source/LICENSE")

(cd "$source" && /usr/bin/python3 -m tests.install.run_installed "$root/usr/games/tilvara" "$work" \
  "$root/usr/share/tilvara/pictures/valley.jpg")

# A plain install under /usr/local names its own folders.
DESTDIR=$work/plain cmake --install "$build" --prefix /usr/local >/dev/null
check_entry "$work/plain" /usr/local
test -s "$work/plain/usr/local/share/doc/tilvara/copyright"
zcat "$work/plain/usr/local/share/man/man6/tilvara.6.gz" | grep -q '^\.I /usr/local/share/tilvara/SOUNDS/$'

echo "package ok: $(basename "$deb")"
