"""Checks of a top-level window's frame: its client size, its centring on the screen or over the
game window, and the boxes the window manager offers for it.
"""

import pytest

from .waits import poll_until, wait_until


def centred_corner(session, outer_w, outer_h):
    """Where a centred outer frame of that size has its top-left corner on the session's screen."""
    return ((session.screen_w - min(session.screen_w, outer_w)) // 2,
            (session.screen_h - min(session.screen_h, outer_h)) // 2)


def check_frame(desk, wid, width, height, close_box, what):
    """Client size, centred outer frame and the boxes the window manager offers."""
    def settled():
        x, y, w, h = desk.windows.geometry(wid)
        ext = desk.windows.frame_extents(wid)
        if ext is None or (w, h) != (width, height):
            return None
        left, right, top, bottom = ext
        if (x - left, y - top) != centred_corner(desk.session, w + left + right, h + top + bottom):
            return None
        return True
    if not poll_until(settled, timeout=10):
        x, y, w, h = desk.windows.geometry(wid)
        ext = desk.windows.frame_extents(wid)
        detail = f"client {w}x{h} at {x},{y}, frame extents (l, r, t, b) {ext}"
        if ext:
            left, right, top, bottom = ext
            ow, oh = w + left + right, h + top + bottom
            want_x, want_y = centred_corner(desk.session, ow, oh)
            detail += (f"; outer frame {ow}x{oh} at {x - left},{y - top}, centred would be "
                       f"{want_x},{want_y}")
        pytest.fail(f"{what}: expected a {width}x{height} client area in a centred frame; {detail}")

    functions, decorations = desk.windows.motif_hints(wid)
    assert functions is not None, (
        f"{what}: _MOTIF_WM_HINTS sets no functions, so the frame offers minimise/maximise")
    for bad in ("minimize", "maximize", "resize"):
        assert bad not in functions, (
            f"{what}: Motif functions allow {bad}: {sorted(functions)}")
    if decorations is not None:
        for bad in ("minimize", "maximize"):
            assert bad not in decorations, (
                f"{what}: Motif decorations show {bad}: {sorted(decorations)}")
        assert "title" in decorations, (
            f"{what}: Motif decorations hide the title bar")
    actions = wait_until(lambda: desk.windows.allowed_actions(wid), f"{what}: _NET_WM_ALLOWED_ACTIONS",
                         timeout=10)
    # openbox reads the Motif hints for resizing and maximising but keeps its minimise and close
    # boxes on every normal or dialog window, so only the hints themselves can show those.
    for bad in ("MAXIMIZE_HORZ", "MAXIMIZE_VERT", "RESIZE"):
        assert bad not in actions, (
            f"{what}: the window manager offers {bad}: {sorted(actions)}")
    # A window refitted after a screen change gets new size hints with its new size; a window
    # manager may show the size before the property's change reaches this connection.
    poll_until(lambda: desk.windows.size_hints(wid) == ((width, height), (width, height)), timeout=10)
    mn, mx = desk.windows.size_hints(wid)
    assert mn == (width, height) and mx == (width, height), (
        f"{what}: WM_NORMAL_HINTS min {mn} max {mx}, expected both {width}x{height}")
    if close_box:
        assert "close" in functions, (
            f"{what}: Motif functions lack close: {sorted(functions)}")
        assert decorations is None or "menu" in decorations, (
            f"{what}: Motif decorations lack the window menu: {sorted(decorations)}")
        assert "CLOSE" in actions, (
            f"{what}: the window manager offers no close: {sorted(actions)}")
    else:
        assert "close" not in functions, (
            f"{what}: Motif functions allow close")
        assert decorations is not None and "menu" not in decorations, (
            f"{what}: the title bar keeps its window menu: {decorations}")
        # openbox keeps a close box on every framed window whatever the hints say, so
        # _NET_WM_ALLOWED_ACTIONS cannot show the missing close box here.


def check_completion_dialog(desk, game, dialog):
    """180 x 70 client area, frame centred over the game window's frame, no close box or menu."""
    gx, gy, gw, gh = desk.windows.geometry(game.wid)
    gl, gr, gt, gb = desk.windows.frame_extents(game.wid)
    game_left, game_top, game_w, game_h = gx - gl, gy - gt, gw + gl + gr, gh + gt + gb

    def centred():
        x, y, w, h = desk.windows.geometry(dialog.wid)
        ext = desk.windows.frame_extents(dialog.wid)
        if (w, h) != (180, 70) or ext is None:
            return None
        left, right, top, bottom = ext
        ow, oh = w + left + right, h + top + bottom
        want = (max(0, game_left + int((game_w - ow) / 2)), max(0, game_top + int((game_h - oh) / 2)))
        return (x - left, y - top) == want
    wait_until(centred, "a 180 x 70 completion dialog centred over the game window", timeout=10)
    functions, decorations = desk.windows.motif_hints(dialog.wid)
    assert functions is not None and not functions & {"close", "minimize", "maximize", "resize"}, (
        f"completion dialog Motif functions {functions}: expected no close/minimise/maximise/resize")
    assert decorations is not None and "menu" not in decorations, (
        f"completion dialog Motif decorations {decorations}: expected no window menu")
    actions = desk.windows.allowed_actions(dialog.wid)
    # openbox keeps minimise and close on every dialog whatever the hints ask (see check_frame).
    assert not actions & {"MAXIMIZE_HORZ", "MAXIMIZE_VERT", "RESIZE"}, (
        f"the window manager offers {sorted(actions)} on the completion dialog")
