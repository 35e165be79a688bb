"""Ways through the game that many tests take: a working folder, a test picture, the dealt board,
the error dialog and its refusal, and the ways out with exit code 0.
"""

import os
import re
import shutil

import pytest

from .board import BoardView, make_picture
from .processes import source_dir, where_it_waits
from .waits import WAIT, poll_until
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
    """The game's untitled windows that are on the screen. They are looked for in the whole window
    tree by the game's process id, not in the window manager's client list: a dialog counts as
    shown once it is viewable, whether or not the window manager has listed it (yet)."""
    if not desk.game.running():
        return []
    windows = desk.session.x.windows_of_process(desk.game.proc.pid)
    return [w for w in windows if w.title == "" and desk.windows.is_viewable(w.wid)]


def why_no_dialog(desk):
    """What the screen and the game show when no error dialog came: each of the game's windows
    (viewable, listed by the window manager), whether the window manager still answers, and where
    each of the game's threads waits."""
    x = desk.session.x
    listed = set(x.prop(None, "_NET_CLIENT_LIST") or ())
    windows = x.windows_of_process(desk.game.proc.pid)
    seen = "; ".join(f"{w.wid:#x} {w.title!r} viewable={bool(x.is_viewable(w.wid))} "
                     f"listed={w.wid in listed}" for w in windows) or "none"
    return (f"the game's windows: {seen}; window manager answering as "
            f"{x.supporting_wm_name()!r}; game stderr:\n{desk.game.stderr()}\n"
            f"{where_it_waits(desk.game.proc.pid)}")


def wait_message_dialog(desk, timeout=WAIT):
    """Waits for the game's untitled error dialog; fails early if the game ends without one, and
    says what there was instead when none comes."""
    def shown():
        if not desk.game.running():
            pytest.fail(f"the game ended (code {desk.game.proc.returncode}) without an error dialog; "
                 f"stderr:\n{desk.game.stderr()}")
        dialogs = message_dialogs(desk)
        return dialogs[0] if dialogs else None
    dialog = poll_until(shown, timeout=timeout)
    if dialog is None:
        pytest.fail(f"timed out after {timeout:.0f} s waiting for the error dialog; "
                    f"{why_no_dialog(desk)}")
    return dialog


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


def deal_board(desk, name, source_size, difficulty, autosnap, stored_turned=False, take_time=False):
    """Makes a picture, chooses it and the difficulty in the real game (with take_time, once the
    game has made its window ahead); (game window, view)."""
    path = desk.path("pictures", f"{name}.jpg")
    os.makedirs(os.path.dirname(path))
    geom, fitted = make_picture(path, source_size, difficulty, stored_turned)
    desk.game.start()
    desk.game.choose_file(path)
    desk.game.choose_difficulty(difficulty, autosnap=autosnap, take_time=take_time)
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
