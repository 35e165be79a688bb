"""The game started with standard descriptors closed (`2>&-`, `>&- 2>&-`, all three) plays and
refuses pictures as it does with all three open; its answers to --help and --version that cannot
be written (standard output full or closed) fail as GNU programs' do.

Closed, the first file or connection the game opens takes the number, and text meant for standard
error lands in it: in the X connection, which GTK opens first. A bad picture then left a black
game window that nothing ended, and the warning that ALSA prints on a machine without a sound
card kept the completion dialog from ever appearing. SDL_AUDIODRIVER=alsa here makes sure that
warning is written (Xvfb machines have no sound card).
"""

import os
import subprocess

import pytest

from harness import (COMPLETION_TITLE, YAY_RECT, BoardView, Player, game_binary, make_picture,
                     rect_centre, wait_message_dialog)

CLOSED = [("2>&-", (2,)), (">&- 2>&-", (1, 2)), ("<&- >&- 2>&-", (0, 1, 2))]
NO_SOUND_CARD = {"SDL_AUDIODRIVER": "alsa"}


def play_to_the_end(desk, closed):
    path = desk.path("pictures", "whole game.jpg")
    os.makedirs(os.path.dirname(path))
    # 1024 x 683 at the easiest difficulty: 3 x 2 tiles of 341, shown pixel for pixel.
    geom, fitted = make_picture(path, (1024, 683), 2)
    desk.game.start(extra_env=NO_SOUND_CARD, closed_fds=closed)
    desk.game.choose_file(path)
    desk.game.choose_difficulty(2, autosnap=False)
    game = desk.game.window()
    Player(desk, game, view=BoardView(geom, fitted), autosnap=False).solve()
    dialog = desk.windows.wait(COMPLETION_TITLE, timeout=30)
    desk.windows.wait_drawn(dialog.wid, "the completion dialog")
    desk.input.click_in(dialog.wid, *rect_centre(YAY_RECT))
    desk.game.expect_exit_zero()


def refuse_a_bad_picture(desk, closed):
    path = desk.path("pictures", "not a picture.jpg")
    os.makedirs(os.path.dirname(path))
    with open(path, "w") as f:
        f.write("plain text, not a JPEG\n")
    desk.game.start(extra_env=NO_SOUND_CARD, closed_fds=closed)
    desk.game.choose_file(path)
    desk.game.choose_difficulty(4)
    dialog = wait_message_dialog(desk)
    desk.windows.wait_drawn(dialog.wid, "the error dialog")
    desk.input.activate(dialog.wid)
    desk.input.key("Return")
    desk.game.expect_exit_zero()


@pytest.mark.parametrize("run", [refuse_a_bad_picture, play_to_the_end],
                         ids=["refuse-a-bad-picture", "play-to-the-end"])
@pytest.mark.parametrize("closed", [closed for _, closed in CLOSED],
                         ids=["closed-" + "-".join(map(str, closed)) for _, closed in CLOSED])
def test_closed_standard_descriptors_change_nothing(make_desktop, run, closed):
    desk = make_desktop(f"closed-{len(closed)}-{run.__name__}")
    run(desk, closed)
    assert not os.path.exists(desk.path("game.err")) or desk.game.stderr() == "", (
        "the closed standard error reached the log file")


@pytest.mark.parametrize("argument", ["--help", "--version"])
@pytest.mark.parametrize("redirect", ["> /dev/full", ">&-"], ids=["full", "closed"])
def test_an_answer_that_cannot_be_written_is_a_write_error(argument, redirect):
    env = dict(os.environ, LC_ALL="C")
    env.pop("DISPLAY", None)
    res = subprocess.run(["sh", "-c", f'exec "$0" "$1" {redirect}', game_binary(), argument], env=env,
                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, timeout=30)
    assert (res.returncode, res.stderr) == (1, "tilvara: write error\n")
