"""The window managers that Linux desktops ship, and starting one on a session: how each desktop
runs it, the name it gives itself once it manages the screen, and where its theme puts the close
box.
"""

import os
import shutil

import pytest

from .waits import wait_until


class WindowManager:
    """How to start one window manager as its desktop runs it, the name it gives itself on its
    _NET_SUPPORTING_WM_CHECK window once it manages the screen, and how far left of the frame's
    right edge its theme puts the middle of the close box."""

    def __init__(self, command, check_name, close_box, session_bus=True, env=None):
        self.command, self.check_name, self.close_box = command, check_name, close_box
        self.session_bus = session_bus
        self.env = env or {}


WINDOW_MANAGERS = {
    "openbox": WindowManager(["openbox", "--sm-disable"], "Openbox", 9, session_bus=False),
    # Its compositor off, as Xfce runs on a display without acceleration such as Xvfb.
    "xfwm4": WindowManager(["xfwm4", "--compositor=off", "--sm-client-disable"], "Xfwm4", 16),
    "metacity": WindowManager(["metacity", "--sm-disable"], "Metacity", 18),
    "mutter": WindowManager(["mutter", "--x11", "--sm-disable"], "Mutter", 18),
    "marco": WindowManager(["marco", "--sm-disable"], "Metacity (Marco)", 13),
    "kwin_x11": WindowManager(["kwin_x11"], "KWin", 21, env={"QT_QPA_PLATFORM": "xcb"}),
}


def start_window_manager(session, name):
    """Starts the named window manager on the session and waits until it takes in windows.

    Naming itself on the check window is not enough: openbox does that first thing, and a window
    mapped during the rest of its start-up stays in its queue, unmanaged and unseen, until some
    later event wakes it (on a busy machine the game's first dialog did, and nothing else came).
    So a window of the harness's own is mapped and the window manager nudged with a root property
    change on every poll until it has taken that window in; from then on it answers each map
    request as it comes."""
    wm = WINDOW_MANAGERS[name]
    assert shutil.which(wm.command[0]), f"{wm.command[0]} is not installed"
    if wm.session_bus:
        start_session_bus(session)
    session.env.update(wm.env)
    proc = session.start(wm.command, stderr=f"{name}.log")

    def alive():
        if proc.poll() is not None:
            pytest.fail(f"{name} exited at start with {proc.returncode}:\n"
                 f"{session.read(name + '.log')[-2000:]}")
        return True

    wait_until(lambda: alive() and session.x.supporting_wm_name() == wm.check_name,
               f"{name} to name itself as the window manager", timeout=30)
    probe = session.x.make_probe_window("window manager probe")

    def takes_in_windows():
        alive()
        session.x.nudge_root()
        return session.x.is_managed(probe)
    try:
        wait_until(takes_in_windows, f"{name} to take in a window", timeout=30)
    finally:
        session.x.destroy_window(probe)
    wait_until(lambda: probe not in (session.x.prop(None, "_NET_CLIENT_LIST") or ()),
               f"{name} to let the probe window go", timeout=30)
    return wm


def start_session_bus(session):
    """A private session bus, as a desktop session has one; it goes with the session."""
    socket = os.path.join(session.env["XDG_RUNTIME_DIR"], "bus")
    address = "unix:path=" + socket
    session.start(["dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=" + address],
                  stderr="dbus.log")
    session.env["DBUS_SESSION_BUS_ADDRESS"] = address
    wait_until(lambda: os.path.exists(socket), "the session bus to listen", timeout=30)
