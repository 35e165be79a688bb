"""The game on a desktop at 200 %: the same board twice the size, its picture at the device
pixels' own detail, and the pointer still exact; and the dialogs at a larger desktop text size."""

import os
import shutil

import pytest
from PIL import Image, ImageChops, ImageStat

from harness import (CHECKBOX_RECT, COMPLETION_TITLE, DIFFICULTY_TITLE, GAME_H, GAME_W, YAY_RECT,
                     BoardView, Player, black_outside_picture, centred_corner, check_frame,
                     difficulty_button_rect, log, make_picture, rect_centre, turn_clockwise,
                     wait_until)

SCALE = 2
# A high-resolution laptop screen that holds the doubled game window with its frame.
SCREEN = (2560, 1600)
DIFFICULTY_W, DIFFICULTY_H = 160, 310
COMPLETION_W, COMPLETION_H = 180, 70


def board_at_scale_one(shot):
    """The game's own 1024 x 768 screen from a screenshot of its doubled window, each screen pixel
    the mean of its SCALE x SCALE device pixels."""
    assert shot.size == (GAME_W * SCALE, GAME_H * SCALE), f"game window shot is {shot.size}"
    return shot.reduce(SCALE)


def mean_squared_error(a, b):
    return sum(rms * rms for rms in ImageStat.Stat(ImageChops.difference(a, b)).rms) / 3.0


def detail_errors(shot, view, board, photo):
    """How far the dealt cells, read at device pixels, are from the photo fitted straight to the
    device pixels, and from the scale-1 board enlarged by whole pixels: two mean squared errors."""
    enlarged = view.fitted.resize(photo.size, Image.Resampling.NEAREST)
    straight, blocky = [], []
    inner = 4 * SCALE  # cell edges left out, as the board readers do
    for cell, (home, angle) in board.items():
        x, y, w, h = (SCALE * v for v in view.geom.screen_rect(*cell))
        seen = shot.crop((x + inner, y + inner, x + w - inner, y + h - inner))
        px, py, _, _ = (SCALE * v for v in view.geom.picture_rect(*home))
        for source, errors in ((photo, straight), (enlarged, blocky)):
            tile = turn_clockwise(source.crop((px, py, px + w, py + h)), angle)
            errors.append(mean_squared_error(seen, tile.crop((inner, inner, w - inner, h - inner))))
    return sum(straight) / len(straight), sum(blocky) / len(blocky)


def check_centred(desk, wid, what):
    """The outer frame centred on the screen to within one logical pixel."""
    x, y, w, h = desk.windows.geometry(wid)
    left, right, top, bottom = desk.windows.frame_extents(wid)
    outer_w, outer_h = w + left + right, h + top + bottom
    want = centred_corner(desk.session, outer_w, outer_h)
    got = (x - left, y - top)
    assert all(abs(g - v) <= SCALE for g, v in zip(got, want)), (
        f"{what}: outer frame {outer_w}x{outer_h} at {got}, centred would be {want}")


