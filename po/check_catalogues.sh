#!/usr/bin/env bash
# Fails when a catalogue does not say everything the game says: check_catalogues.sh PO_FOLDER.
# The template must hold every text the sources mark, each catalogue in LINGUAS must translate
# every text of the template, none fuzzy, and every format string must take the same arguments.
set -uo pipefail
here=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
bash "$here/update_template.sh" "$work/fresh.pot" || exit 1
if ! msgcmp --use-untranslated "$here/tilvara.pot" "$work/fresh.pot" ||
  ! msgcmp --use-untranslated "$work/fresh.pot" "$here/tilvara.pot"; then
  echo "po/tilvara.pot is out of date with the sources: run po/update_template.sh po/tilvara.pot" >&2
  status=1
fi
for lang in $(cat "$here/LINGUAS"); do
  po=$here/$lang.po
  # msgfmt -c checks the header and that every format string matches its original's arguments.
  if ! msgfmt --check-format -c --statistics -o /dev/null "$po" 2>"$work/stats"; then
    cat "$work/stats" >&2
    echo "$lang.po: msgfmt rejects it" >&2
    status=1
    continue
  fi
  if grep -Eq 'fuzzy|untranslated' "$work/stats"; then
    echo "$lang.po: $(cat "$work/stats")" >&2
    status=1
  fi
  # Every text of the template, translated (msgcmp counts neither untranslated nor fuzzy entries).
  if ! msgcmp "$po" "$here/tilvara.pot" 2>"$work/missing"; then
    cat "$work/missing" >&2
    echo "$lang.po: texts of the template are missing" >&2
    status=1
  fi
done
[ "$status" -eq 0 ] && echo "every catalogue is whole: $(tr '\n' ' ' <"$here/LINGUAS")"
exit "$status"
