"""Asking to leave while a tile moves: the close request is dropped during a slide or a turn and
the next one ends the game; Escape held during a slide ends it at once. Exit code 0 every time.

The click that starts the motion is faked through XTest; as soon as the X server hands out the
release, the test sends the game window the WM_DELETE_WINDOW message that the window manager
sends for its close box, so that it lands right behind the click. The request that ends the game
is a real click on openbox's close box.
"""

import pytest
from PIL import ImageChops

from harness import COMPLETION_TITLE, Player, log, picture_for, to_board, wait_until

DIFFICULTY = 4


def still_playing(desk, player, cell):
    """The game still takes clicks: a pick shows on the board."""
    player.settle()
    assert desk.game.running(), f"the game ended with code {desk.game.proc.returncode}"
    player.click(cell)
    player.click(cell)  # and unpick it again


def close_during_motion(make_desktop, name, button):
    """One game: the close request sent with the click. False when the game ended with code 0
    because the request arrived only after the motion (see ATTEMPTS)."""
    desk = make_desktop(name)
    picture, geom = picture_for(desk, "picture.jpg", difficulty=DIFFICULTY)
    desk.game.start()
    game = to_board(desk, picture, DIFFICULTY, autosnap=False)
    player = Player(desk, game, geom=geom)
    if button == 1:
        player.click((0, 0))
    before = player.rest_on((1, 1))
    player.press_then_close(button)

    last = [None]

    def rested_or_ended():
        """'ended' once the game has gone; 'rested' once the board moved and came to rest."""
        place = desk.session.x.client_geometry(game.wid)  # None once the window is gone
        shot = desk.session.screenshot(place) if place else None
        if not desk.game.running():
            return "ended"
        moved = shot is not None and ImageChops.difference(shot, before).getbbox() is not None
        steady = moved and last[0] is not None and \
            ImageChops.difference(shot, last[0]).getbbox() is None
        last[0] = shot
        return "rested" if steady else None
    if wait_until(rested_or_ended, "the motion to end", timeout=20, interval=0.1) == "ended":
        code = desk.game.proc.returncode
        assert code == 0, f"the game exited with code {code}; stderr:\n{desk.game.stderr()}"
        log(f"  {name}: the game ended: the close request was taken after the motion")
        desk.close()
        return False
    still_playing(desk, player, (2, 0))
    log(f"  {name}: the close request during the motion was dropped")

    desk.input.click_close_box(game.wid)
    desk.game.expect_exit_zero()
    assert COMPLETION_TITLE not in desk.windows.seen_titles, "the completion dialog appeared"
    return True


# The game takes one system message a frame, so the close request is fetched two frames after
# the click that starts the motion. A quarter turn lasts 90 ms of frame time: on a machine so
# loaded that frames take over 45 ms, the turn is over before the request is fetched and the game
# rightly ends. A game that acts on a close request during a motion ends in every attempt.
ATTEMPTS = 5


@pytest.mark.parametrize("name, button", [("close-in-slide", 1), ("close-in-turn", 3)],
                         ids=["slide", "turn"])
def test_close_box_during_a_motion_is_dropped_and_a_second_one_ends(make_desktop, name, button):
    for attempt in range(1, ATTEMPTS + 1):
        if close_during_motion(make_desktop, f"{name}-{attempt}", button):
            return
    pytest.fail(f"{name}: the close request ended the game in all {ATTEMPTS} attempts")


def test_escape_held_during_a_slide_ends_the_game(make_desktop):
    desk = make_desktop("escape-in-slide")
    picture, geom = picture_for(desk, "picture.jpg", difficulty=DIFFICULTY)
    desk.game.start()
    game = to_board(desk, picture, DIFFICULTY, autosnap=False)
    desk.input.activate(game.wid)
    player = Player(desk, game, geom=geom)
    player.click((0, 0))
    before = player.rest_on((2, 1))
    player.press(1)
    # A slide lasts a quarter of a second; Escape goes down as soon as the tiles move.
    # (Sent with the click, it would be seen before the click is taken.)
    desk.windows.wait_changed(game.wid, before, "the slide to start", timeout=5)
    desk.input.key_down("Escape")
    try:
        code = desk.game.wait_exit()
    finally:
        desk.input.key_up("Escape")
    assert code == 0, (
        f"Escape during a slide ended the game with exit code {code}; "
        f"stderr:\n{desk.game.stderr()}")
    assert COMPLETION_TITLE not in desk.windows.seen_titles, "the completion dialog appeared"
