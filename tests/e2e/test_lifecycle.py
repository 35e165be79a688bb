"""The way into the game and every way out of it, driven as a person would under openbox."""

import ctypes
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import xlib

from harness import (CHECKBOX_RECT, COMPLETION_TITLE, DIFFICULTY_LABELS, DIFFICULTY_TITLE,
                     FILE_DIALOG_TITLE, GAME_H, GAME_TITLE, GAME_W, Desktop, ImageChops, check,
                     difficulty_button_rect, main)
from board_view import make_picture


def make_any_picture(desk):
    path = desk.path("pictures", "plain picture.jpg")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    make_picture(path, (1024, 768), 4)
    return path


def other_titles(desk, allowed):
    return sorted(t for t in desk.seen_titles if t not in allowed)


def test_cancelling_the_file_dialog_ends_the_game():
    with Desktop("cancel") as desk:
        desk.start_game()
        desk.file_dialog()
        desk.key("Escape")
        desk.expect_exit_zero()
        check(other_titles(desk, {FILE_DIALOG_TITLE}) == [],
              f"windows other than the file dialog appeared: {other_titles(desk, {FILE_DIALOG_TITLE})}")


def background_of(shot):
    return shot.getpixel((3, 3))


def differs(px, ref, tolerance=24):
    return max(abs(a - b) for a, b in zip(px, ref)) > tolerance


def count_differing(shot, box, ref):
    x0, y0, x1, y1 = box
    return sum(1 for y in range(y0, y1) for x in range(x0, x1)
               if differs(shot.getpixel((x, y)), ref))


def check_difficulty_controls(shot):
    """Ten buttons and the check box at their places, each showing something; background between."""
    check(shot.size == (160, 310), f"difficulty dialog shot is {shot.size}")
    bg = background_of(shot)
    rects = [difficulty_button_rect(d) for d in sorted(DIFFICULTY_LABELS)] + [CHECKBOX_RECT]
    for rect, name in zip(rects, list(DIFFICULTY_LABELS.values()) + ["AutoSnap"]):
        x, y, w, h = rect
        inside = count_differing(shot, (x, y, x + w, y + h), bg)
        check(inside >= 0.04 * w * h, f"control {name!r} at {rect}: nothing drawn there")
        # Text: dark pixels along the control's middle rows.
        dark = sum(1 for xx in range(x + 2, x + w - 2) for yy in range(y + 6, y + h - 6)
                   if sum(shot.getpixel((xx, yy))) < 3 * 110)
        check(dark >= 8, f"control {name!r} at {rect}: no text visible")
    # Left and right of the column, and the 5-pixel gaps, show the plain background.
    outside = count_differing(shot, (0, 0, 27, 310), bg) + count_differing(shot, (133, 0, 160, 310), bg)
    check(outside == 0, f"{outside} pixels drawn outside the control column (x < 27 or x >= 133)")
    for d in sorted(DIFFICULTY_LABELS)[:-1]:
        x, y, w, h = difficulty_button_rect(d)
        gap_row = y + h + 2
        drawn = count_differing(shot, (x + 3, gap_row, x + w - 3, gap_row + 1), bg)
        check(drawn <= 4, f"the gap under {DIFFICULTY_LABELS[d]!r} (row {gap_row}) is drawn on")
    below = count_differing(shot, (0, 303, 160, 310), bg)
    check(below == 0, "the strip under the check box is drawn on")


def focused_control(shot, plain):
    """Index of the difficulty button whose look changed most against the unfocused dialog."""
    scores = []
    for i, d in enumerate(sorted(DIFFICULTY_LABELS)):
        x, y, w, h = difficulty_button_rect(d)
        box = (x - 2, y - 2, x + w + 2, y + h + 2)
        bbox = ImageChops.difference(shot.crop(box), plain.crop(box)).getbbox()
        scores.append((0 if bbox is None else (bbox[2] - bbox[0]) * (bbox[3] - bbox[1]), i))
    best = max(scores)
    return best[1] if best[0] > 0 else None


def test_difficulty_dialog_layout_frame_focus_and_close():
    with Desktop("difficulty") as desk:
        picture = make_any_picture(desk)
        desk.start_game()
        desk.choose_file(picture)
        dialog = desk.difficulty_dialog()
        desk.check_later(desk.check_frame, dialog.wid, 160, 310, close_box=True,
                         what="difficulty dialog")
        plain = desk.wait_drawn(dialog.wid, "the difficulty dialog")
        check_difficulty_controls(plain)

        # Tab moves the focus forward through the buttons, Shift+Tab back.
        desk.activate(dialog.wid)
        desk.key("Tab")
        first = focused_control(desk.wait_drawn(dialog.wid, "the dialog after Tab"), plain)
        check(first is not None, "Tab showed no focus on any difficulty button")
        desk.key("Tab")
        second = focused_control(desk.wait_drawn(dialog.wid, "the dialog after a second Tab"), plain)
        check(second == first + 1, f"Tab moved the focus from button {first} to {second}")
        desk.key("shift+Tab")
        back = focused_control(desk.wait_drawn(dialog.wid, "the dialog after Shift+Tab"), plain)
        check(back == first, f"Shift+Tab moved the focus from button {second} to {back}")

        desk.close_window(dialog.wid)
        desk.expect_exit_zero()
        check(GAME_TITLE not in desk.seen_titles, "the game window appeared after closing the dialog")