def check_completion_over_game(desk, game, dialog):
    """The completion dialog doubled like the game, its frame centred over the game window's
    frame to within a logical pixel or two."""
    _, _, w, h = desk.windows.geometry(dialog.wid)
    assert (w, h) == (COMPLETION_W * SCALE, COMPLETION_H * SCALE), (
        f"the completion dialog's client area is {w}x{h}, not {SCALE} x its logical size")
    frames = []
    for wid in (game.wid, dialog.wid):
        x, y, w, h = desk.windows.geometry(wid)
        left, right, top, bottom = desk.windows.frame_extents(wid)
        frames.append((x - left, y - top, w + left + right, h + top + bottom))
    (gx, gy, gw, gh), (dx, dy, dw, dh) = frames
    want = (gx + (gw - dw) // 2, gy + (gh - dh) // 2)
    log(f"completion dialog frame at {(dx, dy)}, exactly centred at {want}")
    assert abs(dx - want[0]) <= 2 * SCALE and abs(dy - want[1]) <= 2 * SCALE, (
        f"completion dialog frame at {(dx, dy)}, centred over the game would be {want}")


def choose_difficulty_scaled(desk, difficulty):
    """Unchecks AutoSnap and presses a difficulty button in the doubled dialog."""
    dialog = desk.game.difficulty_dialog()
    _, _, w, h = desk.windows.geometry(dialog.wid)
    assert (w, h) == (DIFFICULTY_W * SCALE, DIFFICULTY_H * SCALE), (
        f"the difficulty dialog's client area is {w}x{h}, not {SCALE} x its logical size")
    check_centred(desk, dialog.wid, "the difficulty dialog")
    before = desk.windows.shot(dialog.wid)
    x, y = rect_centre(CHECKBOX_RECT)
    desk.input.click_in(dialog.wid, SCALE * x, SCALE * y)
    desk.windows.wait_changed(dialog.wid, before, "the AutoSnap box to change")
    desk.windows.wait_drawn(dialog.wid, "the difficulty dialog after the AutoSnap click")
    x, y = rect_centre(difficulty_button_rect(difficulty))
    desk.input.click_in(dialog.wid, SCALE * x, SCALE * y)
    desk.windows.wait_gone(DIFFICULTY_TITLE)


def deal_scaled(desk, name, extra_env=None):
    """Chooses a picture and a difficulty in the doubled dialogs; (game window, view, screen,
    board) once the dealt board is drawn, screen being the game's own 1024 x 768 of it."""
    path = desk.path("pictures", f"{name}.jpg")
    os.makedirs(os.path.dirname(path))
    # 2048 x 1366, detailed down to the pixel, is what the doubled board shows with no rescaling,
    # and 1024 x 683 at scale 1: 3 x 2 tiles of 341, few enough to play to the end.
    geom, fitted = make_picture(path, (1024 * SCALE, 683 * SCALE), 2, fine_detail=True)
    view = BoardView(geom, fitted)
    desk.session.env.pop("GDK_SCALE", None)
    desk.game.start(extra_env=extra_env)
    desk.game.choose_file(path)
    choose_difficulty_scaled(desk, 2)

    game = desk.game.window()
    check_frame(desk, game.wid, GAME_W * SCALE, GAME_H * SCALE, True, "the doubled game window")
    desk.input.park_pointer()
    return (game, view) + read_board(desk, game, view, "the dealt board")


def read_board(desk, game, view, what):
    """(shot, screen, board) of the steady game window: its device pixels, the game's own 1024 x 768
    of them, and which tile each cell shows; fails unless every cell shows one tile."""
    shot = desk.windows.wait_drawn(game.wid, what)
    screen = board_at_scale_one(shot)
    return shot, screen, view.read(screen)


def end_with_escape(desk, game):
    desk.input.activate(game.wid)
    code = desk.game.press_escape()
    assert code == 0, f"Escape ended the game with exit code {code}"


def test_board_and_play_at_scale_two(make_desktop):
    desk = make_desktop("scale", screen=SCREEN)
    game, view, shot, screen, board = deal_scaled(desk, "scale", {"GDK_SCALE": str(SCALE)})
    # Averaged to the game's own pixels, what the game shows at scale 1: the picture centred on
    # black, each cell holding one tile at a quarter turn, with no frames (AutoSnap is off).
    black_outside_picture(screen, view.geom)
    for cell, (home, angle) in board.items():
        assert view.at_rest(screen, cell, home, angle, shaded=False), (
            f"cell {cell} does not show tile {home} at {angle}")
        assert view.loose_frame(screen, cell, home) is False, f"cell {cell} has a loose frame"
    # At its device pixels each tile holds the photo's own detail: the photo fitted straight to
    # 2048 x 1366, not the 1024 x 683 picture enlarged.
    photo = Image.open(desk.path("pictures", "scale.jpg")).convert("RGB")
    straight, blocky = detail_errors(shot, view, board, photo)
    log(f"device pixels against the photo fitted straight: {straight:.2f}, "
        f"against the scale-1 board enlarged: {blocky:.2f}")
    assert straight < 4 and straight * 20 < blocky, (
        f"the board's device pixels are {straight:.2f} from the photo fitted to them and "
        f"{blocky:.2f} from the scale-1 board enlarged")

    # The player points at the last device pixel of each cell (see Player.aim).
    player = Player(desk, game, view=view, autosnap=False)
    assert player.scale == SCALE, f"the player sees the window at scale {player.scale}"
    player.board = dict(board)
    first, last = (0, 0), (view.geom.cols - 1, view.geom.rows - 1)
    player.swap(first, last)
    player.turn((1, 1))

    desk.input.park_pointer()
    _, _, after = read_board(desk, game, view, "the board after the moves")
    assert after == player.board, (
        f"after a swap of {first} and {last} and a turn of (1, 1) "
        f"the board is {after}, expected {player.board}")

    # Then the rest of the way, every tile home and upright, as far as the completion dialog.
    player.finish()
    dialog = desk.windows.wait(COMPLETION_TITLE, timeout=30)
    desk.windows.wait_drawn(dialog.wid, "the completion dialog")
    check_completion_over_game(desk, game, dialog)
    x, y = rect_centre(YAY_RECT)
    desk.input.click_in(dialog.wid, SCALE * x, SCALE * y)
    desk.game.expect_exit_zero()


def serve_xsettings(desk, settings):
    """Publishes settings (xsettingsd's configuration lines) on the screen, as a desktop does."""
    assert shutil.which("xsettingsd"), "xsettingsd is not installed"
    config = desk.path("xsettingsd.conf")
    with open(config, "w") as f:
        f.write(settings)
    desk.session.start(["xsettingsd", "-c", config], stderr="xsettingsd.log")
    wait_until(lambda: desk.session.x.selection_owned("_XSETTINGS_S0"),
               "xsettingsd to serve the screen", timeout=30)


def test_desktop_scale_from_xsettings(make_desktop):
    """The desktop's own setting, as GNOME and others publish it, scales the game like GDK_SCALE."""
    desk = make_desktop("xsettings", screen=SCREEN)
    serve_xsettings(desk, f"Gdk/WindowScalingFactor {SCALE}\n")
    game, _, _, _, _ = deal_scaled(desk, "xsettings")
    end_with_escape(desk, game)


TEXT_DPI = 144


def publish_in_resources(desk):
    desk.session.x.set_root_text("RESOURCE_MANAGER", f"Xft.dpi:\t{TEXT_DPI}\n")


def publish_in_xsettings(desk):
    serve_xsettings(desk, f"Xft/DPI {TEXT_DPI * 1024}\n")


@pytest.mark.parametrize("publish", [publish_in_resources, publish_in_xsettings],
                         ids=["resources", "xsettings"])
def test_dialogs_grow_with_the_desktop_text_size(make_desktop, publish):
    """Text at 144 dpi, from X resources or XSETTINGS: the difficulty dialog and its controls are
    half as large again, so that their texts stay whole; the game window keeps its size."""
    grow = TEXT_DPI / 96
    desk = make_desktop(f"text-size-{publish.__name__}")
    publish(desk)
    path = desk.path("pictures", "text size.jpg")
    os.makedirs(os.path.dirname(path))
    make_picture(path, (1024, 768), 2)
    desk.game.start()
    desk.game.choose_file(path)
    dialog = desk.game.difficulty_dialog()
    check_frame(desk, dialog.wid, round(DIFFICULTY_W * grow), round(DIFFICULTY_H * grow), True,
                "the difficulty dialog")
    x, y = rect_centre(difficulty_button_rect(2))
    desk.input.click_in(dialog.wid, round(x * grow), round(y * grow))
    desk.windows.wait_gone(DIFFICULTY_TITLE)
    game = desk.game.window()
    check_frame(desk, game.wid, GAME_W, GAME_H, True, "the game window")
    desk.windows.wait_drawn(game.wid, "the game window")
    end_with_escape(desk, game)
