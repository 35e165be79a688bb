"""The working folder read-only or gone: the game still deals, plays and ends with exit code 0.

Root ignores a folder's mode 555, so the read-only folder is checked twice: as root, where the
folder's listing (names, sizes, times) must be the same after a game as before, and as the
unprivileged user nobody, for whom the mode holds.
"""

import os
import pwd
import shutil
import subprocess

import pytest

from harness import (Player, escape_ends_with_zero, folder_listing, game_binary, picture_for,
                     play_folder, to_board)

DIFFICULTY = 4


def play_a_swap(desk, game, geom):
    """Picks two cells; the swap shows and the board comes to rest again."""
    player = Player(desk, game, geom=geom)
    for cell in ((0, 0), (1, 1)):
        player.click(cell)
    desk.windows.wait_drawn(game.wid, "the board after the swap")


def make_read_only(folder):
    for root, dirs, files in os.walk(folder):
        for name in files:
            os.chmod(os.path.join(root, name), 0o444)
        os.chmod(root, 0o555)


def test_read_only_working_folder_is_left_as_it_was(make_desktop):
    desk = make_desktop("read-only")
    picture, geom = picture_for(desk, "picture.jpg", difficulty=DIFFICULTY)
    folder = play_folder(desk)
    make_read_only(folder)
    before = folder_listing(folder)
    desk.game.start(cwd=folder)
    game = to_board(desk, picture, DIFFICULTY, autosnap=False)
    play_a_swap(desk, game, geom)
    escape_ends_with_zero(desk, game)
    after = folder_listing(folder)
    assert after == before, (
        f"the game changed its working folder: "
        f"{sorted(set(after.items()) ^ set(before.items()))}")


def reachable_by(user, binary):
    def become():
        os.setgroups([])
        os.setgid(user.pw_gid)
        os.setuid(user.pw_uid)
    test = ["/bin/sh", "-c", 'test -x "$1"', "sh", binary]
    return subprocess.run(test, preexec_fn=become).returncode == 0


def test_read_only_working_folder_for_an_ordinary_user(make_desktop):
    nobody = pwd.getpwnam("nobody")
    if os.getuid() != 0:
        pytest.skip("run as an ordinary user already: the read-only case above covers it")
    # pytest's own temporary folders are private to their owner: this desktop keeps its files in
    # a temporary folder of its own, which nobody can reach.
    desk = make_desktop("read-only-nobody", folder=None)
    # nobody needs to reach the picture and a home of its own; the rest stays root's.
    os.chmod(desk.session.folder, 0o755)
    picture, geom = picture_for(desk, "picture.jpg", difficulty=DIFFICULTY)
    os.chmod(os.path.dirname(picture), 0o755)
    home = desk.path("nobody-home")
    runtime = os.path.join(home, "runtime")
    os.makedirs(runtime, mode=0o700)
    for path in (home, runtime):
        os.chown(path, nobody.pw_uid, nobody.pw_gid)
    folder = play_folder(desk)
    make_read_only(folder)
    before = folder_listing(folder)
    env = {"HOME": home, "XDG_RUNTIME_DIR": runtime,
           "XDG_CONFIG_HOME": os.path.join(home, ".config"),
           "XDG_CACHE_HOME": os.path.join(home, ".cache"),
           "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
           "DBUS_SESSION_BUS_ADDRESS": "unix:path=" + os.path.join(runtime, "no-bus")}
    if not reachable_by(nobody, game_binary()):
        pytest.skip(f"nobody cannot run {game_binary()} (a folder on its way is private)")
    desk.game.start(cwd=folder, extra_env=env, user=nobody)
    game = to_board(desk, picture, DIFFICULTY, autosnap=False)
    play_a_swap(desk, game, geom)
    escape_ends_with_zero(desk, game)
    assert folder_listing(folder) == before, "the game changed its working folder"


def test_working_folder_deleted_while_the_file_dialog_is_open(make_desktop):
    desk = make_desktop("deleted-folder")
    picture, geom = picture_for(desk, "picture.jpg", difficulty=DIFFICULTY)
    folder = play_folder(desk)
    desk.game.start(cwd=folder)
    desk.game.file_dialog()
    shutil.rmtree(folder)
    assert not os.path.exists(folder), "the working folder is still there"
    game = to_board(desk, picture, DIFFICULTY, autosnap=False)
    play_a_swap(desk, game, geom)
    escape_ends_with_zero(desk, game)
