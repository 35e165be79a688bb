"""The game as the tests drive it: its windows' titles and control places, its process, and going
through its file and difficulty dialogs as a person would.
"""

import os
import resource
import shutil

import pytest

from .board import make_picture
from .processes import game_binary, source_dir
from .waits import WAIT, log, poll_until, wait_until

GAME_TITLE = "Tilvara 1.12"
FILE_DIALOG_TITLE = "Choose a JPG"
DIFFICULTY_TITLE = "Select Difficulty"
COMPLETION_TITLE = " ".join(["*"] * 21)

# Difficulty buttons: label by difficulty; button id d sits at y = 20 + 25 * (d - 2).
DIFFICULTY_LABELS = {
    2: "Why even play", 3: "I hate Puzzles", 4: "Easy", 5: "Medium", 6: "Harder",
    7: "Challenge me", 8: "Master", 9: "This is work", 10: "Masochistic", 11: "Impossible",
}
BUTTON_X, BUTTON_W, BUTTON_H = 30, 100, 20
CHECKBOX_RECT = (30, 280, 100, 20)
YAY_RECT = (30, 35, 100, 20)


def difficulty_button_rect(difficulty):
    return (BUTTON_X, 20 + 25 * (difficulty - 2), BUTTON_W, BUTTON_H)


def rect_centre(rect):
    x, y, w, h = rect
    return x + w // 2, y + h // 2


