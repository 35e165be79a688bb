"""What the X session shows: its managed windows, their geometry and properties, and waits for a
window to appear, to be drawn or to change. Every title ever listed is remembered in seen_titles.
"""

from PIL import ImageChops

from .waits import WAIT, wait_until


class XWindows:
    def __init__(self, session, on_wait=lambda what: None):
        """on_wait(what) runs on every poll of a wait: it fails early when waiting is pointless
        (the game has ended)."""
        self.session = session
        self.on_wait = on_wait
        self.seen_titles = set()

    @property
    def x(self):
        return self.session.x

    def list(self):
        result = self.x.client_windows()
        self.seen_titles.update(w.title for w in result)
        return result

    def find(self, title):
        return next((w for w in self.list() if w.title == title), None)

    def wait(self, title, timeout=WAIT):
        """Waits until a window with exactly this title is managed and viewable; returns it."""
        def found():
            self.on_wait(f"window {title!r}")
            w = self.find(title)
            return w if w and self.is_viewable(w.wid) else None
        return wait_until(found, f"window {title!r}", timeout=timeout)

    def wait_gone(self, title, timeout=WAIT):
        wait_until(lambda: self.find(title) is None, f"window {title!r} to close", timeout=timeout)

    def is_viewable(self, wid):
        return bool(self.x.is_viewable(wid))

    def geometry(self, wid):
        """(x, y, width, height) of the window's client area on the root window."""
        values = self.x.client_geometry(wid)
        assert values is not None, f"window {wid:#x} is gone"
        return values

    def frame_extents(self, wid):
        return self.x.frame_extents(wid)

    def motif_hints(self, wid):
        return self.x.motif_hints(wid)

    def allowed_actions(self, wid):
        return self.x.allowed_actions(wid)

    def size_hints(self, wid):
        return self.x.size_hints(wid)

    def active(self):
        return self.x.active_window()

    def stacking(self):
        return self.x.stacking()

    def shot(self, wid):
        return self.session.screenshot(self.geometry(wid))

    def wait_drawn(self, wid, what, timeout=WAIT):
        """Waits until the window's client area is drawn and stays unchanged; returns the image."""
        last = [None]

        def steady():
            self.on_wait(what)
            shot = self.shot(wid)
            extrema = shot.getextrema()
            drawn = any(lo != hi for lo, hi in extrema) or extrema[0][0] != 0
            same = last[0] is not None and ImageChops.difference(shot, last[0]).getbbox() is None
            last[0] = shot
            return shot if drawn and same else None
        return wait_until(steady, f"{what} drawn and steady", timeout=timeout, interval=0.1)

    def changed(self, wid, before):
        """The window's client area now, when it differs from `before`; None when it does not."""
        shot = self.shot(wid)
        return shot if ImageChops.difference(shot, before).getbbox() else None

    def wait_changed(self, wid, before, what, timeout=10):
        return wait_until(lambda: self.changed(wid, before), what, timeout=timeout)
