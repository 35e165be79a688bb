"""A whole game played with the mouse: read the deal, swap and turn tiles, press "Yay"."""

import pytest

from harness import (COMPLETION_TITLE, MOVE_WAIT, YAY_RECT, Player, check_completion_dialog,
                     deal_board, rect_centre)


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

    player = Player(desk, game, view=view, autosnap=autosnap)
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
    assert not desk.windows.find(COMPLETION_TITLE), "the completion dialog outlived the program"

