"""The player of every test: knows where the board's cells are on the screen at any scale and
window size, and points at, clicks, swaps and turns tiles as a person would, watching each move
happen on the screen: with the pointer and its buttons, or with keys alone (the arrow keys move
the keyboard cell, Space and Return pick, R turns).

The board's geometry is the game's own 1024 x 768 screen (board.Geometry); the player maps it onto
the game window as it is on the screen: pixel for pixel, doubled (or tripled) into whole-pixel
blocks, or shrunk to fit a small screen. Where the window shows the screen pixel for pixel or in
whole-pixel blocks, a tile at rest is compared pixel for pixel and its loose frame and the
selection frame are read; where it is shrunk, a tile is told by its look alone.
"""

from PIL import Image, ImageChops

import pytest

from .board import GAME_H, GAME_W
from .game import COMPLETION_TITLE
from .waits import poll_until, wait_until

MOVE_WAIT = 30  # seconds a move may take to show on a loaded machine


class Player:
    def __init__(self, desk, game, *, view=None, geom=None, autosnap=True, keys=False):
        """view: the BoardView of the dealt picture, for a player who reads the tiles; geom: the
        board's Geometry alone, for one who only clicks cells. autosnap: as chosen in the
        difficulty dialog. keys: points with the keyboard cell and clicks with keys, the pointer
        parked off the window; each arrow is watched until the shade reaches its cell (the game
        merges a key with the same one still waiting), which a locked tile never shows, so this
        player needs AutoSnap off."""
        self.desk, self.game, self.view, self.autosnap = desk, game, view, autosnap
        self.geom = view.geom if view is not None else geom
        assert self.geom is not None, "a player needs the board's geometry"
        assert not (keys and autosnap), "a player with keys can't follow its cell over locked tiles"
        self.keys, self.key_cell, self.picks = keys, None, 0
        self.board = None
        self.measure()

    def measure(self):
        """Takes the game window's place and size as they are now: at the start, and again after
        the window was fitted to a screen that changed."""
        self.x, self.y, self.w, self.h = self.desk.windows.geometry(self.game.wid)
        whole = self.w // GAME_W
        # How many device pixels a pixel of the game's screen takes, when it is a whole number.
        self.scale = whole if whole and (self.w, self.h) == (whole * GAME_W, whole * GAME_H) else None

    # Where things are.

    def to_screen(self, x, y):
        """The screen point of the game-screen pixel (x, y)."""
        return self.x + x * self.w // GAME_W, self.y + y * self.h // GAME_H

    def aim(self, cell):
        """Where the pointer goes to reach the cell: its centre; in a window doubled or more, the
        last device pixel of the cell's last pixel, where only a pointer mapped back by whole
        division lands in this cell rather than its neighbour."""
        if self.scale and self.scale > 1:
            x, y, t, _ = self.geom.screen_rect(*cell)
            return self.x + self.scale * (x + t) - 1, self.y + self.scale * (y + t) - 1
        return self.to_screen(*self.geom.screen_centre(*cell))

    def shot(self):
        """The game window as the game's own 1024 x 768 screen."""
        shot = self.desk.windows.shot(self.game.wid)
        if self.scale == 1:
            return shot
        if self.scale:
            return shot.reduce(self.scale)
        return shot.resize((GAME_W, GAME_H), Image.Resampling.BILINEAR)

    def cell_shot(self, cell):
        """The cell's pixels as they are on the screen."""
        x, y, t, _ = self.geom.screen_rect(*cell)
        left, top = self.to_screen(x, y)
        right, bottom = self.to_screen(x + t, y + t)
        return self.desk.session.screenshot((left, top, right - left, bottom - top))

    def won(self):
        """The completion dialog is up: it may cover cells, and the solved board is checked apart."""
        return self.desk.windows.find(COMPLETION_TITLE) is not None

    # Pointing and clicking, for tests that do not follow the tiles.

    def move_to(self, cell):
        self.desk.input.move(*self.aim(cell))

    def press(self, button=1):
        if not self.keys:
            self.desk.input.press(button)
            return
        if button == 3:
            self.desk.input.key("r")
            return
        # Both pick keys, in turn.
        self.picks += 1
        self.desk.input.key("space" if self.picks % 2 else "Return")

    def rest_on(self, cell):
        """Puts the pointer on the cell; returns the game window as it then looks, at rest."""
        self.move_to(cell)
        return self.desk.windows.wait_drawn(self.game.wid, f"the board with the pointer on {cell}")

    def click(self, cell, button=1):
        """Points at the cell, clicks it and waits until the game shows that it acted on the click."""
        before = self.rest_on(cell)
        self.press(button)
        self.desk.windows.wait_changed(self.game.wid, before, f"the game to act on a click at {cell}")

    def press_then_close(self, button):
        """Clicks where the pointer is with the game window's close request right behind."""
        self.desk.input.press_then_close(button, self.game.wid)

    def settle(self):
        """Waits until the board is at rest."""
        self.desk.windows.wait_drawn(self.game.wid, "the board at rest")

    # Playing: the player knows the board and watches each move end.

    def read_board(self, what="the dealt board"):
        """{cell: (home, angle)} once the steady board shows a tile in every cell. A window's
        outline that the window manager draws over the client's edge (KWin) makes a black window
        look drawn, so drawn is not enough."""
        self.desk.windows.wait_drawn(self.game.wid, what)

        def readable():
            self.desk.game.require_alive(what)
            return self.view.try_read(self.shot())[0]
        board = poll_until(readable, timeout=MOVE_WAIT, interval=0.2)
        return board or self.view.read(self.shot())  # says which cell shows no tile

    def point_at(self, cell):
        """Puts the pointer (or the keyboard cell) on the cell and waits until the game shades its
        tile."""
        if self.keys:
            self.walk_to(cell)
        else:
            self.move_to(cell)
        self.wait_hovered(cell)

    def walk_to(self, cell):
        """Moves the keyboard cell to the cell, one arrow at a time, each seen to arrive. The first
        arrow only shows it: at the top-left cell, the pointer being off the window."""
        if self.key_cell is None:
            self.desk.input.key("Right")
            self.key_cell = (0, 0)
            self.wait_hovered(self.key_cell)
        while self.key_cell != cell:
            (c, r), (tc, tr) = self.key_cell, cell
            if c != tc:
                key, self.key_cell = ("Right", (c + 1, r)) if tc > c else ("Left", (c - 1, r))
            else:
                key, self.key_cell = ("Down", (c, r + 1)) if tr > r else ("Up", (c, r - 1))
            self.desk.input.key(key)
            self.wait_hovered(self.key_cell)

    def wait_hovered(self, cell):
        home, angle = self.board[cell]
        if self.scale:
            hovered = lambda: self.view.is_hovered(self.shot(), cell, home, angle)
        else:
            hovered = lambda: self.view.shows(self.shot(), cell, home, angle, shaded=True)
        wait_until(hovered, f"the hover shade on cell {cell}", timeout=MOVE_WAIT)

    def wait_steady(self, condition, what):
        """Waits until condition holds on two screenshots in a row, so a passing frame can't fool
        it."""
        streak = [0]

        def twice():
            streak[0] = streak[0] + 1 if condition() else 0
            return streak[0] >= 2
        wait_until(twice, what, timeout=MOVE_WAIT)

    def press_cell(self, cell, button):
        """Clicks the cell under the pointer and waits until it changes on the screen: picked up
        (left) or starting its turn (right)."""
        before = self.cell_shot(cell)
        self.press(button)
        wait_until(lambda: self.won() or ImageChops.difference(self.cell_shot(cell),
                                                               before).getbbox(),
                   f"cell {cell} to answer the click", timeout=MOVE_WAIT)

    def shows_all(self, cells_tiles):
        """True when each cell shows its tile (shaded or not), or the game is won."""
        if self.won():
            return True
        shot = self.shot()
        return all(self.view.shows(shot, c, *t) for c, t in cells_tiles)

    def settle_tile(self, cell, pointer_here):
        """Checks the tile that just came to rest: with AutoSnap on, a tile home and upright locks
        (its loose frame goes, the pointer no longer shades it) and any other keeps its frame."""
        home, angle = self.board[cell]
        framed = self.autosnap and (home, angle) != (cell, 0)

        def looks_right():
            if self.won():
                return True
            shot = self.shot()
            if self.view.loose_frame(shot, cell, home) != framed:
                return False
            return not pointer_here or self.view.is_hovered(shot, cell, home, angle) == (
                framed or not self.autosnap)
        wait_until(looks_right, f"cell {cell} at rest: loose frame {framed}, "
                                f"{'free' if framed or not self.autosnap else 'locked'}",
                   timeout=MOVE_WAIT)

    def swap(self, a, b):
        view = self.view
        tile_a, tile_b = self.board[a], self.board[b]
        self.point_at(a)
        if not self.scale:
            self.press_cell(a, 1)
            self.point_at(b)
            self.press(1)
            self.board[a], self.board[b] = tile_b, tile_a
            self.wait_steady(lambda: self.shows_all([(a, tile_b), (b, tile_a)]),
                             f"cells {a} and {b} swapped")
            return
        self.press(1)
        wait_until(lambda: view.has_selection_frame(self.shot(), a),
                   f"the selection frame on cell {a}", timeout=MOVE_WAIT)
        self.point_at(b)
        self.press(1)

        def landed():
            if self.won():
                return True
            shot = self.shot()
            return (view.at_rest(shot, a, *tile_b) and view.at_rest(shot, b, *tile_a) and
                    not view.has_selection_frame(shot, a) and not view.has_selection_frame(shot, b))
        self.wait_steady(landed, f"the swap of cells {a} and {b} to end")
        self.board[a], self.board[b] = tile_b, tile_a
        self.settle_tile(a, pointer_here=False)
        self.settle_tile(b, pointer_here=True)

    def turn(self, cell):
        home, angle = self.board[cell]
        target = (angle + 90) % 360
        self.point_at(cell)
        if not self.scale:
            self.press_cell(cell, 3)
            self.board[cell] = (home, target)
            self.wait_steady(lambda: self.shows_all([(cell, (home, target))]),
                             f"cell {cell} turned to {target}")
            return
        self.press(3)
        self.wait_steady(lambda: self.won() or self.view.at_rest(self.shot(), cell, home, target),
                         f"the tile in cell {cell} to turn to {target}")
        self.board[cell] = (home, target)
        self.settle_tile(cell, pointer_here=True)

    def finish(self):
        """Puts every tile home, then turns it upright; returns the number of moves made."""
        moves = 0
        for cell in self.view.homes:
            if self.won() and any(v != (c, 0) for c, v in self.board.items()):
                pytest.fail(f"the completion dialog opened before the picture was whole: "
                            f"{self.board}")
            if self.board[cell][0] != cell:
                source = next(c for c, (home, _) in self.board.items() if home == cell)
                self.swap(cell, source)
                moves += 1
            while self.board[cell][1] != 0:
                self.turn(cell)
                moves += 1
        return moves

    def solve(self):
        """Reads the dealt board with the pointer parked, then plays it to the end; returns the
        number of moves made."""
        self.desk.input.park_pointer()
        if self.keys:
            self.desk.input.activate(self.game.wid)
        self.board = self.read_board()
        return self.finish()
