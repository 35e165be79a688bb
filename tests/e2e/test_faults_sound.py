"""Sound faults: no sound device, no SOUNDS folder, one sound missing and one damaged.

The game's sound output is heard through SDL's disk driver, which writes the mixed samples to a
file in real time: a click that plays nothing leaves only zero samples there.
"""

import os

import pytest

from harness import (AudioTap, Player, escape_ends_with_zero, picture_for, play_folder, to_board,
                     write_wave)

DIFFICULTY = 4
AUDIBLE = 200  # a 16-bit sample magnitude no played sound stays under


def loudest_after_click(tap, player, cell, button=1):
    """The loudest sample the game played for one click on the cell."""
    mark = tap.mark()
    player.click(cell, button)
    return tap.loudest_since(mark)


@pytest.mark.parametrize("env", [
    {"SDL_AUDIODRIVER": "nosuchdriver"},
    {"SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": "/nonexistent-folder/sound.raw"},
], ids=["unknown-driver", "output-that-cannot-open"])
def test_without_a_sound_device_the_game_plays_silently(make_desktop, env):
    desk = make_desktop("no-device-" + env["SDL_AUDIODRIVER"])
    picture, geom = picture_for(desk, "picture.jpg", difficulty=DIFFICULTY)
    desk.game.start(extra_env=env)
    game = to_board(desk, picture, DIFFICULTY, autosnap=False)
    player = Player(desk, game, geom=geom)
    player.click((0, 0))
    player.click((1, 0))
    player.settle()
    player.click((1, 1), button=3)
    player.settle()
    escape_ends_with_zero(desk, game)
    assert not os.path.exists("/nonexistent-folder"), "the sound output was written after all"


def test_without_the_sounds_folder_every_sound_is_silent(make_desktop):
    desk = make_desktop("no-sounds")
    picture, geom = picture_for(desk, "picture.jpg", difficulty=DIFFICULTY)
    tap = AudioTap(desk)
    desk.game.start(cwd=play_folder(desk, sounds=False), extra_env=tap.env)
    game = to_board(desk, picture, DIFFICULTY, autosnap=False)
    tap.wait_flowing()
    player = Player(desk, game, geom=geom)
    for what, cell, button in (("pick", (0, 0), 1), ("swap", (1, 0), 1), ("turn", (1, 1), 3)):
        loudest = loudest_after_click(tap, player, cell, button)
        assert loudest == 0, f"the {what} was heard (sample {loudest}) without a SOUNDS folder"
        player.settle()
    escape_ends_with_zero(desk, game)


def test_a_missing_and_a_damaged_sound_silence_only_themselves(make_desktop):
    desk = make_desktop("two-sounds-lost")
    picture, geom = picture_for(desk, "picture.jpg", difficulty=DIFFICULTY)
    folder = play_folder(desk)
    os.remove(os.path.join(folder, "SOUNDS", "click.wav"))
    # The header survives, the chunk that should hold the samples runs past the end.
    os.truncate(os.path.join(folder, "SOUNDS", "woosh.wav"), 30)
    tap = AudioTap(desk)
    desk.game.start(cwd=folder, extra_env=tap.env)
    game = to_board(desk, picture, DIFFICULTY, autosnap=False)
    tap.wait_flowing()
    player = Player(desk, game, geom=geom)

    loudest = loudest_after_click(tap, player, (0, 0))
    assert loudest == 0, f"a pick was heard (sample {loudest}) with click.wav missing"

    loudest = loudest_after_click(tap, player, (0, 0), button=3)
    assert loudest == 0, f"a turn was heard (sample {loudest}) with woosh.wav damaged"
    player.settle()

    player.click((0, 0))
    loudest = loudest_after_click(tap, player, (1, 0))
    assert loudest >= AUDIBLE, f"the swap sound was not heard (loudest sample {loudest})"
    player.settle()
    escape_ends_with_zero(desk, game)


def test_sounds_beyond_the_limits_stay_silent_and_the_rest_play(make_desktop):
    """Sounds whose conversion to the device's format once overflowed inside the mixer (1 Hz of
    24,348 samples; 2 kHz of 46 MB) or took gigabytes and seconds (1 Hz of 8,000 samples) start no
    crash and no wait: they stay silent, and the game plays with the sounds that are fine."""
    desk = make_desktop("hostile-sounds")
    picture, geom = picture_for(desk, "picture.jpg", difficulty=DIFFICULTY)
    folder = play_folder(desk)
    sounds = os.path.join(folder, "SOUNDS")
    write_wave(os.path.join(sounds, "click.wav"), 1, 24_348)
    write_wave(os.path.join(sounds, "woosh.wav"), 2_000, 46_000_000)
    write_wave(os.path.join(sounds, "snap.wav"), 1, 8_000)
    tap = AudioTap(desk)
    desk.game.start(cwd=folder, extra_env=tap.env)
    game = to_board(desk, picture, DIFFICULTY, autosnap=False)
    tap.wait_flowing()
    player = Player(desk, game, geom=geom)

    assert loudest_after_click(tap, player, (0, 0)) == 0, "the refused click sound was heard"
    loudest = loudest_after_click(tap, player, (1, 0))
    assert loudest >= AUDIBLE, f"the swap sound was not heard (loudest sample {loudest})"
    player.settle()
    assert loudest_after_click(tap, player, (1, 1), button=3) == 0, (
        "the refused turn sound was heard")
    player.settle()
    escape_ends_with_zero(desk, game)


def test_a_sound_beyond_the_limits_on_the_dummy_driver(make_desktop):
    """On the dummy driver, as on a machine without sound hardware, where the crash was first
    seen."""
    desk = make_desktop("hostile-sounds-dummy")
    picture, geom = picture_for(desk, "picture.jpg", difficulty=DIFFICULTY)
    folder = play_folder(desk)
    write_wave(os.path.join(folder, "SOUNDS", "swap.wav"), 1, 24_348)
    desk.game.start(cwd=folder, extra_env={"SDL_AUDIODRIVER": "dummy"})
    game = to_board(desk, picture, DIFFICULTY, autosnap=False)
    player = Player(desk, game, geom=geom)
    player.click((0, 0))
    player.click((1, 0))
    player.settle()
    escape_ends_with_zero(desk, game)
