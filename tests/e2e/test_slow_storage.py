"""A picture on storage that answers slowly or stops answering, served by a FUSE file system.

The game window answers while the picture is read: from about 0.3 s on it shows a progress bar
that grows with the read (its first half) and the decode (its second), Escape and the close box end the game at once (exit code 0), and
storage that has not answered for 10 s is named in the refusal, with how far the read came.
A read the kernel still holds keeps the process from ending until the storage answers, so the
game's window goes first: the time until it leaves the screen is what the player sees.
"""

import os
import time

import pytest

from harness import (GAME_TITLE, bar_fill, log, message_dialogs, picture_for, poll_until,
                     served_slowly, wait_message_dialog, wait_until)

KB = 1024
# The picture padded to this size (the bytes past its end are never decoded), as a photo of a
# share would be; reads stall from 48 KB on.
FILE_SIZE = 125 * 1000
STALL_AFTER = 48 * KB


def padded_picture(desk):
    path, _ = picture_for(desk, "share picture.jpg")
    size = os.path.getsize(path)
    assert size <= FILE_SIZE, f"the test picture has {size} bytes, more than {FILE_SIZE}"
    with open(path, "ab") as f:
        f.write(bytes(FILE_SIZE - size))
    return path


def start_to_wait(desk, picture):
    """Starts the game with the picture named, chooses a difficulty; the game window once it shows
    its progress bar, and that first fill."""
    desk.game.start(args=[picture])
    desk.game.choose_difficulty(4)
    window = desk.game.window()
    desk.input.park_pointer()

    def bar_shown():
        desk.game.require_alive("the progress bar")
        return bar_fill(desk.windows.shot(window.wid))
    def bar_seen():
        fill = bar_shown()
        return None if fill is None else (fill,)
    return window, wait_until(bar_seen, "the progress bar", timeout=10)[0]


def wait_for_the_stall(desk, window):
    """Waits until the bar stands where the storage stopped answering; returns its fill."""
    def at_stall():
        fill = bar_fill(desk.windows.shot(window.wid))
        return fill if fill is not None and fill > 0.18 else None
    # The read is the first half of the bar, the decode the second.
    fill = wait_until(at_stall, "the bar at the stall", timeout=10)
    assert fill < 0.21, f"the bar shows {fill:.2f} of a read stuck at 48 of 123 KB"
    return fill


def test_slow_storage_shows_a_growing_bar_then_gives_the_board(make_desktop):
    desk = make_desktop("slow-storage")
    source = padded_picture(desk)
    with served_slowly(desk, source, "slow.jpg", step_bytes=4 * KB, step_seconds=0.25) as picture:
        window, first = start_to_wait(desk, picture)
        fills = [first]

        def board_or_more():
            shot = desk.windows.shot(window.wid)
            fill = bar_fill(shot)
            if fill is None:
                return shot
            if fill != fills[-1]:
                fills.append(fill)
            return None
        # 123 KB at 16 KB a second: the board within about 8 s of the start.
        board = wait_until(board_or_more, "the board after the progress bar", timeout=30)
        log(f"progress fills seen: {[round(f, 2) for f in fills]}")
        assert len(fills) >= 3, f"the bar did not grow as the picture was read: {fills}"
        assert fills == sorted(fills), f"the bar went back: {fills}"
        assert board.getextrema()[0][1] > 40, "the game window shows no board"
        assert desk.game.running(), "the game ended instead of showing the board"
    # The board plays as from any other storage: Escape ends it.
    desk.input.activate(window.wid)
    assert desk.game.press_escape() == 0


def test_storage_that_stops_answering_is_named_with_how_far_it_came(make_desktop):
    desk = make_desktop("stalled-storage")
    source = padded_picture(desk)
    with served_slowly(desk, source, "stalled.jpg", step_bytes=4 * KB, step_seconds=0.05,
                       stall_after=STALL_AFTER) as picture:
        window, _ = start_to_wait(desk, picture)
        wait_for_the_stall(desk, window)
        start = time.monotonic()
        dialog = wait_message_dialog(desk, timeout=20)
        log(f"refused {time.monotonic() - start:.1f} s after the bar stood still")
        err = desk.game.stderr()
        assert f'"{picture}"' in err and "stopped answering after 48 KB of 123 KB" in err, err
        desk.windows.wait_drawn(dialog.wid, "the error dialog")
        desk.input.activate(dialog.wid)
        desk.input.key("Return")
        # The windows go at once; the process itself may be held by the read until the storage
        # answers.
        wait_until(lambda: not message_dialogs(desk) and desk.windows.find(GAME_TITLE) is None,
                   "the dialog and the game window to go", timeout=10)
    desk.game.expect_exit_zero(timeout=15)


@pytest.mark.parametrize("storage, way_out", [("slow", "escape"), ("stalled", "escape"),
                                              ("stalled", "close box")])
def test_escape_and_the_close_box_end_the_wait_at_once(make_desktop, storage, way_out):
    desk = make_desktop(f"wait-{storage}-{way_out.replace(' ', '-')}")
    source = padded_picture(desk)
    stalled = storage == "stalled"
    with served_slowly(desk, source, f"{storage}.jpg", step_bytes=4 * KB,
                       step_seconds=0.05 if stalled else 0.5,
                       stall_after=STALL_AFTER if stalled else None) as picture:
        window, _ = start_to_wait(desk, picture)
        if stalled:
            wait_for_the_stall(desk, window)
        desk.input.activate(window.wid)
        asked = time.monotonic()
        if way_out == "escape":
            desk.input.key_down("Escape")
        else:
            desk.input.close_window(window.wid)
        try:
            gone = lambda: not desk.game.running() or desk.windows.find(GAME_TITLE) is None
            wait_until(gone, "the game window to leave the screen", timeout=10, interval=0.01)
            window_gone = time.monotonic() - asked
            exited = poll_until(lambda: not desk.game.running(), timeout=2 if stalled else 5)
            exit_time = time.monotonic() - asked
        finally:
            if way_out == "escape":
                desk.input.key_up("Escape")
        log(f"{way_out} on {storage} storage: window gone after {window_gone * 1000:.0f} ms, "
            f"process {'ended' if exited else 'still held by the read'} after "
            f"{exit_time * 1000:.0f} ms")
        assert window_gone < 5, f"the game window stayed {window_gone:.1f} s after {way_out}"
        if storage == "slow":
            assert exited, "the game did not end while its storage still answered"
    # Let go of, the storage answers the read, and the process has ended with 0.
    code = desk.game.wait_exit(timeout=15)
    assert code == 0, f"the game ended with code {code}; stderr:\n{desk.game.stderr()}"
    assert "cannot" not in desk.game.stderr(), desk.game.stderr()
