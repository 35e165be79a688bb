"""The game on a screen that changes mid-game: its size, as when a laptop's large monitor is
unplugged and plugged in again (Xorg's dummy driver, resized through RandR, under each window
manager), and its work area, as when a panel is added and taken away. The game window is fitted
again as at start-up (shown whole and smaller where the room is too small, back at 1:1 where it
has room), a swap under way finishes, and the game is played to its end on the refitted board."""

import os

import pytest

from harness import (COMPLETION_TITLE, GAME_H, GAME_W, MOVE_WAIT, YAY_RECT, BoardView, Player,
                     check_frame, make_picture, poll_until, rect_centre, start_panel,
                     wait_until)

LARGE = (1280, 1024)
MODES = [(800, 600), (640, 480)]
PANEL_H = 160


def largest_fit(room_w, room_h):
    """The client size the game takes in a room of room_w x room_h (frame left out): its own
    1024 x 768 where that fits, else the largest size of those proportions that does."""
    if GAME_W <= room_w and GAME_H <= room_h:
        return GAME_W, GAME_H
    if room_w * GAME_H <= room_h * GAME_W:
        return room_w, room_w * GAME_H // GAME_W
    return room_h * GAME_W // GAME_H, room_h


def wait_refitted(desk, game, what):
    """Waits until the game window, frame included, lies inside the work area of the screen as it
    is now, at the largest size of the game's proportions that fits it (1:1 where it has room);
    returns the client's size."""
    session = desk.session

    def fitted():
        area = session.x.work_area()
        ext = desk.windows.frame_extents(game.wid)
        if area is None or ext is None:
            return None
        ax, ay, aw, ah = area
        if ax + aw > session.screen_w or ay + ah > session.screen_h:
            return None  # the window manager has not taken the new screen in yet
        x, y, w, h = desk.windows.geometry(game.wid)
        left, right, top, bottom = ext
        inside = (x - left >= ax and y - top >= ay and x + w + right <= ax + aw and
                  y + h + bottom <= ay + ah)
        want_w, want_h = largest_fit(aw - left - right, ah - top - bottom)
        # One pixel either way: the game rounds its side to the nearest, this rounds down.
        return (w, h) if inside and abs(w - want_w) <= 1 and abs(h - want_h) <= 1 else None
    found = poll_until(fitted, timeout=MOVE_WAIT)
    if not found:
        x, y, w, h = desk.windows.geometry(game.wid)
        pytest.fail(f"{what}: the game window's client {w}x{h} at {x},{y} with frame "
                    f"{desk.windows.frame_extents(game.wid)} (l, r, t, b) is not fitted to the "
                    f"work area {session.x.work_area()} of the {session.screen_w}x"
                    f"{session.screen_h} screen")
    return found


def misplaced_pair(board):
    """A cell whose tile is not its own, and the cell that holds its own tile."""
    cell = next(c for c, (home, _) in board.items() if home != c)
    return cell, next(c for c, (home, _) in board.items() if home == cell)


def swap_as_screen_shrinks(desk, player, size):
    """Swaps a misplaced tile home on the 1:1 board, the screen shrinking to size while the two
    tiles slide (a slide takes a quarter of a second); the swap ends on the refitted board."""
    a, b = misplaced_pair(player.board)
    tile_a, tile_b = player.board[a], player.board[b]
    player.point_at(a)
    player.press(1)
    wait_until(lambda: player.view.has_selection_frame(player.shot(), a),
               f"the selection frame on cell {a}", timeout=MOVE_WAIT)
    player.point_at(b)
    # The game reads where the pointer is when it takes the click, and a screen that shrinks
    # pulls the pointer inside it: the screen changes once the slide has started.
    player.press_cell(b, 1)
    desk.session.set_mode(*size)
    wait_refitted(desk, player.game, f"after the screen became {size[0]}x{size[1]}")
    player.measure()
    desk.input.park_pointer()
    board = player.read_board(f"the board refitted to {size[0]}x{size[1]}")
    assert (board[a], board[b]) == (tile_b, tile_a), (
        f"the swap of cells {a} and {b} under way as the screen shrank did not end: cell {a} "
        f"shows {board[a]}, cell {b} shows {board[b]}; before, they showed {tile_a} and {tile_b}")
    player.board = board


