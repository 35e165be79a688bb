"""Files that leave the folder while the file dialog shows it: the dialog drops them and the game
goes on with the picture chosen next. In the sanitized build this is also the case in which GTK's
dialog drops blocks it never frees; the game's leak check must still end with code 0 here.
"""

import os

from harness import escape_ends_with_zero, log, make_picture, play_folder, to_board


def test_files_deleted_and_renamed_under_the_open_dialog(make_desktop):
    desk = make_desktop("folder-changes")
    folder = play_folder(desk)
    paths = [os.path.join(folder, f"picture {i}.jpg") for i in range(4)]
    for path in paths:
        make_picture(path, (1024, 768), 4)
    desk.game.start(cwd=folder)
    dialog = desk.game.file_dialog()
    before = desk.windows.shot(dialog.wid)
    os.remove(paths[0])
    os.rename(paths[1], os.path.join(folder, "renamed.jpg"))
    desk.windows.wait_changed(dialog.wid, before, "the listing to show the deleted and renamed files")
    desk.windows.wait_drawn(dialog.wid, "the listing after the change")
    log("  the listing changed; choosing another picture")
    game = to_board(desk, paths[2])
    escape_ends_with_zero(desk, game)
