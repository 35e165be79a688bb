"""The game on screens too small for its 1024 x 768 window and frame, with a desktop panel taking
a strip of the screen: the whole window, close box included, stays inside the work area, and a
whole game can be played by clicking the tiles where they appear on the screen."""

import os

import pytest
from PIL import Image, ImageChops

from board_view import BoardView, make_picture
from checks import TestFailure, wait_until
from game_driver import COMPLETION_TITLE, GAME_H, GAME_W, YAY_RECT, rect_centre
from test_play import MOVE_WAIT

PANEL_H = 32


def start_panel(desk, side):
    """A panel along one edge; returns the work area once the window manager leaves it out."""
    here = os.path.dirname(os.path.abspath(__file__))
    desk.session.start(["/usr/bin/python3", os.path.join(here, "dock_panel.py"), desk.display, side,
                str(PANEL_H)], stderr="panel.log")
    full = desk.session.screen_h

    def shrunk():
        area = desk.session.x.work_area()
        return area if area and area[3] == full - PANEL_H else None
    area = wait_until(shrunk, f"the work area to leave out the {side} panel", timeout=30)
    assert area[1] == (PANEL_H if side == "top" else 0), f"work area {area} with a {side} panel"
    return area


def check_inside_work_area(desk, game, area):
    """The outer frame inside the work area, and the client in the game's proportions, as large
    as the work area allows along its tighter side."""
    ax, ay, aw, ah = area

    def placed():
        x, y, w, h = desk.windows.geometry(game.wid)
        ext = desk.windows.frame_extents(game.wid)
        if ext is None:
            return None
        left, right, top, bottom = ext
        outer = (x - left, y - top, w + left + right, h + top + bottom)
        inside = (outer[0] >= ax and outer[1] >= ay and outer[0] + outer[2] <= ax + aw and
                  outer[1] + outer[3] <= ay + ah)
        return (outer, (w, h)) if inside else None
    try:
        outer, (w, h) = wait_until(placed, "the game window's frame inside the work area",
                                   timeout=10)
    except TestFailure:
        x, y, w, h = desk.windows.geometry(game.wid)
        pytest.fail(f"the game window's client {w}x{h} at {x},{y} with frame "
                    f"{desk.windows.frame_extents(game.wid)} (l, r, t, b) is not inside the work "
                    f"area {area} of the {desk.session.screen_w}x{desk.session.screen_h} screen")
    assert abs(w * GAME_H - h * GAME_W) <= max(GAME_W, GAME_H), (
        f"the shrunk client area {w}x{h} is not in the game's {GAME_W}:{GAME_H} proportions")
    assert outer[2] >= aw - 2 or outer[3] >= ah - 2, (
        f"the frame {outer[2]}x{outer[3]} is smaller than the work area {aw}x{ah} needs")


def wait_for_board(desk, view, shot):
    """The dealt board once every cell shows a tile. A window's outline that the window manager
    draws over the client's edge (KWin) makes a black window look drawn, so drawn is not enough."""
    def readable():
        desk.game.require_alive("the dealt board")
        try:
            return view.read(shot())
        except TestFailure:
            return None
    try:
        return wait_until(readable, "the dealt board", timeout=MOVE_WAIT, interval=0.2)
    except TestFailure:
        return view.read(shot())  # says which cell shows no tile