class Game:
    def __init__(self, session, windows, input):
        self.session, self.windows, self.input = session, windows, input
        self.proc = None

    def start(self, cwd=None, extra_env=None, address_space=None, user=None, closed_fds=(),
              args=()):
        """Starts the game binary (with args) in cwd (default: a fresh folder holding a copy of SOUNDS),
        optionally with its address space capped (bytes), as another user (a pwd entry) or with
        some of its standard descriptors (0, 1, 2) closed, as `2>&-` leaves them."""
        assert self.proc is None, (
            "game already started")
        if cwd is None:
            cwd = self.session.path("play")
            os.makedirs(cwd, exist_ok=True)
            sounds = os.path.join(source_dir(), "SOUNDS")
            if os.path.isdir(sounds) and not os.path.exists(os.path.join(cwd, "SOUNDS")):
                shutil.copytree(sounds, os.path.join(cwd, "SOUNDS"))
        env = dict(self.session.env)
        env.update(extra_env or {})

        def prepare():
            if address_space is not None:
                resource.setrlimit(resource.RLIMIT_AS, (address_space, address_space))
            if user is not None:
                os.setgroups([])
                os.setgid(user.pw_gid)
                os.setuid(user.pw_uid)
            for fd in closed_fds:
                os.close(fd)

        needs_prepare = address_space is not None or user is not None or bool(closed_fds)
        self.proc = self.session.start([game_binary(), *args], stdout="game.out", stderr="game.err",
                                       cwd=cwd, env=env,
                                       preexec_fn=prepare if needs_prepare else None)
        return self.proc

    def stderr(self):
        return self.session.read("game.err")

    def running(self):
        return self.proc is not None and self.proc.poll() is None

    def require_alive(self, what):
        """Fails at once when the game has ended while the test waits for `what`."""
        if self.proc is not None and self.proc.poll() is not None:
            pytest.fail(f"game exited with code {self.proc.returncode} while waiting for {what}; "
                 f"stderr:\n{self.stderr()}")

    def log_details(self):
        if self.proc is not None:
            log("game stderr:\n" + self.stderr()[-4000:])

    def wait_exit(self, timeout=WAIT):
        """Waits for the game to end and returns its exit code."""
        def ended():
            try:
                self.windows.list()  # remembers the titles of windows that flash by
            except Exception:
                pass  # the display may be gone
            return self.proc.poll() is not None
        wait_until(ended, "the game to exit", timeout=timeout)
        return self.proc.returncode

    def expect_exit_zero(self, timeout=WAIT):
        code = self.wait_exit(timeout)
        assert code == 0, (
            f"game exited with code {code}, expected 0; stderr:\n{self.stderr()}")

    def file_dialog(self):
        """Waits for the file dialog, makes sure it has the keyboard, returns its window."""
        dialog = self.windows.wait(FILE_DIALOG_TITLE)
        self.input.activate(dialog.wid)
        self.windows.wait_drawn(dialog.wid, "the file dialog")
        return dialog

    def choose_file(self, path):
        """Pastes path into the file dialog's location box and confirms it. Typed key by key, GTK's
        completion of each folder name, loaded in the background, races the keys on a loaded
        machine; a paste puts the whole path in at once."""
        windows, keys = self.windows, self.input
        keys.put_on_clipboard(path)
        dialog = self.file_dialog()
        before = windows.shot(dialog.wid)
        keys.key("ctrl+l")
        # The box may have been open already: no change then.
        poll_until(lambda: windows.changed(dialog.wid, before), timeout=5)
        before = windows.wait_drawn(dialog.wid, "the location box")
        keys.key("ctrl+v")
        windows.wait_changed(dialog.wid, before, "the pasted path to show")
        windows.wait_drawn(dialog.wid, "the pasted path")
        keys.key("Return")
        accepted = lambda: windows.find(FILE_DIALOG_TITLE) is None or not self.running()
        # A Return that lands while the location box's completion, loaded in the background, is
        # showing only takes the completion; as a person would, press it again while the dialog
        # still has the keyboard and has long stopped changing.
        for _ in range(2):
            if poll_until(accepted, timeout=8):
                return
            still = windows.find(FILE_DIALOG_TITLE)
            if still is None or windows.active() != still.wid:
                break
            windows.wait_drawn(still.wid, "the file dialog after a Return")
            if windows.find(FILE_DIALOG_TITLE) is not None:
                keys.key("Return")
        wait_until(accepted, "the file dialog to accept the path")

    def difficulty_dialog(self):
        dialog = self.windows.wait(DIFFICULTY_TITLE)
        self.windows.wait_drawn(dialog.wid, "the difficulty dialog")
        return dialog

    def wait_window_made_ahead(self):
        """Waits, as a player who takes their time over the difficulty dialog, until the game has
        made its window ahead (hidden until the choice)."""
        wait_until(lambda: self.windows.x.unmapped_named(GAME_TITLE), "the game window made ahead")

    def choose_difficulty(self, difficulty, autosnap=True, take_time=False, scale=1):
        """Presses a difficulty button, unchecking AutoSnap first when asked; with take_time, only
        once the game has used the wait to make its window; in a dialog drawn at a desktop scale."""
        dialog = self.difficulty_dialog()
        if take_time:
            self.wait_window_made_ahead()
        if not autosnap:
            before = self.windows.shot(dialog.wid)
            self.input.click_in(dialog.wid, *(scale * v for v in rect_centre(CHECKBOX_RECT)))
            self.windows.wait_changed(dialog.wid, before, "the AutoSnap box to change")
            self.windows.wait_drawn(dialog.wid, "the difficulty dialog after the AutoSnap click")
        self.input.click_in(dialog.wid,
                            *(scale * v for v in rect_centre(difficulty_button_rect(difficulty))))
        self.windows.wait_gone(DIFFICULTY_TITLE)

    def window(self):
        return self.windows.wait(GAME_TITLE)

    def press_escape(self):
        """Holds Escape until the game has gone, the way the game reads it: held at a frame's end."""
        self.input.key_down("Escape")
        try:
            return self.wait_exit()
        finally:
            self.input.key_up("Escape")


    def start_to_window(self, picture, difficulty=5, take_time=False, **start):
        """Starts the game, chooses the picture and the difficulty; returns the game window."""
        self.start(**start)
        self.choose_file(picture)
        self.choose_difficulty(difficulty, take_time=take_time)
        return self.window()


def make_any_picture(desk):
    """A plain test picture of the screen's size in the desktop's folder; returns its path."""
    path = desk.path("pictures", "plain picture.jpg")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    make_picture(path, (1024, 768), 4)
    return path


def start_to_game_window(desk, difficulty=5, take_time=False):
    """Starts the game with a plain picture and the difficulty; returns the game window."""
    return desk.game.start_to_window(make_any_picture(desk), difficulty, take_time)
