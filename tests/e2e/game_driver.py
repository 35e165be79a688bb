"""The game as the tests drive it: its windows' titles and control places, starting it, and
going through its file and difficulty dialogs as a person would. Mixed into Desktop.
"""

import os
import resource
import shutil

from checks import WAIT, TestFailure, check, fail, log, wait_until
from processes import game_binary, source_dir

GAME_W, GAME_H = 1024, 768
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


class GameDriver:
    def start_game(self, cwd=None, extra_env=None, address_space=None, user=None, closed_fds=()):
        """Starts the game binary in cwd (default: a fresh folder holding a copy of SOUNDS),
        optionally with its address space capped (bytes), as another user (a pwd entry) or with
        some of its standard descriptors (0, 1, 2) closed, as `2>&-` leaves them."""
        check(self.game is None, "game already started")
        if cwd is None:
            cwd = self.path("play")
            os.makedirs(cwd, exist_ok=True)
            sounds = os.path.join(source_dir(), "SOUNDS")
            if os.path.isdir(sounds) and not os.path.exists(os.path.join(cwd, "SOUNDS")):
                shutil.copytree(sounds, os.path.join(cwd, "SOUNDS"))
        env = dict(self.env)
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
        self.game = self.start([game_binary()], stdout="game.out", stderr="game.err", cwd=cwd,
                               env=env, preexec_fn=prepare if needs_prepare else None)
        return self.game

    def game_stderr(self):
        try:
            with open(self.path("game.err")) as f:
                return f.read()
        except OSError:
            return ""

    def game_running(self):
        return self.game is not None and self.game.poll() is None

    def _require_game_alive(self, what):
        if self.game is not None and self.game.poll() is not None:
            fail(f"game exited with code {self.game.returncode} while waiting for {what}; "
                 f"stderr:\n{self.game_stderr()}")

    def _log_failure_details(self):
        if self.game is not None:
            log("game stderr:\n" + self.game_stderr()[-4000:])

    def wait_exit(self, timeout=WAIT):
        """Waits for the game to end and returns its exit code."""
        def ended():
            self._note_windows()
            return self.game.poll() is not None
        wait_until(ended, "the game to exit", timeout=timeout)
        return self.game.returncode

    def expect_exit_zero(self, timeout=WAIT):
        code = self.wait_exit(timeout)
        check(code == 0, f"game exited with code {code}, expected 0; stderr:\n{self.game_stderr()}")

    def file_dialog(self):
        """Waits for the file dialog, makes sure it has the keyboard, returns its window."""
        dialog = self.wait_window(FILE_DIALOG_TITLE)
        self.activate(dialog.wid)
        self.wait_drawn(dialog.wid, "the file dialog")
        return dialog

    def choose_file(self, path):
        """Pastes path into the file dialog's location box and confirms it. Typed key by key, GTK's
        completion of each folder name, loaded in the background, races the keys on a loaded
        machine; a paste puts the whole path in at once."""
        self.put_on_clipboard(path)
        dialog = self.file_dialog()
        before = self.window_shot(dialog.wid)
        self.key("ctrl+l")
        try:
            self.wait_changed(dialog.wid, before, "the location box to open", timeout=5)
        except TestFailure:
            pass  # the box may have been open already
        before = self.wait_drawn(dialog.wid, "the location box")
        self.key("ctrl+v")
        self.wait_changed(dialog.wid, before, "the pasted path to show")
        self.wait_drawn(dialog.wid, "the pasted path")
        self.key("Return")
        accepted = lambda: self.find_window(FILE_DIALOG_TITLE) is None or not self.game_running()
        # A Return that lands while the location box's completion, loaded in the background, is
        # showing only takes the completion; as a person would, press it again while the dialog
        # still has the keyboard and has long stopped changing.
        for _ in range(2):
            try:
                wait_until(accepted, "the file dialog to take the Return", timeout=8)
                return
            except TestFailure:
                still = self.find_window(FILE_DIALOG_TITLE)
                if still is None or self.active_window() != still.wid:
                    break
                self.wait_drawn(still.wid, "the file dialog after a Return")
                if self.find_window(FILE_DIALOG_TITLE) is not None:
                    self.key("Return")
        wait_until(accepted, "the file dialog to accept the path")

    def difficulty_dialog(self):
        dialog = self.wait_window(DIFFICULTY_TITLE)
        self.wait_drawn(dialog.wid, "the difficulty dialog")
        return dialog

    def choose_difficulty(self, difficulty, autosnap=True):
        """Presses a difficulty button, unchecking AutoSnap first when asked."""
        dialog = self.difficulty_dialog()
        if not autosnap:
            before = self.window_shot(dialog.wid)
            self.click_in(dialog.wid, *rect_centre(CHECKBOX_RECT))
            self.wait_changed(dialog.wid, before, "the AutoSnap box to change")
            self.wait_drawn(dialog.wid, "the difficulty dialog after the AutoSnap click")
        self.click_in(dialog.wid, *rect_centre(difficulty_button_rect(difficulty)))
        self.wait_window_gone(DIFFICULTY_TITLE)

    def game_window(self):
        return self.wait_window(GAME_TITLE)

    def park_pointer(self):
        """Moves the pointer off the game window so that no tile is shaded."""
        self.move(self.screen_w - 1, self.screen_h - 1)

    def press_escape(self):
        """Holds Escape until the game has gone, the way the game reads it: held at a frame's end."""
        self.key_down("Escape")
        try:
            return self.wait_exit()
        finally:
            self.key_up("Escape")
