"""Checks of a top-level window's frame: its client size, its centring on the screen and the
boxes the window manager offers for it.
"""

from checks import TestFailure, check, fail, wait_until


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
    try:
        wait_until(settled, f"{what}: {width}x{height} client area, frame centred", timeout=10)
    except TestFailure:
        x, y, w, h = desk.windows.geometry(wid)
        ext = desk.windows.frame_extents(wid)
        detail = f"client {w}x{h} at {x},{y}, frame extents (l, r, t, b) {ext}"
        if ext:
            left, right, top, bottom = ext
            ow, oh = w + left + right, h + top + bottom
            want_x, want_y = centred_corner(desk.session, ow, oh)
            detail += (f"; outer frame {ow}x{oh} at {x - left},{y - top}, centred would be "
                       f"{want_x},{want_y}")
        fail(f"{what}: expected a {width}x{height} client area in a centred frame; {detail}")

    functions, decorations = desk.windows.motif_hints(wid)
    check(functions is not None,
          f"{what}: _MOTIF_WM_HINTS sets no functions, so the frame offers minimise/maximise")
    for bad in ("minimize", "maximize", "resize"):
        check(bad not in functions, f"{what}: Motif functions allow {bad}: {sorted(functions)}")
    if decorations is not None:
        for bad in ("minimize", "maximize"):
            check(bad not in decorations,
                  f"{what}: Motif decorations show {bad}: {sorted(decorations)}")
        check("title" in decorations, f"{what}: Motif decorations hide the title bar")
    actions = wait_until(lambda: desk.windows.allowed_actions(wid), f"{what}: _NET_WM_ALLOWED_ACTIONS",
                         timeout=10)
    # openbox reads the Motif hints for resizing and maximising but keeps its minimise and close
    # boxes on every normal or dialog window, so only the hints themselves can show those.
    for bad in ("MAXIMIZE_HORZ", "MAXIMIZE_VERT", "RESIZE"):
        check(bad not in actions, f"{what}: the window manager offers {bad}: {sorted(actions)}")
    mn, mx = desk.windows.size_hints(wid)
    check(mn == (width, height) and mx == (width, height),
          f"{what}: WM_NORMAL_HINTS min {mn} max {mx}, expected both {width}x{height}")
    if close_box:
        check("close" in functions, f"{what}: Motif functions lack close: {sorted(functions)}")
        check(decorations is None or "menu" in decorations,
              f"{what}: Motif decorations lack the window menu: {sorted(decorations)}")
        check("CLOSE" in actions, f"{what}: the window manager offers no close: {sorted(actions)}")
    else:
        check("close" not in functions, f"{what}: Motif functions allow close")
        check(decorations is not None and "menu" not in decorations,
              f"{what}: the title bar keeps its window menu: {decorations}")
        # openbox keeps a close box on every framed window whatever the hints say, so
        # _NET_WM_ALLOWED_ACTIONS cannot show the missing close box here.
