"""Window properties read from the text that wmctrl, xwininfo and xprop print. Only parsing
lives here: the functions take a tool's output and return plain values.
"""

import re


class Window:
    """One managed top-level window as wmctrl lists it."""

    def __init__(self, wid, x, y, w, h, title):
        self.wid, self.x, self.y, self.w, self.h, self.title = wid, x, y, w, h, title

    def __repr__(self):
        return f"<{self.wid:#x} {self.title!r} {self.w}x{self.h}+{self.x}+{self.y}>"


MWM_FUNC = {"all": 1, "resize": 2, "move": 4, "minimize": 8, "maximize": 16, "close": 32}
MWM_DECOR = {"all": 1, "border": 2, "resizeh": 4, "title": 8, "menu": 16, "minimize": 32,
             "maximize": 64}


def effective_mwm(bits, table):
    """The set of named features a Motif hint field grants (bit 0 set means 'all but these')."""
    names = {name for name in table if name != "all"}
    listed = {name for name in names if bits & table[name]}
    return names - listed if bits & table["all"] else listed


def parse_wmctrl_list(out):
    """The windows of `wmctrl -lG` output."""
    result = []
    for line in out.splitlines():
        parts = line.split(None, 7)
        if len(parts) < 7:
            continue
        title = parts[7] if len(parts) == 8 else ""
        result.append(Window(int(parts[0], 16), int(parts[2]), int(parts[3]), int(parts[4]),
                             int(parts[5]), title))
    return result


def parse_viewable(out):
    """Whether `xwininfo -id` output shows a viewable window."""
    return "IsViewable" in out


def parse_client_geometry(out):
    """(x, y, width, height) from `xwininfo -id` output; None for a value it lacks."""
    values = []
    for label in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"):
        m = re.search(rf"^\s*{label}:\s*(-?\d+)", out, re.M)
        values.append(int(m.group(1)) if m else None)
    return tuple(values)


def parse_frame_extents(out):
    """(left, right, top, bottom) from `xprop _NET_FRAME_EXTENTS` output, or None."""
    m = re.search(r"=\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+)", out)
    return tuple(int(v) for v in m.groups()) if m else None


def parse_motif_hints(out):
    """(functions, decorations) as sets of names from `xprop _MOTIF_WM_HINTS` output, None for
    a field the window leaves unset."""
    m = re.search(r"=\s*(.*)$", out, re.M)
    if not m or "not found" in out:
        return None, None
    values = [int(v.strip(), 0) for v in m.group(1).split(",")]
    values += [0] * (3 - len(values))
    flags, functions, decorations = values[:3]
    return (effective_mwm(functions, MWM_FUNC) if flags & 1 else None,
            effective_mwm(decorations, MWM_DECOR) if flags & 2 else None)


def parse_allowed_actions(out):
    """The action names of `xprop _NET_WM_ALLOWED_ACTIONS` output."""
    return set(re.findall(r"_NET_WM_ACTION_(\w+)", out))


def parse_size_hints(out):
    """(min, max) sizes from `xprop WM_NORMAL_HINTS` output; either may be None."""
    mn = re.search(r"minimum size:\s*(\d+) by (\d+)", out)
    mx = re.search(r"maximum size:\s*(\d+) by (\d+)", out)
    return (tuple(map(int, mn.groups())) if mn else None,
            tuple(map(int, mx.groups())) if mx else None)


def parse_active_window(out):
    """The window id of `xprop -root _NET_ACTIVE_WINDOW` output, or None."""
    m = re.search(r"window id # (0x[0-9a-f]+)", out)
    return int(m.group(1), 16) if m else None


def parse_pointer(out):
    """(x, y) from `xdotool getmouselocation --shell` output."""
    vals = dict(line.split("=", 1) for line in out.splitlines() if "=" in line)
    return int(vals["X"]), int(vals["Y"])
