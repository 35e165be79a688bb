"""Starts an unpacked install of the game the way its menu entry does and goes as far as the
difficulty dialog: run_installed.py BINARY WORKING_FOLDER PICTURE."""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))

from harness import Desktop, main

BINARY, FOLDER, PICTURE = sys.argv[1:4]


def test_installed_game_reaches_the_difficulty_dialog():
    os.environ["TILVARA_BIN"] = BINARY
    with Desktop("installed") as desk:
        desk.start_game(cwd=FOLDER)
        desk.choose_file(PICTURE)
        dialog = desk.difficulty_dialog()
        desk.close_window(dialog.wid)
        desk.expect_exit_zero()


if __name__ == "__main__":
    main([test_installed_game_reaches_the_difficulty_dialog])
