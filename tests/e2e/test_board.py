"""The dealt board on the real screen: centred picture, margins, turned tiles and loose frames."""

import pytest

from harness import GAME_H, GAME_W, Player, black_outside_picture, deal_board, diff


def margins_show_picture(shot, geom, fitted):
    """The parts of the picture beside the grid show the picture itself."""
    grid_w, grid_h = geom.cols * geom.tile, geom.rows * geom.tile
    margins = [(0, 0, geom.grid_x, geom.fh),
               (geom.grid_x + grid_w, 0, geom.fw, geom.fh),
               (0, 0, geom.fw, geom.grid_y),
               (0, geom.grid_y + grid_h, geom.fw, geom.fh)]
    checked = 0
    for x0, y0, x1, y1 in margins:
        # Leave out 2 pixels next to the grid and the picture's edge, where filters differ.
        x0, y0, x1, y1 = x0 + 2, y0 + 2, x1 - 2, y1 - 2
        if x1 - x0 < 4 or y1 - y0 < 4:
            continue
        want = fitted.crop((x0, y0, x1, y1))
        seen = shot.crop((geom.screen_x + x0, geom.screen_y + y0,
                          geom.screen_x + x1, geom.screen_y + y1))
        d = diff(seen, want)
        assert d < 12, f"the picture margin {(x0, y0, x1, y1)} differs from the picture by {d:.1f}"
        checked += 1
    assert checked > 0, "the test picture has no margin wide enough to check"


def loose_frames(shot, view, board, autosnap):
    """Every tile has the loose frame with AutoSnap on, and none has it with AutoSnap off."""
    for cell, (home, _) in board.items():
        framed = view.loose_frame(shot, cell, home)
        assert framed is not None, (
            f"cell {cell}: its edge is neither the tile's nor a loose frame "
            f"(edge {view.ring_mean(shot, cell, 0)}, "
            f"tile edge {view.home_ring_mean(home, 0)})")
        assert framed == autosnap, (
            f"cell {cell}: loose frame {'missing' if autosnap else 'drawn'} "
            f"with AutoSnap {'on' if autosnap else 'off'}")


# 2048 x 1366 halves exactly to 1024 x 683: 7 x 5 cells of 136, margins on every side.
# 600 x 880 becomes 524 x 768: 4 x 5 cells of 131, black bands left and right, picture margins
# above and below the grid.
# 1200 x 1760 is stored as 1760 x 1200 rows with EXIF orientation 6, as a camera stores a
# portrait: it stands upright and fits to 524 x 768, the same grid as the portrait above.
@pytest.mark.parametrize("name, source_size, difficulty, autosnap, stored_turned", [
    ("landscape", (2048, 1366), 5, True, False),
    ("portrait", (600, 880), 4, False, False),
    ("portrait-turned", (1200, 1760), 4, True, True),
], ids=["landscape", "portrait", "portrait-turned"])
def test_dealt_board(make_desktop, name, source_size, difficulty, autosnap, stored_turned):
    desk = make_desktop(name)
    game, view = deal_board(desk, f"board {name}", source_size, difficulty, autosnap, stored_turned)
    desk.input.park_pointer()
    # The first frames can shade the tile under the pointer before it is parked, and the parking,
    # done as the window appears, can reach the game only with its window's next event some frames
    # on (no crossing of its window comes then): read the board once no tile is shaded.
    board = Player(desk, game, view=view, autosnap=autosnap).read_board()
    shot = desk.windows.shot(game.wid)
    assert shot.size == (GAME_W, GAME_H), f"game client area is {shot.size}"

    black_outside_picture(shot, view.geom)
    margins_show_picture(shot, view.geom, view.fitted)
    assert view.read(shot) == board, "the board changed while it rested"
    loose_frames(shot, view, board, autosnap)
    turned = sum(1 for _, angle in board.values() if angle)
    moved = sum(1 for cell, (home, _) in board.items() if cell != home)
    print(f"{len(board)} tiles, {moved} away from home, {turned} turned")
    assert moved + turned > 0, "the dealt board is already solved"

    desk.input.activate(game.wid)
    code = desk.game.press_escape()
    assert code == 0, (
        f"Escape ended the game with exit code {code}; "
        f"stderr:\n{desk.game.stderr()}")