def start_to_game_window(desk, difficulty=5):
    picture = make_any_picture(desk)
    desk.start_game()
    desk.choose_file(picture)
    desk.choose_difficulty(difficulty)
    return desk.game_window()


def test_medium_opens_the_centred_game_window_and_escape_ends_it():
    with Desktop("escape") as desk:
        game = start_to_game_window(desk)
        check(game.title == GAME_TITLE, f"game window title {game.title!r}")
        desk.check_later(desk.check_frame, game.wid, GAME_W, GAME_H, close_box=True,
                         what="game window")
        desk.wait_drawn(game.wid, "the game window")
        desk.activate(game.wid)
        code = desk.press_escape()
        check(code == 0, f"Escape ended the game with exit code {code}; stderr:\n{desk.game_stderr()}")


def keysym_of_keycode(display, keycode):
    x11 = xlib.libs()[0]
    per = ctypes.c_int()
    table = x11.XGetKeyboardMapping(display, keycode, 1, ctypes.byref(per))
    try:
        return table[0]
    finally:
        x11.XFree(table)


def test_the_key_the_layout_calls_escape_ends_the_game():
    """With caps:escape the Caps Lock key is Escape; held in the game window, it ends the game."""
    with Desktop("layout-escape") as desk:
        x11, xtst, _ = xlib.libs()
        display = xlib.open_display(desk.display)
        try:
            caps = x11.XKeysymToKeycode(display, x11.XStringToKeysym(b"Caps_Lock"))
            check(caps != 0, "the keyboard has no Caps Lock key")
            desk.run("setxkbmap", "-option", "caps:escape")
            escape = x11.XStringToKeysym(b"Escape")
            check(keysym_of_keycode(display, caps) == escape,
                  "setxkbmap -option caps:escape did not make Caps Lock Escape")
            game = start_to_game_window(desk)
            desk.wait_drawn(game.wid, "the game window")
            desk.activate(game.wid)
            xtst.XTestFakeKeyEvent(display, caps, 1, 0)
            x11.XFlush(display)
            try:
                code = desk.wait_exit()
            finally:
                xtst.XTestFakeKeyEvent(display, caps, 0, 0)
                x11.XFlush(display)
            check(code == 0, f"the layout's Escape ended the game with exit code {code}")
        finally:
            xlib.close_display(display)


def test_the_game_windows_close_box_ends_the_game():
    with Desktop("closebox") as desk:
        game = start_to_game_window(desk, difficulty=2)
        desk.wait_drawn(game.wid, "the game window")
        desk.click_close_box(game.wid)
        desk.expect_exit_zero()
        check(COMPLETION_TITLE not in desk.seen_titles, "the completion dialog appeared")


def test_only_the_close_request_of_the_difficulty_dialog_ends_it():
    """Toggling AutoSnap keeps the dialog open; a later close still ends the program."""
    with Desktop("toggle") as desk:
        picture = make_any_picture(desk)
        desk.start_game()
        desk.choose_file(picture)
        dialog = desk.difficulty_dialog()
        for _ in range(3):
            before = desk.wait_drawn(dialog.wid, "the difficulty dialog")
            desk.click_in(dialog.wid, CHECKBOX_RECT[0] + 50, CHECKBOX_RECT[1] + 10)
            desk.wait_changed(dialog.wid, before, "the AutoSnap box to toggle")
        check(desk.find_window(DIFFICULTY_TITLE) is not None, "toggling AutoSnap closed the dialog")
        check(desk.game_running(), "toggling AutoSnap ended the program")
        desk.close_window(dialog.wid)
        desk.expect_exit_zero()
        check(GAME_TITLE not in desk.seen_titles, "the game window appeared")


if __name__ == "__main__":
    main([
        test_cancelling_the_file_dialog_ends_the_game,
        test_difficulty_dialog_layout_frame_focus_and_close,
        test_medium_opens_the_centred_game_window_and_escape_ends_it,
        test_the_key_the_layout_calls_escape_ends_the_game,
        test_the_game_windows_close_box_ends_the_game,
        test_only_the_close_request_of_the_difficulty_dialog_ends_it,
    ])
