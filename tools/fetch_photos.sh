#!/usr/bin/env bash
# Fetches real camera photographs for the benchmarks: Debian's mate-backgrounds package, downloaded
# with apt-get (no root needed) and unpacked, JPEGs only, into a cache folder that is not committed.
#   tools/fetch_photos.sh [folder]     default: $TILVARA_PHOTOS or ~/.cache/tilvara-photos
# The benchmarks read the same folder (TILVARA_PHOTOS, else the default).
set -euo pipefail
dest="${1:-${TILVARA_PHOTOS:-$HOME/.cache/tilvara-photos}}"
if compgen -G "$dest/*.jpg" >/dev/null; then
  echo "photos already in $dest ($(ls "$dest"/*.jpg | wc -l) files)"
  exit 0
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# apt-get warns when its sandbox user cannot write the folder; only a failure matters.
if ! log="$(cd "$work" && apt-get download mate-backgrounds 2>&1)"; then
  echo "$log" >&2
  exit 1
fi
deb="$(ls "$work"/mate-backgrounds_*.deb)"
dpkg-deb -x "$deb" "$work/root"
mkdir -p "$dest"
# Flattened as folder_name.jpg, so abstract/ and nature/ pictures of the same name stay apart.
find "$work/root/usr/share/backgrounds" -type f \( -iname '*.jpg' -o -iname '*.jpeg' \) -print0 |
  while IFS= read -r -d '' f; do
    rel="${f#"$work/root/usr/share/backgrounds/"}"
    rel="${rel#mate/}"
    cp "$f" "$dest/${rel//\//_}"
  done
# A portrait and a progressive large photo, re-encoded from a large one with ImageMagick.
big="$dest/abstract_Elephants_3840x2160.jpg"
if [[ -f "$big" ]] && command -v convert >/dev/null; then
  convert "$big" -rotate 90 -quality 92 -sampling-factor 2x2 "$dest/derived_portrait_2160x3840.jpg"
  convert "$big" -interlace JPEG -quality 92 -sampling-factor 1x1 "$dest/derived_progressive_3840x2160.jpg"
fi
echo "$(ls "$dest"/*.jpg | wc -l) photos in $dest"
