"""The working folder read-only or gone: the game still deals, plays and ends with exit code 0.

Root ignores a folder's mode 555, so the read-only folder is checked twice: as root, where the
folder's listing (names, sizes, times) must be the same after a game as before, and as the
unprivileged user nobody, for whom the mode holds.
"""

import os
import pwd
import shutil
import subprocess
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from harness import Desktop, check, game_binary, log, main
from fault_helpers import (click_two_cells, escape_ends_with_zero, folder_listing, picture_for, play_folder,
                           start_game, to_board)

DIFFICULTY = 4


def play_a_swap(desk, game, geom):
    """Picks two cells; the swap shows and the board comes to rest again."""
    click_two_cells(desk, game, geom)
    desk.wait_drawn(game.wid, "the board after the swap")


def make_read_only(folder):
    for root, dirs, files in os.walk(folder):
        for name in files:
            os.chmod(os.path.join(root, name), 0o444)
        os.chmod(root, 0o555)


def test_read_only_working_folder_is_left_as_it_was():
    with Desktop("read-only") as desk:
        picture, geom = picture_for(desk, "picture.jpg", difficulty=DIFFICULTY)
        folder = play_folder(desk)
        make_read_only(folder)
        before = folder_listing(folder)
        start_game(desk, cwd=folder)
        game = to_board(desk, picture, DIFFICULTY, autosnap=False)
        play_a_swap(desk, game, geom)
        escape_ends_with_zero(desk, game)
        after = folder_listing(folder)
        check(after == before, f"the game changed its working folder: "
                               f"{sorted(set(after.items()) ^ set(before.items()))}")


def reachable_by(user, binary):
    def become():
        os.setgroups([])
        os.setgid(user.pw_gid)
        os.setuid(user.pw_uid)
    test = ["/bin/sh", "-c", 'test -x "$1"', "sh", binary]
    return subprocess.run(test, preexec_fn=become).returncode == 0


def test_read_only_working_folder_for_an_ordinary_user():
    nobody = pwd.getpwnam("nobody")
    if os.getuid() != 0:
        log("  run as an ordinary user already: the read-only case above covers it")
        return
    with Desktop("read-only-nobody") as desk:
        # nobody needs to reach the picture and a home of its own; the rest stays root's.
        os.chmod(desk.tmp, 0o755)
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
            log(f"  skipped: nobody cannot run {game_binary()} (a folder on its way is private)")
            return
        start_game(desk, cwd=folder, extra_env=env, user=nobody)
        game = to_board(desk, picture, DIFFICULTY, autosnap=False)
        play_a_swap(desk, game, geom)
        escape_ends_with_zero(desk, game)
        check(folder_listing(folder) == before, "the game changed its working folder")


def test_working_folder_deleted_while_the_file_dialog_is_open():
    with Desktop("deleted-folder") as desk:
        picture, geom = picture_for(desk, "picture.jpg", difficulty=DIFFICULTY)
        folder = play_folder(desk)
        start_game(desk, cwd=folder)
        desk.file_dialog()
        shutil.rmtree(folder)
        check(not os.path.exists(folder), "the working folder is still there")
        game = to_board(desk, picture, DIFFICULTY, autosnap=False)
        play_a_swap(desk, game, geom)
        escape_ends_with_zero(desk, game)


if __name__ == "__main__":
    main([
        test_read_only_working_folder_is_left_as_it_was,
        test_read_only_working_folder_for_an_ordinary_user,
        test_working_folder_deleted_while_the_file_dialog_is_open,
    ])
