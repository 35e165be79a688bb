"""A resting board sends the X server nothing: while nothing on the board moves, with the pointer
outside the window or resting over a tile, no frame reaches the game window, and a change (the
pointer onto a tile, a click) is drawn at once. What reaches the window is seen through the X
server's DAMAGE reports of drawing into it."""

import os
import time

from harness import Player, XDisplay, make_picture, wait_until

DIFFICULTY = 4
REST = 1.5  # seconds without a frame: many refreshes of a board that redraws itself every one


def reports_over(x, seconds):
    """The drawings into the watched window reported over the next `seconds`."""
    end = time.monotonic() + seconds
    reports = 0
    while time.monotonic() < end:
        time.sleep(0.05)
        reports += x.damage_reports()
    return reports


def rests(x, what):
    """Waits for REST seconds without a frame: the last frames of a change end."""
    wait_until(lambda: reports_over(x, REST) == 0, f"{REST} s without a frame {what}", timeout=30)


def frame_arrives(x, what):
    wait_until(x.damage_reports, f"a frame for {what}", timeout=10)


def test_a_resting_board_sends_no_frame_and_a_change_is_sent(make_desktop):
    desk = make_desktop("resting")
    picture = desk.path("pictures", "resting.jpg")
    os.makedirs(os.path.dirname(picture), exist_ok=True)
    geom, _ = make_picture(picture, (1024, 768), DIFFICULTY)
    desk.game.start()
    desk.game.choose_file(picture)
    desk.game.choose_difficulty(DIFFICULTY, autosnap=False)  # no tile locks, every tile shades
    game = desk.game.window()
    desk.input.park_pointer()
    desk.windows.wait_drawn(game.wid, "the dealt board")
    x = XDisplay(desk.display)
    try:
        x.watch_damage(game.wid)
        rests(x, "from the board at rest")

        player = Player(desk, game, geom=geom)
        player.move_to((1, 1))
        frame_arrives(x, "the hover shade")
        rests(x, "while the pointer rests over a tile")

        player.press()
        frame_arrives(x, "the pick's frame")
    finally:
        x.close()
    assert desk.game.running(), f"the game ended: {desk.game.stderr()}"