class ScreenRobot:
    """Plays by looking at the window as it is on the screen and clicking where the tiles are,
    mapping the game's own 1024 x 768 places by the client area's size."""

    def __init__(self, desk, game, view):
        self.desk, self.game, self.view = desk, game, view
        self.x, self.y, self.w, self.h = desk.windows.geometry(game.wid)
        self.board = None

    def shot(self):
        """The window as the game's own screen: scaled back to 1024 x 768."""
        return self.desk.windows.shot(self.game.wid).resize((GAME_W, GAME_H),
                                                           Image.Resampling.BILINEAR)

    def on_screen(self, x, y):
        return self.x + x * self.w // GAME_W, self.y + y * self.h // GAME_H

    def cell_shot(self, cell):
        """The cell's pixels as they are on the screen."""
        x, y, t, _ = self.view.geom.screen_rect(*cell)
        left, top = self.on_screen(x, y)
        right, bottom = self.on_screen(x + t, y + t)
        return self.desk.session.screenshot((left, top, right - left, bottom - top))

    def shows(self, cell, tile, shaded=None):
        return self.view.shows(self.shot(), cell, *tile, shaded=shaded)

    def wait_shows(self, cells_tiles, what):
        """Waits until each cell shows its tile on two screenshots in a row."""
        streak = [0]

        def twice():
            if self.won():
                return True
            shot = self.shot()
            ok = all(self.view.shows(shot, c, *t) for c, t in cells_tiles)
            streak[0] = streak[0] + 1 if ok else 0
            return streak[0] >= 2
        wait_until(twice, what, timeout=MOVE_WAIT)

    def won(self):
        return self.desk.windows.find(COMPLETION_TITLE) is not None

    def point_at(self, cell):
        """Puts the pointer on the cell's centre as the screen shows it; waits for the shade."""
        self.desk.input.move(*self.on_screen(*self.view.geom.screen_centre(*cell)))
        wait_until(lambda: self.shows(cell, self.board[cell], shaded=True),
                   f"the hover shade on cell {cell}", timeout=MOVE_WAIT)

    def press(self, cell, button):
        """Clicks the cell under the pointer and waits until it changes on the screen: picked up
        (left) or starting its turn (right)."""
        before = self.cell_shot(cell)
        self.desk.input.press(button)
        wait_until(lambda: self.won() or ImageChops.difference(self.cell_shot(cell),
                                                               before).getbbox(),
                   f"cell {cell} to answer the click", timeout=MOVE_WAIT)

    def swap(self, a, b):
        self.point_at(a)
        self.press(a, 1)
        self.point_at(b)
        self.desk.input.press(1)
        self.board[a], self.board[b] = self.board[b], self.board[a]
        self.wait_shows([(a, self.board[a]), (b, self.board[b])], f"cells {a} and {b} swapped")

    def turn(self, cell):
        home, angle = self.board[cell]
        self.point_at(cell)
        self.press(cell, 3)
        self.board[cell] = (home, (angle + 90) % 360)
        self.wait_shows([(cell, self.board[cell])], f"cell {cell} turned to {self.board[cell][1]}")

    def solve(self):
        self.desk.input.park_pointer()
        self.board = wait_for_board(self.desk, self.view, self.shot)
        moves = 0
        for cell in self.view.homes:
            if self.board[cell][0] != cell:
                self.swap(cell, next(c for c, (home, _) in self.board.items() if home == cell))
                moves += 1
            while self.board[cell][1] != 0:
                self.turn(cell)
                moves += 1
        return moves


@pytest.mark.parametrize("screen, side, wm", [
    pytest.param((1366, 768), "bottom", "openbox", id="laptop-1366x768-bottom-panel"),
    # KWin tells a window its frame only once it is shown, too late for the first fitting.
    pytest.param((1024, 768), "top", "kwin_x11", id="1024x768-top-panel-kwin"),
    pytest.param((800, 600), "bottom", "openbox", id="800x600-bottom-panel"),
])
def test_a_whole_game_on_a_small_screen(make_desktop, screen, side, wm):
    w, h = screen
    desk = make_desktop(f"small-{w}x{h}-{side}-{wm}", screen=screen, wm=wm)
    area = start_panel(desk, side)
    path = desk.path("pictures", "small.jpg")
    os.makedirs(os.path.dirname(path))
    # 1024 x 683 at the easiest difficulty: 3 x 2 tiles of 341, large enough to read and
    # click at any of these sizes.
    geom, fitted = make_picture(path, (1024, 683), 2)
    desk.game.start()
    desk.game.choose_file(path)
    desk.game.choose_difficulty(2)
    game = desk.game.window()
    check_inside_work_area(desk, game, area)

    robot = ScreenRobot(desk, game, BoardView(geom, fitted))
    assert robot.solve() > 0, "there was nothing to solve"
    dialog = desk.windows.wait(COMPLETION_TITLE, timeout=MOVE_WAIT)
    desk.windows.wait_drawn(dialog.wid, "the completion dialog")
    desk.input.click_in(dialog.wid, *rect_centre(YAY_RECT))
    desk.game.expect_exit_zero()

