"""The game under the window managers that Linux desktops ship: the frames of its windows (shown
at once, or made ahead while the player takes their time over the difficulty dialog), the
ways out of it, and a whole game to "Yay" with the completion dialog on top and holding the
keyboard.

Each case is named by its window manager (see WINDOW_MANAGERS in window_manager), so that
`-k openbox` tries that desktop alone; CTest runs one entry per window manager.
"""

import pytest

from PIL import ImageChops

from harness import (COMPLETION_TITLE, GAME_H, GAME_W, MOVE_WAIT, WINDOW_MANAGERS, YAY_RECT,
                     Player, check_completion_dialog, check_frame, deal_board, make_any_picture,
                     XDisplay, poll_until, rect_centre, start_to_game_window, wait_until)

# How the player answers the completion dialog under each desktop: its button clicked, or Return
# pressed straight away, which needs the dialog to have taken the keyboard when it opened.
YAY_BY = {"openbox": "click", "xfwm4": "Return", "metacity": "click", "mutter": "Return",
          "marco": "Return", "kwin_x11": "click"}


by_wm = pytest.mark.parametrize("wm", list(WINDOW_MANAGERS))
# The player who answers the difficulty dialog at once, and the one who takes their time, while
# which the game makes its window ahead, hidden, and only shows it at the choice.
by_pace = pytest.mark.parametrize("take_time", [False, True], ids=["quick", "takes-time"])


def check_dialog_on_top_and_active(desk, game, dialog):
    """The completion dialog, as it appears, is above the game window and has the keyboard."""
    def on_top_and_active():
        order = desk.windows.stacking()
        ours = [w for w in order if w in (game.wid, dialog.wid)]
        return ours and ours[-1] == dialog.wid and desk.windows.active() == dialog.wid
    # The window manager stacks and focuses a window in the moments after it maps it.
    if not poll_until(on_top_and_active, timeout=2):
        order = desk.windows.stacking()
        where = "above" if order.index(dialog.wid) > order.index(game.wid) else "below"
        active = desk.windows.active()
        pytest.fail(f"the completion dialog {dialog.wid:#x} opened {where} the game window "
                    f"{game.wid:#x} (stacking, bottom to top: {[hex(w) for w in order]}); "
                    f"the active window is {active and hex(active)}")


@by_wm
def test_a_window_mapped_as_the_desktop_opens_is_taken_in(make_desktop, wm):
    """Once the harness calls a desktop open, its window manager answers the next map request at
    once, with nothing else happening on the display: as the game's first dialog is mapped a
    moment after it starts. (openbox names itself before it listens, and held such a window.)"""
    desk = make_desktop("first-window", wm=wm)
    client = XDisplay(desk.display)
    try:
        wid = client.make_probe_window("first window")
        assert poll_until(lambda: desk.session.x.is_managed(wid), timeout=10), (
            f"{wm} left a window mapped right after the desktop opened unmanaged for 10 s")
    finally:
        client.close()


@by_wm
@by_pace
def test_window_frames(make_desktop, wm, take_time):
    """The difficulty dialog and the game window: their size, centring and boxes."""
    desk = make_desktop(f"desktop-{wm}-frames", wm=wm)
    desk.game.start()
    desk.game.choose_file(make_any_picture(desk))
    dialog = desk.game.difficulty_dialog()
    check_frame(desk, dialog.wid, 160, 310, close_box=True, what="difficulty dialog")
    desk.game.choose_difficulty(2, take_time=take_time)
    game = desk.game.window()
    check_frame(desk, game.wid, GAME_W, GAME_H, close_box=True, what="game window")


@by_wm
def test_a_whole_game_to_yay(make_desktop, wm):
    desk = make_desktop(f"desktop-{wm}-game", wm=wm)
    # 1024 x 683 needs no rescaling, so tiles are compared pixel for pixel: 3 x 2 of 341.
    game, view = deal_board(desk, "yay", (1024, 683), 2, autosnap=True, take_time=True)

    player = Player(desk, game, view=view, autosnap=True)
    assert player.solve() > 0, "there was nothing to solve"
    done = desk.windows.wait(COMPLETION_TITLE, timeout=MOVE_WAIT)
    check_dialog_on_top_and_active(desk, game, done)
    desk.windows.wait_drawn(done.wid, "the completion dialog")
    check_completion_dialog(desk, game, done)
    if YAY_BY[wm] == "click":
        desk.input.click_in(done.wid, *rect_centre(YAY_RECT))
    else:
        desk.input.key("Return")
    desk.game.expect_exit_zero()


@by_wm
def test_the_close_box_ends_the_game(make_desktop, wm):
    desk = make_desktop(f"desktop-{wm}-closebox", wm=wm)
    game = start_to_game_window(desk, difficulty=2)
    desk.windows.wait_drawn(game.wid, "the game window")
    desk.input.click_close_box(game.wid)
    desk.game.expect_exit_zero()
    assert COMPLETION_TITLE not in desk.windows.seen_titles, "the completion dialog appeared"


@by_wm
@by_pace
def test_escape_ends_the_game(make_desktop, wm, take_time):
    desk = make_desktop(f"desktop-{wm}-escape", wm=wm)
    game = start_to_game_window(desk, difficulty=2, take_time=take_time)
    desk.windows.wait_drawn(game.wid, "the game window")
    # The player presses Escape on the window that just opened, without clicking it first.
    wait_until(lambda: desk.windows.active() == game.wid,
               "the new game window to have the keyboard", timeout=10)
    code = desk.game.press_escape()
    assert code == 0, f"Escape ended the game with exit code {code}"


# The compositing desktops, where the screen shows a copy of what the game put in its window.
COMPOSITING = ["mutter"]


@pytest.mark.parametrize("wm", COMPOSITING)
def test_the_last_frame_of_each_change_reaches_the_screen(make_desktop, wm):
    """Each turn of a tile ends in a frame that no later one follows; the screen must come to show
    what the game put in its window every time, not a frame before it."""
    desk = make_desktop(f"desktop-{wm}-last-frames", wm=wm)
    # Without AutoSnap no tile locks, and every tile turns.
    game, view = deal_board(desk, "last", (1024, 768), 4, autosnap=False)
    desk.input.park_pointer()
    desk.windows.wait_drawn(game.wid, "the dealt board")
    player = Player(desk, game, geom=view.geom)
    x = desk.session.x
    w, h = player.w, player.h

    def same(a, b):
        return ImageChops.difference(a, b).getbbox() is None

    before = x.own_pixels(game.wid, w, h)
    for i, cell in enumerate([(0, 0), (1, 1), (2, 0), (0, 2), (3, 1), (1, 0)] * 2):
        player.move_to(cell)
        player.press(3)
        wait_until(lambda: not same(x.own_pixels(game.wid, w, h), before),
                   f"the game to turn the tile in {cell}", timeout=MOVE_WAIT)

        # Once the game stops drawing, the screen shows what its window holds.
        last = [None]

        def caught_up():
            own = x.own_pixels(game.wid, w, h)
            steady = last[0] is not None and same(own, last[0])
            last[0] = own
            return own if steady and same(desk.windows.shot(game.wid), own) else None
        before = poll_until(caught_up, timeout=10)
        if before is None:
            pytest.fail(f"turn {i + 1}, in {cell}: the screen never showed the game window's last "
                        f"frame; it kept an earlier one")
