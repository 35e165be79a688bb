"""Input as a person gives it, all through the session's python-xlib connection: keys, pointer
moves and clicks faked by XTest, and the requests a taskbar sends the window manager (EWMH client
messages) to activate or close a window. The clipboard is held by xclip, a process of its own, as
a selection owner must answer every paste for as long as it lasts.
"""

import time

from .waits import wait_until
from .x_display import XDisplay

# The modifier names of key chords ("ctrl+l", "shift+Tab") and the keys that hold them.
MODIFIERS = {"ctrl": "Control_L", "shift": "Shift_L", "alt": "Alt_L", "super": "Super_L"}


class XInput:
    def __init__(self, session, windows, close_box):
        """close_box: how far left of the frame's right edge the theme puts the close box."""
        self.session, self.windows, self.close_box = session, windows, close_box

    @property
    def x(self):
        return self.session.x

    def activate(self, wid):
        self.x.activate(wid)
        wait_until(lambda: self.windows.active() == wid, f"window {wid:#x} to be active",
                   timeout=10)

    def _keycode(self, name):
        code = self.x.keycode(MODIFIERS.get(name, name))
        assert code, f"no key of the keyboard gives {name!r}"
        return code

    def key(self, *chords):
        """Presses and releases each chord in turn: a key name as X calls it ("Return", "Tab"), or
        modifiers and a key joined by "+" ("ctrl+l", "shift+Tab")."""
        for chord in chords:
            codes = [self._keycode(name) for name in chord.split("+")]
            for code in codes:
                self.x.fake_key(code, down=True)
            for code in reversed(codes):
                self.x.fake_key(code, down=False)
            self.x.d.sync()

    def key_down(self, name):
        self.x.fake_key(self._keycode(name), down=True)
        self.x.d.sync()

    def key_up(self, name):
        self.x.fake_key(self._keycode(name), down=False)
        self.x.d.sync()

    def put_on_clipboard(self, text):
        """Makes an xclip of this session own the clipboard with text, and waits until a paste
        would get it. It is stopped with the session."""
        name = f"clipboard-{len(self.session.procs)}.txt"
        with open(self.session.path(name), "w") as f:
            f.write(text)
        self.session.start(["xclip", "-quiet", "-selection", "clipboard", self.session.path(name)])
        wait_until(lambda: self.session.run("xclip", "-o", "-selection", "clipboard",
                                            check_rc=False) == text,
                   "the clipboard to hold the text", timeout=10)

    def move(self, x, y):
        self.x.fake_motion(x, y)
        wait_until(lambda: self.x.pointer() == (x, y), f"the pointer at {x},{y}", timeout=10)

    def press(self, button=1):
        """Clicks wherever the pointer is: the button goes down, and up once the X server has
        taken the press."""
        self.x.fake_button(button, down=True)
        self.x.fake_button(button, down=False)

    def press_then_close(self, button, wid, timeout=10.0):
        """Clicks, and as soon as the X server has handed the release out, sends the window the
        close request that its close box makes the window manager send (WM_DELETE_WINDOW). The
        server takes faked input in its own time, so a request sent at once could overtake the
        click; after the raw release event it lands right behind the release. A connection of
        its own watches for that release, so that no other event stands in its queue."""
        fast = XDisplay(self.session.display)
        try:
            fast.watch_raw_releases()
            fast.fake_click(button)
            deadline = time.monotonic() + timeout
            while not fast.raw_release_pending():
                assert time.monotonic() < deadline, "the X server never handed out the release"
                time.sleep(0.001)
            fast.send_close_request(wid)
        finally:
            fast.close()

    def click(self, x, y, button=1):
        """Moves the pointer to (x, y) on the screen, holds it still and clicks."""
        self.move(x, y)
        self.press(button)

    def click_in(self, wid, x, y, button=1):
        cx, cy, _, _ = self.windows.geometry(wid)
        self.click(cx + x, cy + y, button)

    def click_close_box(self, wid):
        """Clicks the close box at the right end of the window manager's title bar."""
        x, y, w, _ = self.windows.geometry(wid)
        left, right, top, _ = self.windows.frame_extents(wid)
        self.click(x + w + right - self.close_box, y - top + top // 2)

    def close_window(self, wid):
        """Asks the window manager to close the window, as its close box does."""
        self.x.close_window(wid)

    def park_pointer(self):
        """Moves the pointer off the game window so that no tile is shaded."""
        self.move(self.session.screen_w - 1, self.session.screen_h - 1)
