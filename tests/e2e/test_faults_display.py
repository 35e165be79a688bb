"""The X server going away under the game: at the file dialog, at the difficulty dialog, while a
tile slides. The game ends promptly by itself, says why on standard error, leaves no core and
exits with code 0, as on every other way out.
"""

import os
import signal
import subprocess
import time

import pytest

from harness import (FILE_DIALOG_TITLE, Player, log, picture_for, play_folder, to_board,
                     wait_message_dialog)

DIFFICULTY = 4
PROMPTLY = 10  # seconds; the game is stopped and the test fails when it is still running then


def pull_the_display(desk):
    """Kills the X server, the test's own X connection closed first."""
    desk.session.disconnect()
    xvfb = desk.session.procs[0]
    os.killpg(xvfb.pid, signal.SIGKILL)
    xvfb.wait(timeout=10)
    return time.monotonic()


def check_ended_cleanly(desk, folder, where, since):
    try:
        code = desk.game.proc.wait(timeout=PROMPTLY)
    except subprocess.TimeoutExpired:
        pytest.fail(f"{where}: the game still runs {PROMPTLY} s after the display went away")
    err = desk.game.stderr()
    assert code >= 0, f"{where}: the game was killed by signal {-code}; stderr:\n{err}"
    cores = [name for name in os.listdir(folder) if name.startswith("core")]
    assert not cores, f"{where}: core files left: {cores}"
    assert code == 0, f"{where}: the game exited with code {code}; stderr:\n{err}"
    assert "display" in err, f"{where}: the game did not say that the display was lost:\n{err}"
    log(f"  {where}: exit code {code} after {time.monotonic() - since:.2f} s, "
        f"stderr: {err.strip()}")


def at_file_dialog(desk, picture):
    desk.game.file_dialog()


def at_difficulty_dialog(desk, picture):
    desk.game.choose_file(picture)
    desk.game.difficulty_dialog()


def during_a_slide(desk, picture, geom):
    game = to_board(desk, picture, DIFFICULTY, autosnap=False)
    player = Player(desk, game, geom=geom)
    for cell in ((0, 0), (1, 1)):
        player.click(cell)


@pytest.mark.parametrize("where, reach", [
    ("at the file dialog", lambda desk, picture, geom: at_file_dialog(desk, picture)),
    ("at the difficulty dialog", lambda desk, picture, geom: at_difficulty_dialog(desk, picture)),
    ("during a slide", during_a_slide),
], ids=["file-dialog", "difficulty-dialog", "slide"])
def test_losing_the_display_ends_the_game_with_exit_code_zero(make_desktop, where, reach):
    desk = make_desktop("display-lost-" + where.replace(" ", "-"))
    picture, geom = picture_for(desk, "picture.jpg", difficulty=DIFFICULTY)
    folder = play_folder(desk)
    desk.game.start(cwd=folder)
    reach(desk, picture, geom)
    since = pull_the_display(desk)
    check_ended_cleanly(desk, folder, where, since)


def test_a_display_of_too_few_colours_is_told_of_before_the_dialogs(make_desktop):
    """On an 8-bit display the game says what is missing before the player chooses anything."""
    desk = make_desktop("eight-bit", depth=8)
    desk.game.start()
    # Screenshots need a true-colour display, so the dialog is not waited on to be drawn.
    dialog = wait_message_dialog(desk)
    err = desk.game.stderr()
    assert "Tilvara cannot go on: the display shows only 256 colours" in err, (
        f"the game did not say that the display shows too few colours:\n{err}")
    assert FILE_DIALOG_TITLE not in desk.windows.seen_titles, "the file dialog opened first"
    desk.input.activate(dialog.wid)
    desk.input.key("Return")
    desk.game.expect_exit_zero()
    assert FILE_DIALOG_TITLE not in desk.windows.seen_titles, (
        "the file dialog opened after the message")
    log(f"  stderr: {err.strip()}")
