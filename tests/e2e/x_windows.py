"""What the X session shows: its managed windows, their geometry and properties, and waits for a
window to appear, to be drawn or to change. Mixed into Desktop; the text parsing is in
window_props.
"""

from PIL import ImageChops

import window_props
from checks import WAIT, check, wait_until


class XWindows:
    def windows(self):
        result = window_props.parse_wmctrl_list(self.run("wmctrl", "-lG", check_rc=False))
        for w in result:
            self.seen_titles.add(w.title)
        return result

    def _note_windows(self):
        try:
            self.windows()
        except Exception:
            pass

    def find_window(self, title):
        for w in self.windows():
            if w.title == title:
                return w
        return None

    def wait_window(self, title, timeout=WAIT):
        """Waits until a window with exactly this title is managed and viewable; returns it."""
        def found():
            self._require_game_alive(f"window {title!r}")
            w = self.find_window(title)
            if w and self.is_viewable(w.wid):
                return w
            return None
        return wait_until(found, f"window {title!r}", timeout=timeout)

    def wait_window_gone(self, title, timeout=WAIT):
        wait_until(lambda: self.find_window(title) is None, f"window {title!r} to close",
                   timeout=timeout)

    def _require_game_alive(self, what):
        """Overridden where a game runs: waiting on a window of a game that has ended fails early."""

    def is_viewable(self, wid):
        return window_props.parse_viewable(self.run("xwininfo", "-id", hex(wid), check_rc=False))

    def client_geometry(self, wid):
        """(x, y, width, height) of the window's client area on the root window."""
        values = window_props.parse_client_geometry(self.run("xwininfo", "-id", hex(wid)))
        for label, value in zip(("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"),
                                values):
            check(value is not None, f"xwininfo gave no {label} for {wid:#x}")
        return values

    def frame_extents(self, wid):
        """(left, right, top, bottom) of the window manager's frame, or None."""
        return window_props.parse_frame_extents(self.xprop(wid, "_NET_FRAME_EXTENTS"))

    def motif_hints(self, wid):
        """(functions, decorations) as sets of names, None for a field the window leaves unset."""
        return window_props.parse_motif_hints(self.xprop(wid, "_MOTIF_WM_HINTS"))

    def allowed_actions(self, wid):
        return window_props.parse_allowed_actions(self.xprop(wid, "_NET_WM_ALLOWED_ACTIONS"))

    def size_hints(self, wid):
        """(min, max) sizes from WM_NORMAL_HINTS; either may be None."""
        return window_props.parse_size_hints(self.xprop(wid, "WM_NORMAL_HINTS"))

    def active_window(self):
        return window_props.parse_active_window(self.xprop_root("_NET_ACTIVE_WINDOW"))

    def window_shot(self, wid):
        return self.screenshot(self.client_geometry(wid))

    def wait_drawn(self, wid, what, timeout=WAIT):
        """Waits until the window's client area is drawn and stays unchanged; returns the image."""
        last = [None]

        def steady():
            self._require_game_alive(what)
            shot = self.window_shot(wid)
            extrema = shot.getextrema()
            drawn = any(lo != hi for lo, hi in extrema) or extrema[0][0] != 0
            same = last[0] is not None and ImageChops.difference(shot, last[0]).getbbox() is None
            last[0] = shot
            return shot if drawn and same else None
        return wait_until(steady, f"{what} drawn and steady", timeout=timeout, interval=0.1)

    def wait_changed(self, wid, before, what, timeout=10):
        def changed():
            shot = self.window_shot(wid)
            return shot if ImageChops.difference(shot, before).getbbox() else None
        return wait_until(changed, what, timeout=timeout)
