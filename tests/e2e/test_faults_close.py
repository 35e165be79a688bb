"""Asking to leave while a tile moves: the close request is dropped during a slide or a turn and
the next one ends the game; Escape held during a slide ends it at once. Exit code 0 every time.

The click that starts the motion is faked through XTest; as soon as the X server hands out the
release, the test sends the game window the WM_DELETE_WINDOW message that the window manager
sends for its close box, so that it lands right behind the click. The request that ends the game
is a real click on openbox's close box.
"""

import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from harness import (COMPLETION_TITLE, Desktop, ImageChops, TestFailure, check, log, main,
                     wait_until)
from fault_helpers import FastInput, picture_for, start_game, to_board

DIFFICULTY = 4


class Play:
    def __init__(self, desk, game, geom):
        self.desk, self.game, self.geom = desk, game, geom

    def point_at(self, cell):
        """Puts the pointer on the cell and returns the board as it then looks, at rest."""
        x, y, w, h = self.geom.screen_rect(*cell)
        cx, cy, _, _ = self.desk.client_geometry(self.game.wid)
        self.desk.move(cx + x + w // 2, cy + y + h // 2)
        return self.desk.wait_drawn(self.game.wid, f"the board with the pointer on {cell}")

    def pick(self, cell):
        before = self.point_at(cell)
        self.desk.run("xdotool", "click", "1")
        self.desk.wait_changed(self.game.wid, before, f"the pick of {cell} to show")

    def still_playing(self, cell):
        """The game still takes clicks: a pick shows on the board."""
        self.desk.wait_drawn(self.game.wid, "the board after the motion")
        check(self.desk.game_running(), f"the game ended with code {self.desk.game.returncode}")
        self.pick(cell)
        self.pick(cell)  # and unpick it again


def close_during_motion(name, button):
    """One game: the close request sent with the click. False when the game ended with code 0
    because the request arrived only after the motion (see ATTEMPTS)."""
    with Desktop(name) as desk:
        picture, geom = picture_for(desk, "picture.jpg", difficulty=DIFFICULTY)
        start_game(desk)
        game = to_board(desk, picture, DIFFICULTY, autosnap=False)
        play = Play(desk, game, geom)
        if button == 1:
            play.pick((0, 0))
        before = play.point_at((1, 1))
        fast = FastInput(desk.display)
        try:
            fast.click_then_close(button, game.wid)
        finally:
            fast.close()

        last = [None]

        def rested_or_ended():
            """'ended' once the game has gone; 'rested' once the board moved and came to rest."""
            try:
                shot = desk.window_shot(game.wid)
            except TestFailure:
                shot = None  # the window is gone
            if not desk.game_running():
                return "ended"
            moved = shot is not None and ImageChops.difference(shot, before).getbbox() is not None
            steady = moved and last[0] is not None and \
                ImageChops.difference(shot, last[0]).getbbox() is None
            last[0] = shot
            return "rested" if steady else None
        if wait_until(rested_or_ended, "the motion to end", timeout=20, interval=0.1) == "ended":
            code = desk.game.returncode
            check(code == 0, f"the game exited with code {code}; stderr:\n{desk.game_stderr()}")
            log(f"  {name}: the game ended: the close request was taken after the motion")
            return False
        play.still_playing((2, 0))
        log(f"  {name}: the close request during the motion was dropped")

        desk.click_close_box(game.wid)
        desk.expect_exit_zero()
        check(COMPLETION_TITLE not in desk.seen_titles, "the completion dialog appeared")
        return True


# The game takes one system message a frame, so the close request is fetched two frames after
# the click that starts the motion. A quarter turn lasts 90 ms of frame time: on a machine so
# loaded that frames take over 45 ms, the turn is over before the request is fetched and the game
# rightly ends. A game that acts on a close request during a motion ends in every attempt.
ATTEMPTS = 5


def close_during_motion_dropped(name, button):
    for attempt in range(1, ATTEMPTS + 1):
        if close_during_motion(f"{name}-{attempt}", button):
            return
    check(False, f"{name}: the close request ended the game in all {ATTEMPTS} attempts")


def test_close_box_during_a_slide_is_dropped_and_a_second_one_ends():
    close_during_motion_dropped("close-in-slide", button=1)


def test_close_box_during_a_turn_is_dropped_and_a_second_one_ends():
    close_during_motion_dropped("close-in-turn", button=3)


def test_escape_held_during_a_slide_ends_the_game():
    with Desktop("escape-in-slide") as desk:
        picture, geom = picture_for(desk, "picture.jpg", difficulty=DIFFICULTY)
        start_game(desk)
        game = to_board(desk, picture, DIFFICULTY, autosnap=False)
        desk.activate(game.wid)
        play = Play(desk, game, geom)
        play.pick((0, 0))
        before = play.point_at((2, 1))
        fast = FastInput(desk.display)
        try:
            desk.run("xdotool", "click", "1")
            # A slide lasts a quarter of a second; Escape goes down as soon as the tiles move.
            # (Sent with the click, it would be seen before the click is taken.)
            desk.wait_changed(game.wid, before, "the slide to start", timeout=5)
            fast.key("Escape", down=True)
            fast.flush()
            code = desk.wait_exit()
        finally:
            fast.key("Escape", down=False)
            fast.flush()
            fast.close()
        check(code == 0, f"Escape during a slide ended the game with exit code {code}; "
                         f"stderr:\n{desk.game_stderr()}")
        check(COMPLETION_TITLE not in desk.seen_titles, "the completion dialog appeared")


if __name__ == "__main__":
    main([
        test_close_box_during_a_slide_is_dropped_and_a_second_one_ends,
        test_close_box_during_a_turn_is_dropped_and_a_second_one_ends,
        test_escape_held_during_a_slide_ends_the_game,
    ])
