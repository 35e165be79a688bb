#!/usr/bin/env bash
# Builds the .deb, unpacks it into a fresh folder and checks that the menu entry finds what it names.
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$build" && cpack -G DEB -B "$work/pkg" >/dev/null)
deb=$(ls "$work"/pkg/*.deb)
dpkg-deb --field "$deb" Depends | grep -q libsdl2-mixer-2.0-0
dpkg -x "$deb" "$work/root"
root=$work/root
desktop=$root/usr/share/applications/org.tilvara.Tilvara.desktop
desktop-file-validate "$desktop"
appstreamcli validate --no-net "$root/usr/share/metainfo/org.tilvara.Tilvara.metainfo.xml"
exec_name=$(sed -n 's/^Exec=//p' "$desktop")
data_dir=$(sed -n 's/^Path=//p' "$desktop")
icon=$(sed -n 's/^Icon=//p' "$desktop")
test -x "$root/usr/bin/$exec_name"
for sound in click snap woosh swap success; do test -s "$root$data_dir/SOUNDS/$sound.wav"; done
ls "$root$data_dir"/pictures/*.jpg >/dev/null
for size in 16 32 48 64 128 256; do test -s "$root/usr/share/icons/hicolor/${size}x${size}/apps/$icon.png"; done
echo "package ok: $(basename "$deb")"
