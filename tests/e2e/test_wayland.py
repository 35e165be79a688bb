"""The game on a Wayland desktop: weston (headless) runs it through XWayland, as GNOME, KDE and
others run X programs; and with only a Wayland display to reach it says it needs a graphical
desktop and ends."""

import os
import re
import shutil

from harness import FILE_DIALOG_TITLE, Desktop, Game, XInput, desktop_env, wait_until

SOCKET = "wayland-tilvara"


class WestonDesktop(Desktop):
    """weston on its headless backend, with or without XWayland, in place of Xvfb and an X
    window manager. DISPLAY is XWayland's display, or unset without it."""

    def __init__(self, name, xwayland=True, folder=None):
        super().__init__(name, folder=folder)
        self.xwayland = xwayland

    def open(self):
        session = self.session
        for tool in ("weston",) + (("Xwayland",) if self.xwayland else ()):
            assert shutil.which(tool), f"{tool} is not installed"
        home, runtime = session.path("home"), session.runtime
        os.makedirs(home)
        session.env = desktop_env(home, runtime, XDG_SESSION_TYPE="wayland",
                                  WAYLAND_DISPLAY=SOCKET)
        log_file = session.path("weston.log")
        args = ["weston", "--backend=headless-backend.so", f"--socket={SOCKET}", "--width=1280",
                "--height=1024", "--idle-time=0", f"--log={log_file}"]
        weston = session.start(args + (["--xwayland"] if self.xwayland else []),
                               stderr="weston.err")

        def listening():
            assert weston.poll() is None, (
                f"weston exited with {weston.returncode}: "
                f"{session.read('weston.log')[-2000:]}")
            if not os.path.exists(os.path.join(runtime, SOCKET)):
                return None
            if not self.xwayland:
                return True
            # XWayland's X server is started by weston when its first client connects.
            m = re.search(r"xserver listening on display (:\d+)", session.read("weston.log"))
            return m.group(1) if m else None
        found = wait_until(listening, "weston to listen", timeout=30)
        if self.xwayland:
            session.display = session.env["DISPLAY"] = found
            session.connect()
        # weston manages the X windows itself: no window manager, no frame, no close box.
        self.input = XInput(session, self.windows, close_box=None)
        self.game = Game(session, self.windows, self.input)
        return self

    def save_failure_shot(self, target):
        self.game.log_details()  # XWayland's root window shows nothing to keep


def test_the_file_dialog_opens_through_xwayland(make_desktop):
    desk = make_desktop("weston-xwayland", desktop_class=WestonDesktop)
    desk.game.start()

    def dialog():
        desk.game.require_alive("the file dialog")
        # weston's window manager keeps no client list: the dialog is found in the window tree.
        return desk.session.x.viewable_named(FILE_DIALOG_TITLE)
    wid = wait_until(dialog, f"the file dialog on XWayland's display {desk.display}")
    geometry = desk.windows.geometry(wid)
    assert geometry[2] > 100 and geometry[3] > 100, f"the file dialog is {geometry}"
    # Its close request cancels the choice, and the game ends as after Cancel.
    desk.session.x.send_close_request(wid)
    desk.game.expect_exit_zero()


def test_with_only_a_wayland_display_the_game_says_it_needs_a_desktop(make_desktop):
    desk = make_desktop("weston-only", xwayland=False, desktop_class=WestonDesktop)
    assert "DISPLAY" not in desk.session.env, "DISPLAY is set"
    desk.game.start()
    desk.game.expect_exit_zero(timeout=30)
    said = desk.session.read("game.out") + desk.game.stderr()
    assert "no display" in said, f"the game did not say it has no display; it printed: {said!r}"
