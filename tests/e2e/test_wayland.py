"""The game on a Wayland desktop: weston (headless) runs it through XWayland, as GNOME, KDE and
others run X programs; and with only a Wayland display to reach it says it needs a graphical
desktop and ends."""

import os
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import xlib
from harness import FILE_DIALOG_TITLE, Desktop, check, fail, main, wait_until

SOCKET = "wayland-tilvara"


class WestonDesktop(Desktop):
    """weston on its headless backend, with or without XWayland, in place of Xvfb and an X
    window manager. DISPLAY is XWayland's display, or unset without it."""

    def __init__(self, name, xwayland=True):
        super().__init__(name)
        self.xwayland = xwayland

    def _start_x(self):
        tools = ("weston", "xdotool", "xprop", "xwininfo") + (("Xwayland",) if self.xwayland else ())
        for tool in tools:
            check(shutil.which(tool), f"{tool} is not installed")
        home, runtime = self.path("home"), self.path("runtime")
        os.makedirs(home)
        os.makedirs(runtime, mode=0o700)
        env = dict(os.environ)
        for var in ("DISPLAY", "XAUTHORITY", "SESSION_MANAGER", "DESKTOP_SESSION",
                    "XDG_CURRENT_DESKTOP", "GTK_MODULES"):
            env.pop(var, None)
        env.update({
            "HOME": home, "XDG_CONFIG_HOME": os.path.join(home, ".config"),
            "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
            "XDG_CACHE_HOME": os.path.join(home, ".cache"), "XDG_RUNTIME_DIR": runtime,
            "XDG_SESSION_TYPE": "wayland", "WAYLAND_DISPLAY": SOCKET,
            "DBUS_SESSION_BUS_ADDRESS": "unix:path=" + os.path.join(runtime, "no-bus"),
            "NO_AT_BRIDGE": "1", "GTK_USE_PORTAL": "0", "GSETTINGS_BACKEND": "memory",
            "LC_ALL": "C.UTF-8", "SDL_AUDIODRIVER": "dummy",
        })
        self.env = env
        log_file = self.path("weston.log")
        args = ["weston", "--backend=headless-backend.so", f"--socket={SOCKET}", "--width=1280",
                "--height=1024", "--idle-time=0", f"--log={log_file}"]
        weston = self.start(args + (["--xwayland"] if self.xwayland else []), stderr="weston.err")

        def listening():
            check(weston.poll() is None, f"weston exited with {weston.returncode}: "
                                         f"{self._read('weston.log')[-2000:]}")
            if not os.path.exists(os.path.join(runtime, SOCKET)):
                return None
            if not self.xwayland:
                return True
            # XWayland's X server is started by weston when its first client connects.
            m = re.search(r"xserver listening on display (:\d+)", self._read("weston.log"))
            return m.group(1) if m else None
        found = wait_until(listening, "weston to listen", timeout=30)
        if self.xwayland:
            self.display = found
            env["DISPLAY"] = found
            wait_until(self._x_answers, "XWayland to answer", timeout=30)

    def _start_wm(self):
        pass  # weston manages the X windows itself

    def _save_failure_shot(self):
        self._log_failure_details()

    def _read(self, name):
        try:
            with open(self.path(name)) as f:
                return f.read()
        except OSError:
            return ""

    def window_named(self, title):
        """The id of a viewable window of exactly this title, found in the X server's tree (weston's
        window manager keeps no _NET_CLIENT_LIST)."""
        pattern = f"^{re.escape(title)}$"
        res = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", pattern],
                             env=self.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                             text=True, timeout=30)
        ids = [int(v) for v in res.stdout.split()]
        return ids[0] if ids else None


def test_the_file_dialog_opens_through_xwayland():
    with WestonDesktop("weston-xwayland") as desk:
        desk.start_game()

        def dialog():
            desk._require_game_alive("the file dialog")
            return desk.window_named(FILE_DIALOG_TITLE)
        wid = wait_until(dialog, f"the file dialog on XWayland's display {desk.display}")
        geometry = desk.client_geometry(wid)
        check(geometry[2] > 100 and geometry[3] > 100, f"the file dialog is {geometry}")
        # Its close request cancels the choice, and the game ends as after Cancel.
        display = xlib.open_display(desk.display)
        try:
            xlib.send_close_request(display, wid)
            xlib.libs()[0].XFlush(display)
        finally:
            xlib.close_display(display)
        desk.expect_exit_zero()


def test_with_only_a_wayland_display_the_game_says_it_needs_a_desktop():
    with WestonDesktop("weston-only", xwayland=False) as desk:
        check("DISPLAY" not in desk.env, "DISPLAY is set")
        desk.start_game()
        desk.expect_exit_zero(timeout=30)
        said = desk._read("game.out") + desk.game_stderr()
        if "no display" not in said:
            fail(f"the game did not say it has no display; it printed: {said!r}")


if __name__ == "__main__":
    main([test_the_file_dialog_opens_through_xwayland,
          test_with_only_a_wayland_display_the_game_says_it_needs_a_desktop])
