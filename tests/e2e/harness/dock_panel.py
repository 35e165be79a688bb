"""A desktop's panel for the tests: a dock along the top or bottom edge of the screen that keeps
its strip to itself (_NET_WM_STRUT_PARTIAL), so that the window manager's work area leaves it out.
Runs until it is stopped.

    python3 -m harness.dock_panel DISPLAY top|bottom HEIGHT    (from tests/e2e)

start_panel(desk, side, height) runs it on a test's desktop.
"""

import os
import sys

from .x_display import XDisplay


def start_panel(desk, side, height):
    """Starts a panel along one edge of the desktop's screen; it is stopped with the session."""
    package_parent = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    env = dict(desk.session.env, PYTHONPATH=package_parent)
    return desk.session.start(["/usr/bin/python3", "-m", "harness.dock_panel", desk.display, side,
                               str(height)], stderr="panel.log", env=env)


def main(display_name, side, height):
    x = XDisplay(display_name)
    screen = x.d.screen()
    screen_w, screen_h = screen.width_in_pixels, screen.height_in_pixels
    top = side == "top"
    y = 0 if top else screen_h - height
    # left, right, top, bottom, then the start and end of each strip along its edge.
    partial = [0, 0, height if top else 0, 0 if top else height, 0, 0, 0, 0,
               0, screen_w - 1 if top else 0, 0, 0 if top else screen_w - 1]
    x.show_dock(0, y, screen_w, height, partial)
    while True:
        x.d.next_event()


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2], int(sys.argv[3]))
