"""The Desktop a test drives: one X session with its parts, each in its own module.

  session   session         the X server (Xvfb, or Xorg's dummy driver for a screen that changes
                            size), the environment, the session's processes and folder, screenshots
  wm        window_manager  the window manager managing the screen
  windows   windows         managed windows, their geometry and properties, waits for drawing
  input     x_input         keys, pointer and clicks through XTest, requests to the window manager
  game      game            the game's process and its dialogs
The make_desktop fixture (conftest.py) opens Desktops and closes every one after the test.
"""

import os

from .game import Game
from .session import SCREEN_H, SCREEN_W, XSession
from .waits import log
from .window_manager import start_window_manager
from .windows import XWindows
from .x_input import XInput


class Desktop:
    def __init__(self, name, screen=(SCREEN_W, SCREEN_H), depth=24, wm="openbox", folder=None,
                 modes=None):
        """folder: where the session keeps its files; modes: other sizes the screen may be set to
        later, on Xorg's dummy driver (see XSession)."""
        self.name, self.wm_name = name, wm
        self.session = XSession(name, screen, depth, folder, modes)
        self.wm = None
        self.windows = XWindows(self.session, on_wait=lambda what: self.game.require_alive(what))
        self.input = None
        self.game = None

    def open(self):
        """Starts the X server and the window manager, and puts the parts together."""
        self.session.open()
        self.wm = start_window_manager(self.session, self.wm_name)
        self.input = XInput(self.session, self.windows, self.wm.close_box)
        self.game = Game(self.session, self.windows, self.input)
        return self

    def close(self):
        self.session.close()

    # Outside pytest (the installed-game check, the frame benchmark) a Desktop is a context.
    def __enter__(self):
        try:
            return self.open()
        except BaseException:
            self.close()
            raise

    def __exit__(self, *exc):
        self.close()
        return False

    def save_failure_shot(self, target):
        """Leaves a screenshot of the failing moment at target for a human to look at, and the
        game's last words in the log."""
        try:
            os.makedirs(os.path.dirname(target), exist_ok=True)
            self.session.save_screenshot(target)
            log(f"screenshot at failure: {target}")
        except Exception as exc:  # the original failure matters more than this one
            log(f"(no failure screenshot: {exc})")
        if self.game is not None:
            self.game.log_details()

    # What nearly every test uses, said once.

    def path(self, *parts):
        return self.session.path(*parts)

    @property
    def display(self):
        return self.session.display
