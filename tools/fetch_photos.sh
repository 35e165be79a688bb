#!/usr/bin/env bash
# Fetches real camera photographs for the benchmarks: Debian's mate-backgrounds package, downloaded
# with apt-get (no root needed) and unpacked, JPEGs only, into a cache folder that is not committed.
#   tools/fetch_photos.sh [folder]     default: $TILVARA_PHOTOS or ~/.cache/tilvara-photos
# The benchmarks read the same folder (TILVARA_PHOTOS, else the default).
set -euo pipefail
dest="${1:-${TILVARA_PHOTOS:-$HOME/.cache/tilvara-photos}}"
if ! compgen -G "$dest/*.jpg" >/dev/null; then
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
fi
# A portrait and a progressive large photo, re-encoded from a large one with ImageMagick.
big="$dest/abstract_Elephants_3840x2160.jpg"
if [[ -f "$big" && ! -f "$dest/derived_portrait_2160x3840.jpg" ]] && command -v convert >/dev/null; then
  convert "$big" -rotate 90 -quality 92 -sampling-factor 2x2 "$dest/derived_portrait_2160x3840.jpg"
  convert "$big" -interlace JPEG -quality 92 -sampling-factor 1x1 "$dest/derived_progressive_3840x2160.jpg"
fi
# Portraits as cameras store them: the rows of a landscape photo, with an EXIF segment saying
# "turn a quarter clockwise" (orientation 6) put before the file's own segments.
exif6='\xff\xd8\xff\xe1\x00\x22Exif\x00\x00MM\x00\x2a\x00\x00\x00\x08\x00\x01\x01\x12\x00\x03\x00\x00\x00\x01\x00\x06\x00\x00\x00\x00\x00\x00'
for name in abstract_Elephants_3840x2160 nature_Garden; do
  out="$dest/derived_exif6_$name.jpg"
  if [[ -f "$dest/$name.jpg" && ! -f "$out" ]]; then
    { printf "$exif6"; tail -c +3 "$dest/$name.jpg"; } >"$out"
  fi
done
echo "$(ls "$dest"/*.jpg | wc -l) photos in $dest"
