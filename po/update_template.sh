#!/usr/bin/env bash
# Writes the message template from the sources that POTFILES lists: update_template.sh OUTPUT.
# The game's code marks its texts with N_() or translated(); the menu entry and the AppStream file
# are read with gettext's own rules for them.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source=$(cd "$here/.." && pwd)
out=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$source"
grep -E '\.(cpp|h)$' "$here/POTFILES" >"$work/code"
common=(--from-code=UTF-8 --package-name=tilvara --package-version=1.12
  --msgid-bugs-address=tilvara@tilvara.example --copyright-holder="The Tilvara developers")
xgettext "${common[@]}" --language=C++ --keyword=N_ --keyword=translated --add-comments=TRANSLATORS: \
  --files-from="$work/code" -o "$work/code.pot"
xgettext "${common[@]}" --language=Desktop -o "$work/desktop.pot" $(grep -E '\.desktop\.in$' "$here/POTFILES")
xgettext "${common[@]}" --its=/usr/share/gettext/its/metainfo.its -o "$work/metainfo.pot" \
  $(grep -E '\.metainfo\.xml$' "$here/POTFILES")
msgcat --use-first "$work/code.pot" "$work/desktop.pot" "$work/metainfo.pot" |
  sed '/^"POT-Creation-Date:/d' >"$out"
