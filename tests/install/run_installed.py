"""Starts an unpacked install of the game the way its menu entry does and goes as far as the
difficulty dialog; from the source folder: python3 -m tests.install.run_installed BINARY
WORKING_FOLDER PICTURE."""

import os
import sys

from tests.e2e.harness import Desktop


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
