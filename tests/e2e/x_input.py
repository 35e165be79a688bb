"""Input as a person gives it, through the window manager and xdotool: focus, keys, pointer moves
and clicks.
"""

from checks import wait_until


class XInput:
    def __init__(self, session, windows, close_box):
        """close_box: how far left of the frame's right edge the theme puts the close box."""
        self.session, self.windows, self.close_box = session, windows, close_box

    def activate(self, wid):
        self.session.run("wmctrl", "-i", "-a", hex(wid))
        wait_until(lambda: self.windows.active() == wid, f"window {wid:#x} to be active",
                   timeout=10)

    def key(self, *keys):
        self.session.run("xdotool", "key", "--clearmodifiers", *keys)

    def key_down(self, key):
        self.session.run("xdotool", "keydown", key)

    def key_up(self, key):
        self.session.run("xdotool", "keyup", key)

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
        self.session.run("xdotool", "mousemove", str(x), str(y))
        wait_until(lambda: self.session.x.pointer() == (x, y), f"the pointer at {x},{y}",
                   timeout=10)

    def press(self, button=1):
        """Clicks wherever the pointer is."""
        self.session.run("xdotool", "click", str(button))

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
        self.session.run("wmctrl", "-i", "-c", hex(wid))

    def park_pointer(self):
        """Moves the pointer off the game window so that no tile is shaded."""
        self.move(self.session.screen_w - 1, self.session.screen_h - 1)
