"""Ways through the game that many tests take: a working folder, a test picture, the dealt board,
the error dialog and its refusal, and the ways out with exit code 0.
"""

import os
import re
import shutil

import pytest

from .board import BoardView, make_picture
from .processes import source_dir
from .waits import WAIT, wait_until
from .x_display import XDisplay


def play_folder(desk, name="play", sounds=True):
    """A fresh working folder for the game, with a copy of SOUNDS unless told otherwise."""
    folder = desk.path(name)
    os.makedirs(folder)
    if sounds:
        shutil.copytree(os.path.join(source_dir(), "SOUNDS"), os.path.join(folder, "SOUNDS"))
    return folder


def picture_for(desk, name, source_size=(1024, 768), difficulty=4):
    """A test picture in its own folder of the desktop's temp tree; returns (path, Geometry)."""
    path = desk.path("pictures", name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    geom, _ = make_picture(path, source_size, difficulty)
    return path, geom


def to_board(desk, picture, difficulty=4, autosnap=True):
    """Chooses the picture and difficulty; returns the game window once the dealt board is drawn."""
    desk.game.choose_file(picture)
    desk.game.choose_difficulty(difficulty, autosnap=autosnap)
    game = desk.game.window()
    desk.input.park_pointer()
    shot = desk.windows.wait_drawn(game.wid, "the dealt board")
    assert shot.getextrema()[0][1] > 40, (
        "the game window shows no board")
    return game


def escape_ends_with_zero(desk, game):
    desk.input.activate(game.wid)
    code = desk.game.press_escape()
    assert code == 0, (
        f"Escape ended the game with exit code {code}; stderr:\n{desk.game.stderr()}")


# The error dialog: a GTK message dialog has no title.

def message_dialogs(desk):
    return [w for w in desk.windows.list() if w.title == "" and desk.windows.is_viewable(w.wid)]


def wait_message_dialog(desk, timeout=WAIT):
    """Waits for the game's untitled error dialog; fails early if the game ends without one."""
    def shown():
        if not desk.game.running():
            pytest.fail(f"the game ended (code {desk.game.proc.returncode}) without an error dialog; "
                 f"stderr:\n{desk.game.stderr()}")
        dialogs = message_dialogs(desk)
        return dialogs[0] if dialogs else None
    return wait_until(shown, "the error dialog", timeout=timeout)


def expect_refusal(desk, picture, reason):
    """The picture is refused: stderr names it and the reason, a dialog shows, OK ends with 0."""
    dialog = wait_message_dialog(desk)
    err = desk.game.stderr()
    assert f'"{picture}"' in err, (
        f"stderr does not name the picture {picture!r}:\n{err}")
    assert re.search(reason, err), (
        f"stderr gives no reason matching {reason!r}:\n{err}")
    desk.windows.wait_drawn(dialog.wid, "the error dialog")
    assert desk.game.running(), (
        "the game ended while its error dialog was up")
    desk.input.activate(dialog.wid)
    desk.input.key("Return")
    desk.game.expect_exit_zero()
    return err


def deal_board(desk, name, source_size, difficulty, autosnap, stored_turned=False):
    """Makes a picture, chooses it and the difficulty in the real game; (game window, view)."""
    path = desk.path("pictures", f"{name}.jpg")
    os.makedirs(os.path.dirname(path))
    geom, fitted = make_picture(path, source_size, difficulty, stored_turned)
    desk.game.start()
    desk.game.choose_file(path)
    desk.game.choose_difficulty(difficulty, autosnap=autosnap)
    return desk.game.window(), BoardView(geom, fitted)


def put_letters_on_keys(display_name, text):
    """Gives every non-ASCII letter of text a free key of its own, capital on the shifted level.
    Without this a letter typed into the game's dialogs would need a spare key remapped for a
    moment, and a client that reads the key before it sees the new map loses the letter."""
    x = XDisplay(display_name)
    try:
        letters, free = x.put_letters_on_keys(text)
    finally:
        x.close()
    assert letters <= free, (
        f"{letters} letters but only {free} free keys")
