"""The harness of the end-to-end tests: the real game on a private X desktop, driven as a person
would. Test modules import from here (and pytest), never from each other.

  desktop         Desktop: an X session, its window manager, windows, input and the game
  session         Xvfb (or Xorg's dummy driver, for a screen that changes size) on a display of
                  its own, the session's environment, processes and folder
  window_manager  the window managers of Linux desktops, started as their desktops run them
  windows         managed windows, their geometry and properties, waits for drawing
  x_input         keys, pointer and clicks through XTest; activate and close through EWMH
  x_display       the one python-xlib connection under windows and x_input
  game            the game's process, its titles and controls, its file and difficulty dialogs
  board           test pictures, the board's geometry and reading tiles off a screenshot
  player          Player: points at, clicks, swaps and turns cells at any scale and window size
  frames          checks of a window's frame: size, centring, the boxes the window manager offers
  flows           ways through the game many tests take: folders, pictures, the error dialog
  files           odd files for the fault tests: huge, lying or hostile JPEGs, WAVE files
  sound           the game's sound output through SDL's disk driver
  storage         slow and stalled storage through FUSE, and the game's progress bar
  dock_panel      a desktop panel that keeps a strip of the screen
  processes       starting and stopping processes; where the source, build and game are
  waits           wait_until and poll_until: condition-based waits with time-outs
"""

from .board import (GAME_H, GAME_W, BoardView, Geometry, black_outside_picture, diff,
                    fitted_size, make_picture, turn_clockwise)
from .desktop import Desktop
from .dock_panel import start_panel
from .files import (copy_turned_by_exif, folder_listing, write_jpeg_claiming, write_large_jpeg,
                    write_scan_bomb, write_wave)
from .flows import (deal_board, escape_ends_with_zero, expect_refusal, message_dialogs,
                    picture_for, play_folder, put_letters_on_keys, to_board, wait_message_dialog)
from .frames import centred_corner, check_completion_dialog, check_frame
from .game import (CHECKBOX_RECT, COMPLETION_TITLE, DIFFICULTY_LABELS, DIFFICULTY_TITLE,
                   FILE_DIALOG_TITLE, GAME_TITLE, YAY_RECT, Game, difficulty_button_rect,
                   make_any_picture, rect_centre, start_to_game_window)
from .player import MOVE_WAIT, Player
from .processes import build_dir, game_binary, sanitized_build, source_dir
from .session import SCREEN_H, SCREEN_W, XSession, desktop_env
from .sound import AudioTap
from .storage import bar_fill, served_slowly
from .waits import POLL, WAIT, log, poll_until, wait_until
from .window_manager import WINDOW_MANAGERS
from .x_display import XDisplay
from .x_input import XInput
