"""A desktop's panel for the tests: a dock along the top or bottom edge of the screen that keeps
its strip to itself (_NET_WM_STRUT_PARTIAL), so that the window manager's work area leaves it out.
Runs until it is stopped.

    python3 dock_panel.py DISPLAY top|bottom HEIGHT
"""

import ctypes
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import xlib


def main(display_name, side, height):
    display = xlib.open_display(display_name)
    x11 = xlib.libs()[0]
    screen_w = x11.XDisplayWidth(display, 0)
    screen_h = x11.XDisplayHeight(display, 0)
    top = side == "top"
    y = 0 if top else screen_h - height
    # left, right, top, bottom, then the start and end of each strip along its edge.
    partial = [0, 0, height if top else 0, 0 if top else height, 0, 0, 0, 0,
               0, screen_w - 1 if top else 0, 0, 0 if top else screen_w - 1]
    xlib.show_dock(display, 0, y, screen_w, height, partial[:4], partial)
    event = xlib.XEvent()
    while True:
        x11.XNextEvent(display, ctypes.byref(event))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2], int(sys.argv[3]))
