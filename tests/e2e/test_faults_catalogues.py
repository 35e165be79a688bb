"""A damaged message catalogue for the player's language is passed over: the game speaks English,
says once on standard error which file it ignored, and answers as it always does. gettext itself
trusts every offset in the file, so a table pointing past the end crashed the game and a catalogue
cut short blanked the texts it lost; and a translation left empty reads as the English text."""

import os
import shutil
import struct
import subprocess

import pytest

from harness import build_dir, game_binary

ENGLISH_HELP = "Usage: tilvara [PICTURE]\nRestore a picture cut into turned tiles.\n"
ENGLISH_MISUSE = "tilvara: unrecognized option '-x'\nUsage: tilvara [--help] [--version] [PICTURE]\n"
GERMAN_HELP = "Aufruf: tilvara [BILD]\n"


def german_catalogue():
    with open(os.path.join(build_dir(), "locale", "de", "LC_MESSAGES", "tilvara.mo"), "rb") as f:
        return bytearray(f.read())


def tables(mo):
    """(count, original table offset, translation table offset) of a little-endian catalogue."""
    magic, _, count, originals, translations = struct.unpack_from("<5I", mo, 0)
    assert magic == 0x950412DE, "the build's catalogue is not little-endian"
    return count, originals, translations


def entry(mo, text):
    """The number of the entry whose original starts with text."""
    count, originals, _ = tables(mo)
    for i in range(count):
        length, offset = struct.unpack_from("<2I", mo, originals + 8 * i)
        if mo[offset:offset + length].startswith(text.encode()):
            return i
    raise AssertionError(f"the catalogue has no entry for {text!r}")


def cut_in_half(mo):
    return mo[:len(mo) // 2]


def translation_table_past_the_end(mo):
    struct.pack_into("<I", mo, 16, len(mo) + 0x100000)
    return mo


def help_text_past_the_end(mo):
    _, _, translations = tables(mo)
    struct.pack_into("<I", mo, translations + 8 * entry(mo, "Usage: tilvara [PICTURE]") + 4, len(mo) + 64)
    return mo


def help_text_left_empty(mo):
    """The help text's translation made "": length 0 at the zero ending the entry before it."""
    _, _, translations = tables(mo)
    where = translations + 8 * entry(mo, "Usage: tilvara [PICTURE]")
    length, offset = struct.unpack_from("<2I", mo, where - 8)
    struct.pack_into("<2I", mo, where, 0, offset + length)
    return mo


def installed_with(tmp_path, catalogue):
    """The game as an install lays it out, with the German catalogue it finds beside it."""
    games = tmp_path / "games"
    messages = tmp_path / "share" / "locale" / "de" / "LC_MESSAGES"
    games.mkdir(parents=True)
    messages.mkdir(parents=True)
    shutil.copy(game_binary(), games / "tilvara")
    (messages / "tilvara.mo").write_bytes(bytes(catalogue))
    return str(games / "tilvara"), str(messages / "tilvara.mo")


def run_in_german(program, argument):
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    env.pop("LC_MESSAGES", None)
    env.update({"LC_ALL": "C.UTF-8", "LANG": "C.UTF-8", "LANGUAGE": "de"})
    return subprocess.run([program, argument], env=env, capture_output=True, text=True, timeout=30)


@pytest.mark.parametrize("damage", [cut_in_half, translation_table_past_the_end, help_text_past_the_end],
                         ids=["cut-in-half", "table-past-the-end", "string-past-the-end"])
@pytest.mark.parametrize("argument, code, out_start, err_start", [
    ("--help", 0, ENGLISH_HELP, ""),
    ("-x", 2, "", ENGLISH_MISUSE),
], ids=["help", "unknown-option"])
def test_a_damaged_catalogue_is_ignored_with_one_line_and_english(tmp_path, damage, argument, code,
                                                                  out_start, err_start):
    program, catalogue = installed_with(tmp_path, damage(german_catalogue()))
    res = run_in_german(program, argument)
    assert res.returncode == code, f"exit code {res.returncode}; stderr:\n{res.stderr}"
    assert res.stdout.startswith(out_start), f"standard output:\n{res.stdout}"
    said, _, rest = res.stderr.partition("\n")
    assert said.startswith(f"tilvara: ignoring the damaged message catalogue {catalogue}: "), res.stderr
    assert "catalogue" not in rest, f"said more than once:\n{res.stderr}"
    assert rest.startswith(err_start), f"standard error:\n{res.stderr}"


def test_a_whole_catalogue_still_speaks_german_and_an_empty_translation_reads_english(tmp_path):
    whole, _ = installed_with(tmp_path / "whole", german_catalogue())
    res = run_in_german(whole, "--help")
    assert (res.returncode, res.stderr) == (0, ""), res.stderr
    assert res.stdout.startswith(GERMAN_HELP), f"standard output:\n{res.stdout}"

    emptied, _ = installed_with(tmp_path / "empty", help_text_left_empty(german_catalogue()))
    res = run_in_german(emptied, "--help")
    assert (res.returncode, res.stderr) == (0, ""), res.stderr
    assert res.stdout.startswith(ENGLISH_HELP), f"standard output:\n{res.stdout}"
