"""Drives the real program on a private X server: Xvfb, openbox, xdotool, screenshots.

Every test script opens one Desktop (its own display, its own window manager) and starts the
game in it; leaving the `with` block stops every process it started, whatever happened.

Desktop is put together from one piece per concern, each in its own module:
  x_session      the X server, the window manager, their environment, screenshots
  x_windows      managed windows, their geometry and properties, waits for drawing
  window_props   parsing of wmctrl, xwininfo and xprop output
  x_input        keys, pointer and clicks through xdotool and the window manager
  game_driver    starting the game and going through its dialogs
  window_checks  checks of a window's frame
  checks         failing, waiting, reporting and image comparisons
  processes      the one place that starts and stops processes
  xlib           the one ctypes binding of libX11, XTest and XInput
Tests import from here; every name below stays available under this module.
"""

from PIL import Image, ImageChops, ImageStat  # noqa: F401  (tests take ImageChops from here)

from checks import (POLL, WAIT, TestFailure, check, fail, log, main, mean_diff,  # noqa: F401
                    region_differs, wait_until)
from game_driver import (BUTTON_H, BUTTON_W, BUTTON_X, CHECKBOX_RECT, COMPLETION_TITLE,  # noqa: F401
                         DIFFICULTY_LABELS, DIFFICULTY_TITLE, FILE_DIALOG_TITLE, GAME_H, GAME_TITLE,
                         GAME_W, YAY_RECT, GameDriver, difficulty_button_rect, rect_centre)
from processes import game_binary, source_dir  # noqa: F401
from processes import stop as _stop  # noqa: F401
from window_checks import WindowChecks
from window_props import MWM_DECOR, MWM_FUNC, Window, effective_mwm  # noqa: F401
from x_input import XInput
from x_session import SCREEN_H, SCREEN_W, XSession  # noqa: F401
from x_windows import XWindows
from xlib import Grabber as _XGrabber  # noqa: F401
from xlib import XImage as _XImage  # noqa: F401


class Desktop(GameDriver, WindowChecks, XInput, XWindows, XSession):
    """A private X display with openbox; starts the game and cleans up everything it started."""
