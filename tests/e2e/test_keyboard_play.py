"""A whole game played with keys alone, the pointer parked off the window: the arrow keys move the
keyboard cell, Space and Return pick and swap, R turns, and Return closes the completion dialog."""

from harness import COMPLETION_TITLE, MOVE_WAIT, Player, deal_board


# 1024 x 683 at difficulty 3: 4 x 3 tiles of 227, shown pixel for pixel, so that every arrow's
# shade can be seen arrive. AutoSnap off, as a locked tile would hide the keyboard cell.
def test_play_to_the_end_with_keys(make_desktop):
    desk = make_desktop("keys")
    game, view = deal_board(desk, "play keys", (1024, 683), 3, autosnap=False)

    player = Player(desk, game, view=view, autosnap=False, keys=True)
    moves = player.solve()  # parks the pointer first
    print(f"solved in {moves} moves with keys")
    assert moves > 0, "there was nothing to solve"
    parked = (desk.session.screen_w - 1, desk.session.screen_h - 1)
    assert desk.session.x.pointer() == parked, "the pointer left its place off the window"

    dialog = desk.windows.wait(COMPLETION_TITLE, timeout=MOVE_WAIT)
    desk.windows.wait_drawn(dialog.wid, "the completion dialog")
    shot = player.shot()
    for cell in view.homes:
        assert not view.has_selection_frame(shot, cell), f"cell {cell} still has a red frame"
    desk.input.activate(dialog.wid)
    desk.input.key("Return")
    desk.game.expect_exit_zero()
    assert not desk.windows.find(COMPLETION_TITLE), "the completion dialog outlived the program"
