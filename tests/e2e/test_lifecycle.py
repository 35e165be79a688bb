"""The way into the game and every way out of it, driven as a person would under openbox."""

import pytest
from PIL import ImageChops
from Xlib import XK

from harness import (CHECKBOX_RECT, COMPLETION_TITLE, DIFFICULTY_LABELS, DIFFICULTY_TITLE,
                     FILE_DIALOG_TITLE, GAME_H, GAME_TITLE, GAME_W, XDisplay, check_frame,
                     difficulty_button_rect, make_any_picture, start_to_game_window)


def other_titles(desk, allowed):
    return sorted(t for t in desk.windows.seen_titles if t not in allowed)


def test_cancelling_the_file_dialog_ends_the_game(make_desktop):
    desk = make_desktop("cancel")
    desk.game.start()
    desk.game.file_dialog()
    desk.input.key("Escape")
    desk.game.expect_exit_zero()
    assert other_titles(desk, {FILE_DIALOG_TITLE}) == [], (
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
    assert shot.size == (160, 310), f"difficulty dialog shot is {shot.size}"
    bg = background_of(shot)
    rects = [difficulty_button_rect(d) for d in sorted(DIFFICULTY_LABELS)] + [CHECKBOX_RECT]
    for rect, name in zip(rects, list(DIFFICULTY_LABELS.values()) + ["AutoSnap"]):
        x, y, w, h = rect
        inside = count_differing(shot, (x, y, x + w, y + h), bg)
        assert inside >= 0.04 * w * h, f"control {name!r} at {rect}: nothing drawn there"
        # Text: dark pixels along the control's middle rows.
        dark = sum(1 for xx in range(x + 2, x + w - 2) for yy in range(y + 6, y + h - 6)
                   if sum(shot.getpixel((xx, yy))) < 3 * 110)
        assert dark >= 8, f"control {name!r} at {rect}: no text visible"
    # Left and right of the column, and the 5-pixel gaps, show the plain background.
    outside = count_differing(shot, (0, 0, 27, 310), bg) + count_differing(shot, (133, 0, 160, 310), bg)
    assert outside == 0, f"{outside} pixels drawn outside the control column (x < 27 or x >= 133)"
    for d in sorted(DIFFICULTY_LABELS)[:-1]:
        x, y, w, h = difficulty_button_rect(d)
        gap_row = y + h + 2
        drawn = count_differing(shot, (x + 3, gap_row, x + w - 3, gap_row + 1), bg)
        assert drawn <= 4, f"the gap under {DIFFICULTY_LABELS[d]!r} (row {gap_row}) is drawn on"
    below = count_differing(shot, (0, 303, 160, 310), bg)
    assert below == 0, "the strip under the check box is drawn on"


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


def test_difficulty_dialog_layout_frame_focus_and_close(make_desktop):
    desk = make_desktop("difficulty")
    picture = make_any_picture(desk)
    desk.game.start()
    desk.game.choose_file(picture)
    dialog = desk.game.difficulty_dialog()
    check_frame(desk, dialog.wid, 160, 310, close_box=True, what="difficulty dialog")
    plain = desk.windows.wait_drawn(dialog.wid, "the difficulty dialog")
    check_difficulty_controls(plain)

    # Tab moves the focus forward through the buttons, Shift+Tab back.
    desk.input.activate(dialog.wid)
    desk.input.key("Tab")
    first = focused_control(desk.windows.wait_drawn(dialog.wid, "the dialog after Tab"), plain)
    assert first is not None, "Tab showed no focus on any difficulty button"
    desk.input.key("Tab")
    second = focused_control(desk.windows.wait_drawn(dialog.wid, "the dialog after a second Tab"), plain)
    assert second == first + 1, f"Tab moved the focus from button {first} to {second}"
    desk.input.key("shift+Tab")
    back = focused_control(desk.windows.wait_drawn(dialog.wid, "the dialog after Shift+Tab"), plain)
    assert back == first, f"Shift+Tab moved the focus from button {second} to {back}"

    desk.input.close_window(dialog.wid)
    desk.game.expect_exit_zero()
    assert GAME_TITLE not in desk.windows.seen_titles, (
        "the game window appeared after closing the dialog")


def test_medium_opens_the_centred_game_window_and_escape_ends_it(make_desktop):
    desk = make_desktop("escape")
    game = start_to_game_window(desk)
    assert game.title == GAME_TITLE, f"game window title {game.title!r}"
    check_frame(desk, game.wid, GAME_W, GAME_H, close_box=True, what="game window")
    desk.windows.wait_drawn(game.wid, "the game window")
    desk.input.activate(game.wid)
    code = desk.game.press_escape()
    assert code == 0, f"Escape ended the game with exit code {code}; stderr:\n{desk.game.stderr()}"


def test_the_key_the_layout_calls_escape_ends_the_game(make_desktop):
    """With caps:escape the Caps Lock key is Escape; held in the game window, it ends the game."""
    desk = make_desktop("layout-escape")
    x = XDisplay(desk.display)
    try:
        caps = x.keycode("Caps_Lock")
        assert caps != 0, "the keyboard has no Caps Lock key"
        desk.session.run("setxkbmap", "-option", "caps:escape")
        assert x.keysym_on(caps) == XK.XK_Escape, (
            "setxkbmap -option caps:escape did not make Caps Lock Escape")
        game = start_to_game_window(desk)
        desk.windows.wait_drawn(game.wid, "the game window")
        desk.input.activate(game.wid)
        x.fake_key(caps, down=True)
        try:
            code = desk.game.wait_exit()
        finally:
            x.fake_key(caps, down=False)
        assert code == 0, f"the layout's Escape ended the game with exit code {code}"
    finally:
        x.close()


def test_the_game_windows_close_box_ends_the_game(make_desktop):
    desk = make_desktop("closebox")
    game = start_to_game_window(desk, difficulty=2)
    desk.windows.wait_drawn(game.wid, "the game window")
    desk.input.click_close_box(game.wid)
    desk.game.expect_exit_zero()
    assert COMPLETION_TITLE not in desk.windows.seen_titles, "the completion dialog appeared"


@pytest.mark.parametrize("driver", ["dummy", "wayland"])
def test_the_players_sdl_video_driver_changes_nothing(make_desktop, driver):
    """Players set SDL_VIDEODRIVER for all their SDL games; this game's window still opens on the
    desktop its dialogs are on, and its close box still ends it."""
    desk = make_desktop(f"videodriver-{driver}")
    picture = make_any_picture(desk)
    desk.game.start(extra_env={"SDL_VIDEODRIVER": driver})
    desk.game.choose_file(picture)
    desk.game.choose_difficulty(2)
    game = desk.game.window()
    desk.windows.wait_drawn(game.wid, "the game window")
    desk.input.click_close_box(game.wid)
    desk.game.expect_exit_zero()


def test_only_the_close_request_of_the_difficulty_dialog_ends_it(make_desktop):
    """Toggling AutoSnap keeps the dialog open; a later close still ends the program."""
    desk = make_desktop("toggle")
    picture = make_any_picture(desk)
    desk.game.start()
    desk.game.choose_file(picture)
    dialog = desk.game.difficulty_dialog()
    for _ in range(3):
        before = desk.windows.wait_drawn(dialog.wid, "the difficulty dialog")
        desk.input.click_in(dialog.wid, CHECKBOX_RECT[0] + 50, CHECKBOX_RECT[1] + 10)
        desk.windows.wait_changed(dialog.wid, before, "the AutoSnap box to toggle")
    assert desk.windows.find(DIFFICULTY_TITLE) is not None, "toggling AutoSnap closed the dialog"
    assert desk.game.running(), "toggling AutoSnap ended the program"
    desk.input.close_window(dialog.wid)
    desk.game.expect_exit_zero()
    assert GAME_TITLE not in desk.windows.seen_titles, "the game window appeared"
