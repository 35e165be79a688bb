"""The game on screens too small for its 1024 x 768 window and frame, with a desktop panel taking
a strip of the screen: the whole window, close box included, stays inside the work area, and a
whole game can be played by clicking the tiles where they appear on the screen."""

import os

import pytest

from harness import (COMPLETION_TITLE, GAME_H, GAME_W, MOVE_WAIT, YAY_RECT, BoardView, Player,
                     make_picture, poll_until, rect_centre, start_panel, wait_until)

PANEL_H = 32


def panel_work_area(desk, side):
    """A panel along one edge; returns the work area once the window manager leaves it out."""
    start_panel(desk, side, PANEL_H)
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
    found = poll_until(placed, timeout=10)
    if not found:
        x, y, w, h = desk.windows.geometry(game.wid)
        pytest.fail(f"the game window's client {w}x{h} at {x},{y} with frame "
                    f"{desk.windows.frame_extents(game.wid)} (l, r, t, b) is not inside the work "
                    f"area {area} of the {desk.session.screen_w}x{desk.session.screen_h} screen")
    outer, (w, h) = found
    assert abs(w * GAME_H - h * GAME_W) <= max(GAME_W, GAME_H), (
        f"the shrunk client area {w}x{h} is not in the game's {GAME_W}:{GAME_H} proportions")
    assert outer[2] >= aw - 2 or outer[3] >= ah - 2, (
        f"the frame {outer[2]}x{outer[3]} is smaller than the work area {aw}x{ah} needs")


@pytest.mark.parametrize("screen, side, wm", [
    pytest.param((1366, 768), "bottom", "openbox", id="laptop-1366x768-bottom-panel"),
    # KWin tells a window its frame only once it is shown, too late for the first fitting.
    pytest.param((1024, 768), "top", "kwin_x11", id="1024x768-top-panel-kwin"),
    pytest.param((800, 600), "bottom", "openbox", id="800x600-bottom-panel"),
])
def test_a_whole_game_on_a_small_screen(make_desktop, screen, side, wm):
    w, h = screen
    desk = make_desktop(f"small-{w}x{h}-{side}-{wm}", screen=screen, wm=wm)
    area = panel_work_area(desk, side)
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

    # The player clicks where the shrunk window shows the tiles.
    player = Player(desk, game, view=BoardView(geom, fitted), autosnap=True)
    assert player.solve() > 0, "there was nothing to solve"
    dialog = desk.windows.wait(COMPLETION_TITLE, timeout=MOVE_WAIT)
    desk.windows.wait_drawn(dialog.wid, "the completion dialog")
    desk.input.click_in(dialog.wid, *rect_centre(YAY_RECT))
    desk.game.expect_exit_zero()