def start_game(desk, name):
    """The game on a board of 3 x 2 tiles of 341 pixels, readable and clickable at every size
    here, at 1:1 on a screen with room for it; returns its window and a player who has read it."""
    path = desk.path("pictures", name)
    os.makedirs(os.path.dirname(path))
    geom, fitted = make_picture(path, (1024, 683), 2)
    desk.game.start()
    desk.game.choose_file(path)
    desk.game.choose_difficulty(2)
    game = desk.game.window()
    player = Player(desk, game, view=BoardView(geom, fitted), autosnap=True)
    assert (player.w, player.h) == (GAME_W, GAME_H), "the game window is not at 1:1 at start"
    desk.input.park_pointer()
    player.board = player.read_board()
    return game, player


def end_game(desk, player):
    """Plays the board to its end and closes the completion dialog."""
    player.finish()
    dialog = desk.windows.wait(COMPLETION_TITLE, timeout=MOVE_WAIT)
    desk.windows.wait_drawn(dialog.wid, "the completion dialog")
    desk.input.click_in(dialog.wid, *rect_centre(YAY_RECT))
    desk.game.expect_exit_zero()


@pytest.mark.parametrize("wm", ["openbox", "xfwm4", "metacity", "mutter", "marco", "kwin_x11"])
def test_a_whole_game_on_a_screen_that_shrinks_and_grows(make_desktop, wm):
    desk = make_desktop(f"screens-{wm}", screen=LARGE, modes=MODES, wm=wm)
    game, player = start_game(desk, "screens.jpg")

    # The large monitor goes: the board is shown whole and smaller, and the swap under way ends.
    swap_as_screen_shrinks(desk, player, MODES[0])
    w, h = (player.w, player.h)
    assert w < GAME_W and h < GAME_H, f"the window stayed {w}x{h} on an 800x600 screen"

    # Back on the large monitor: the same window at 1:1, centred, as it was made.
    desk.session.set_mode(*LARGE)
    check_frame(desk, game.wid, GAME_W, GAME_H, True, "the game window on the large screen again")
    player.measure()
    assert player.scale == 1, f"the window is {player.w}x{player.h} on the large screen again"

    # The smallest screen, and the game played to its end there with clicks where the tiles show.
    desk.session.set_mode(*MODES[1])
    w, h = wait_refitted(desk, game, "after the screen became 640x480")
    assert w <= 640 and h <= 480
    player.measure()
    end_game(desk, player)


# KWin tells the frame of a window only once it is shown, openbox before.
@pytest.mark.parametrize("wm", ["openbox", "kwin_x11"])
def test_a_panel_added_mid_game_shrinks_the_board_and_taken_away_restores_it(make_desktop, wm):
    # Room for the window and its frame, but not beside the panel.
    desk = make_desktop(f"panel-{wm}", screen=(1280, 900), wm=wm)
    game, player = start_game(desk, "panel.jpg")

    panel = start_panel(desk, "bottom", PANEL_H)
    wait_until(lambda: desk.session.x.work_area() == (0, 0, 1280, 900 - PANEL_H),
               "the work area to leave out the panel", timeout=30)
    w, h = wait_refitted(desk, game, "with the panel added")
    assert h < GAME_H, f"the window stayed {w}x{h} beside a panel that leaves {900 - PANEL_H} pixels"
    # Clicks land on the cells where the smaller board shows them.
    player.measure()
    a, b = misplaced_pair(player.board)
    player.swap(a, b)

    panel.terminate()
    panel.wait(timeout=10)
    wait_until(lambda: desk.session.x.work_area() == (0, 0, 1280, 900),
               "the work area to take in the panel's strip", timeout=30)
    check_frame(desk, game.wid, GAME_W, GAME_H, True, "the game window with the panel gone")
    player.measure()
    end_game(desk, player)
