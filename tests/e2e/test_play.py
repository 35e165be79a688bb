"""A whole game played with the mouse: read the deal, swap and turn tiles, press "Yay"."""

import pytest

from board_view import deal_board
from checks import fail, wait_until
from game_driver import COMPLETION_TITLE, YAY_RECT, rect_centre

MOVE_WAIT = 30


def wait_steady(condition, what):
    """Waits until condition holds on two screenshots in a row, so a passing frame can't fool it."""
    streak = [0]

    def twice():
        streak[0] = streak[0] + 1 if condition() else 0
        return streak[0] >= 2
    wait_until(twice, what, timeout=MOVE_WAIT)


class Player:
    """Plays the board as a person would: point, wait for the shade, click, watch it happen."""

    def __init__(self, desk, game, view, autosnap):
        self.desk, self.game, self.view, self.autosnap = desk, game, view, autosnap
        self.origin = desk.windows.geometry(game.wid)[:2]
        self.board = None

    def shot(self):
        return self.desk.windows.shot(self.game.wid)

    def point_at(self, cell):
        """Puts the pointer on the cell's centre and waits until the game shades that tile."""
        x, y = self.view.geom.screen_centre(*cell)
        self.desk.input.move(self.origin[0] + x, self.origin[1] + y)
        home, angle = self.board[cell]
        wait_until(lambda: self.view.is_hovered(self.shot(), cell, home, angle),
                   f"the hover shade on cell {cell}", timeout=MOVE_WAIT)

    def won(self):
        """The completion dialog is up: it may cover cells, and the solved board is checked apart."""
        return self.desk.windows.find(COMPLETION_TITLE) is not None

    def settle(self, cell, pointer_here):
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
        self.point_at(a)
        self.desk.input.press(1)
        wait_until(lambda: view.has_selection_frame(self.shot(), a),
                   f"the selection frame on cell {a}", timeout=MOVE_WAIT)
        self.point_at(b)
        self.desk.input.press(1)
        tile_a, tile_b = self.board[a], self.board[b]

        def landed():
            if self.won():
                return True
            shot = self.shot()
            return (view.at_rest(shot, a, *tile_b) and view.at_rest(shot, b, *tile_a) and
                    not view.has_selection_frame(shot, a) and not view.has_selection_frame(shot, b))
        wait_steady(landed, f"the swap of cells {a} and {b} to end")
        self.board[a], self.board[b] = tile_b, tile_a
        self.settle(a, pointer_here=False)
        self.settle(b, pointer_here=True)

    def turn(self, cell):
        home, angle = self.board[cell]
        target = (angle + 90) % 360
        self.point_at(cell)
        self.desk.input.press(3)
        wait_steady(lambda: self.won() or self.view.at_rest(self.shot(), cell, home, target),
                    f"the tile in cell {cell} to turn to {target}")
        self.board[cell] = (home, target)
        self.settle(cell, pointer_here=True)

    def solve(self):
        """Puts every tile home, then turns it upright; returns the number of moves made."""
        self.desk.input.park_pointer()
        self.board = self.view.read(self.desk.windows.wait_drawn(self.game.wid, "the dealt board"))
        moves = 0
        for cell in self.view.homes:
            if self.won() and any(v != (c, 0) for c, v in self.board.items()):
                fail(f"the completion dialog opened before the picture was whole: {self.board}")
            if self.board[cell][0] != cell:
                source = next(c for c, (home, _) in self.board.items() if home == cell)
                self.swap(cell, source)
                moves += 1
            while self.board[cell][1] != 0:
                self.turn(cell)
                moves += 1
        return moves


def check_completion_dialog(desk, game, dialog):
    """180 x 70 client area, frame centred over the game window's frame, no close box or menu."""
    gx, gy, gw, gh = desk.windows.geometry(game.wid)
    gl, gr, gt, gb = desk.windows.frame_extents(game.wid)
    game_left, game_top, game_w, game_h = gx - gl, gy - gt, gw + gl + gr, gh + gt + gb

    def centred():
        x, y, w, h = desk.windows.geometry(dialog.wid)
        ext = desk.windows.frame_extents(dialog.wid)
        if (w, h) != (180, 70) or ext is None:
            return None
        left, right, top, bottom = ext
        ow, oh = w + left + right, h + top + bottom
        want = (max(0, game_left + int((game_w - ow) / 2)), max(0, game_top + int((game_h - oh) / 2)))
        return (x - left, y - top) == want
    wait_until(centred, "a 180 x 70 completion dialog centred over the game window", timeout=10)
    functions, decorations = desk.windows.motif_hints(dialog.wid)
    assert functions is not None and not functions & {"close", "minimize", "maximize", "resize"}, (
        f"completion dialog Motif functions {functions}: expected no close/minimise/maximise/resize")
    assert decorations is not None and "menu" not in decorations, (
        f"completion dialog Motif decorations {decorations}: expected no window menu")
    actions = desk.windows.allowed_actions(dialog.wid)
    # openbox keeps minimise and close on every dialog whatever the hints ask (see check_frame).
    assert not actions & {"MAXIMIZE_HORZ", "MAXIMIZE_VERT", "RESIZE"}, (
        f"the window manager offers {sorted(actions)} on the completion dialog")


# Both pictures have the fitted size already, so the game shows them pixel for pixel and a tile at
# rest can be told from one a degree short of its turn. 1024 x 683: 4 x 3 tiles of 227; a portrait
# at the easiest difficulty, 512 x 768: 2 x 3 tiles of 256.
@pytest.mark.parametrize("name, source_size, difficulty, autosnap", [
    ("autosnap", (1024, 683), 3, True),
    ("noautosnap", (512, 768), 2, False),
], ids=["autosnap", "noautosnap"])
def test_play_to_the_end(make_desktop, name, source_size, difficulty, autosnap):
    desk = make_desktop(name)
    game, view = deal_board(desk, f"play {name}", source_size, difficulty, autosnap)

    player = Player(desk, game, view, autosnap)
    moves = player.solve()
    print(f"solved in {moves} moves")
    assert moves > 0, "there was nothing to solve"

    dialog = desk.windows.wait(COMPLETION_TITLE, timeout=MOVE_WAIT)
    desk.windows.wait_drawn(dialog.wid, "the completion dialog")
    # The solved picture stays on the game window: every tile home, upright, no frames
    # (cells under the dialog are left out).
    shot = desk.windows.shot(game.wid)
    gx, gy, _, _ = desk.windows.geometry(game.wid)
    dx, dy, dw, dh = desk.windows.geometry(dialog.wid)
    left, right, top, bottom = desk.windows.frame_extents(dialog.wid) or (0, 0, 0, 0)
    covered = (dx - left - gx, dy - top - gy, dx + dw + right - gx, dy + dh + bottom - gy)
    for cell in view.homes:
        x, y, t, _ = view.geom.screen_rect(*cell)
        if x < covered[2] and covered[0] < x + t and y < covered[3] and covered[1] < y + t:
            continue
        assert view.at_rest(shot, cell, cell, 0, shaded=False), (
            f"cell {cell} does not show its own tile upright and unshaded under the dialog")
        assert not view.has_selection_frame(shot, cell), f"cell {cell} still has a red frame"
    check_completion_dialog(desk, game, dialog)

    desk.input.click_in(dialog.wid, *rect_centre(YAY_RECT))
    desk.game.expect_exit_zero()
    if desk.windows.find(COMPLETION_TITLE):
        fail("the completion dialog outlived the program")

