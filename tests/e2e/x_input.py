"""Input as a person gives it, through the window manager and xdotool: focus, keys, pointer moves
and clicks. Mixed into Desktop.
"""

import window_props
from checks import wait_until


class XInput:
    def activate(self, wid):
        self.run("wmctrl", "-i", "-a", hex(wid))
        wait_until(lambda: self.active_window() == wid, f"window {wid:#x} to be active", timeout=10)

    def key(self, *keys):
        self.run("xdotool", "key", "--clearmodifiers", *keys)

    def key_down(self, key):
        self.run("xdotool", "keydown", key)

    def key_up(self, key):
        self.run("xdotool", "keyup", key)

    def put_on_clipboard(self, text):
        """Makes an xclip of this session own the clipboard with text, and waits until a paste
        would get it. It is stopped with the session."""
        name = f"clipboard-{len(self.procs)}.txt"
        with open(self.path(name), "w") as f:
            f.write(text)
        self.start(["xclip", "-quiet", "-selection", "clipboard", self.path(name)])
        wait_until(lambda: self.run("xclip", "-o", "-selection", "clipboard",
                                    check_rc=False) == text,
                   "the clipboard to hold the text", timeout=10)

    def move(self, x, y):
        self.run("xdotool", "mousemove", str(x), str(y))
        wait_until(lambda: self.pointer() == (x, y), f"the pointer at {x},{y}", timeout=10)

    def pointer(self):
        return window_props.parse_pointer(self.run("xdotool", "getmouselocation", "--shell"))

    def click(self, x, y, button=1):
        """Moves the pointer to (x, y) on the screen, holds it still and clicks."""
        self.move(x, y)
        self.run("xdotool", "click", str(button))

    def click_in(self, wid, x, y, button=1):
        cx, cy, _, _ = self.client_geometry(wid)
        self.click(cx + x, cy + y, button)

    def click_close_box(self, wid):
        """Clicks the close box at the right end of the window manager's title bar."""
        x, y, w, _ = self.client_geometry(wid)
        left, right, top, _ = self.frame_extents(wid)
        self.click(x + w + right - self.wm.close_box, y - top + top // 2)

    def close_window(self, wid):
        """Asks the window manager to close the window, as its close box does."""
        self.run("wmctrl", "-i", "-c", hex(wid))
