"""Starts an unpacked install of the game the way its menu entry does and goes as far as the
difficulty dialog: run_installed.py BINARY WORKING_FOLDER PICTURE."""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))

from harness import Desktop  # noqa: E402


def installed_game_reaches_the_difficulty_dialog(binary, folder, picture):
    os.environ["TILVARA_BIN"] = binary
    with Desktop("installed") as desk:
        desk.game.start(cwd=folder)
        desk.game.choose_file(picture)
        dialog = desk.game.difficulty_dialog()
        desk.input.close_window(dialog.wid)
        desk.game.expect_exit_zero()


if __name__ == "__main__":
    installed_game_reaches_the_difficulty_dialog(*sys.argv[1:4])
    print("the installed game reached the difficulty dialog and ended with code 0")
