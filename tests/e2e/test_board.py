"""The dealt board on the real screen: centred picture, margins, turned tiles and loose frames."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from harness import GAME_H, GAME_W, Desktop, check, main
from board_view import deal_board, diff


def black_outside_picture(shot, geom):
    """Every pixel around the fitted picture is black."""
    x0, y0 = geom.screen_x, geom.screen_y
    x1, y1 = x0 + geom.fw, y0 + geom.fh
    bands = [(0, 0, GAME_W, y0), (0, y1, GAME_W, GAME_H), (0, y0, x0, y1), (x1, y0, GAME_W, y1)]
    for band in bands:
        if band[2] <= band[0] or band[3] <= band[1]:
            continue
        extrema = shot.crop(band).getextrema()
        brightest = max(hi for _, hi in extrema)
        check(brightest <= 8, f"the screen around the picture is not black in {band}: "
                              f"brightest channel {brightest}")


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
        check(d < 12, f"the picture margin {(x0, y0, x1, y1)} differs from the picture by {d:.1f}")
        checked += 1
    check(checked > 0, "the test picture has no margin wide enough to check")


def loose_frames(shot, view, board, autosnap):
    """Every tile has the loose frame with AutoSnap on, and none has it with AutoSnap off."""
    for cell, (home, _) in board.items():
        framed = view.loose_frame(shot, cell, home)
        check(framed is not None, f"cell {cell}: its edge is neither the tile's nor a loose frame "
                                  f"(edge {view.ring_mean(shot, cell, 0)}, "
                                  f"tile edge {view.home_ring_mean(home, 0)})")
        check(framed == autosnap, f"cell {cell}: loose frame {'missing' if autosnap else 'drawn'} "
                                  f"with AutoSnap {'on' if autosnap else 'off'}")


def run_board_check(name, source_size, difficulty, autosnap, stored_turned=False):
    with Desktop(name) as desk:
        game, view = deal_board(desk, f"board {name}", source_size, difficulty, autosnap, stored_turned)
        desk.park_pointer()
        shot = desk.wait_drawn(game.wid, "the dealt board")
        check(shot.size == (GAME_W, GAME_H), f"game client area is {shot.size}")

        black_outside_picture(shot, view.geom)
        margins_show_picture(shot, view.geom, view.fitted)
        board = view.read(shot)
        loose_frames(shot, view, board, autosnap)
        turned = sum(1 for _, angle in board.values() if angle)
        moved = sum(1 for cell, (home, _) in board.items() if cell != home)
        print(f"{len(board)} tiles, {moved} away from home, {turned} turned")
        check(moved + turned > 0, "the dealt board is already solved")

        desk.activate(game.wid)
        code = desk.press_escape()
        check(code == 0, f"Escape ended the game with exit code {code}; "
                         f"stderr:\n{desk.game_stderr()}")


def test_landscape_board_with_autosnap():
    # 2048 x 1366 halves exactly to 1024 x 683: 7 x 5 cells of 136, margins on every side.
    run_board_check("landscape", (2048, 1366), 5, autosnap=True)


def test_portrait_board_without_autosnap():
    # 600 x 880 becomes 524 x 768: 4 x 5 cells of 131, black bands left and right,
    # picture margins above and below the grid.
    run_board_check("portrait", (600, 880), 4, autosnap=False)


def test_portrait_stored_turned_by_exif():
    # Stored as 1760 x 1200 rows with EXIF orientation 6, as a camera stores a portrait: it stands
    # upright as 1200 x 1760 and fits to 524 x 768, the same grid as the portrait above.
    run_board_check("portrait-turned", (1200, 1760), 4, autosnap=True, stored_turned=True)


if __name__ == "__main__":
    main([test_landscape_board_with_autosnap, test_portrait_board_without_autosnap,
          test_portrait_stored_turned_by_exif])
