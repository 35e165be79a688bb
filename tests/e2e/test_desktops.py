"""The game under the window managers that Linux desktops ship: the frames of its windows, the
ways out of it, and a whole game to "Yay" with the completion dialog on top and holding the
keyboard.

Run with a window manager's name (see WINDOW_MANAGERS in x_session) to try that desktop alone; CTest
runs one entry per window manager.
"""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from harness import (COMPLETION_TITLE, GAME_H, GAME_W, YAY_RECT, Desktop, TestFailure, check,
                     fail, main, rect_centre, wait_until)
from board_view import BoardView, make_picture
from test_lifecycle import start_to_game_window
from test_play import MOVE_WAIT, Player, check_completion_dialog
from test_small_screens import wait_for_board
from x_session import WINDOW_MANAGERS

# How the player answers the completion dialog under each desktop: its button clicked, or Return
# pressed straight away, which needs the dialog to have taken the keyboard when it opened.
YAY_BY = {"openbox": "click", "xfwm4": "Return", "metacity": "click", "mutter": "Return",
          "marco": "Return", "kwin_x11": "click"}


def stacking_order(desk):
    """Managed windows from bottom to top (_NET_CLIENT_LIST_STACKING)."""
    out = desk.xprop_root("_NET_CLIENT_LIST_STACKING")
    return [int(v, 16) for v in re.findall(r"0x[0-9a-f]+", out)]


def check_dialog_on_top_and_active(desk, game, dialog):
    """The completion dialog, as it appears, is above the game window and has the keyboard."""
    def on_top_and_active():
        order = stacking_order(desk)
        ours = [w for w in order if w in (game.wid, dialog.wid)]
        return ours and ours[-1] == dialog.wid and desk.active_window() == dialog.wid
    try:
        # The window manager stacks and focuses a window in the moments after it maps it.
        wait_until(on_top_and_active, "the completion dialog on top and active", timeout=2)
    except TestFailure:
        order = stacking_order(desk)
        where = "above" if order.index(dialog.wid) > order.index(game.wid) else "below"
        active = desk.active_window()
        fail(f"the completion dialog {dialog.wid:#x} opened {where} the game window "
             f"{game.wid:#x} (stacking, bottom to top: {[hex(w) for w in order]}); "
             f"the active window is {active and hex(active)}")


def whole_game(wm):
    with Desktop(f"desktop-{wm}-game", wm=wm) as desk:
        path = desk.path("pictures", "yay.jpg")
        os.makedirs(os.path.dirname(path))
        # 1024 x 683 needs no rescaling, so tiles are compared pixel for pixel: 3 x 2 of 341.
        geom, fitted = make_picture(path, (1024, 683), 2)
        desk.start_game()
        desk.choose_file(path)
        dialog = desk.difficulty_dialog()
        desk.check_later(desk.check_frame, dialog.wid, 160, 310, close_box=True,
                         what="difficulty dialog")
        desk.choose_difficulty(2)
        game = desk.game_window()
        desk.check_later(desk.check_frame, game.wid, GAME_W, GAME_H, close_box=True,
                         what="game window")

        view = BoardView(geom, fitted)
        desk.park_pointer()
        wait_for_board(desk, view, lambda: desk.window_shot(game.wid))
        player = Player(desk, game, view, autosnap=True)
        check(player.solve() > 0, "there was nothing to solve")
        done = desk.wait_window(COMPLETION_TITLE, timeout=MOVE_WAIT)
        check_dialog_on_top_and_active(desk, game, done)
        desk.wait_drawn(done.wid, "the completion dialog")
        desk.check_later(check_completion_dialog, desk, game, done)
        if YAY_BY[wm] == "click":
            desk.click_in(done.wid, *rect_centre(YAY_RECT))
        else:
            desk.key("Return")
        desk.expect_exit_zero()


def close_box(wm):
    with Desktop(f"desktop-{wm}-closebox", wm=wm) as desk:
        game = start_to_game_window(desk, difficulty=2)
        desk.wait_drawn(game.wid, "the game window")
        desk.click_close_box(game.wid)
        desk.expect_exit_zero()
        check(COMPLETION_TITLE not in desk.seen_titles, "the completion dialog appeared")


def escape(wm):
    with Desktop(f"desktop-{wm}-escape", wm=wm) as desk:
        game = start_to_game_window(desk, difficulty=2)
        desk.wait_drawn(game.wid, "the game window")
        # The player presses Escape on the window that just opened, without clicking it first.
        wait_until(lambda: desk.active_window() == game.wid,
                   "the new game window to have the keyboard", timeout=10)
        code = desk.press_escape()
        check(code == 0, f"Escape ended the game with exit code {code}")


def tests_for(wm):
    tests = []
    for flow, what in ((whole_game, f"a_whole_game_to_yay_by_{YAY_BY[wm].lower()}"),
                       (close_box, "the_close_box_ends_the_game"),
                       (escape, "escape_ends_the_game")):
        def test(flow=flow):
            flow(wm)
        test.__name__ = f"test_{wm}_{what}"
        tests.append(test)
    return tests


if __name__ == "__main__":
    chosen = sys.argv[1:] or list(WINDOW_MANAGERS)
    for name in chosen:
        check(name in WINDOW_MANAGERS, f"no window manager {name!r} in {sorted(WINDOW_MANAGERS)}")
    main([test for name in chosen for test in tests_for(name)])
