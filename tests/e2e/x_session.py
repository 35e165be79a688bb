"""A private X session for one test script: Xvfb on a display of its own (-displayfd) with a
window manager managing it (openbox unless the test names another from WINDOW_MANAGERS), the
environment the programs run in, and screenshots. Leaving the `with` block stops every process the
session started, whatever happened.
"""

import io
import os
import re
import shutil
import subprocess
import tempfile
import time

from PIL import Image

import processes
import xlib
from checks import POLL, TestFailure, check, fail, log, wait_until

SCREEN_W, SCREEN_H = 1280, 1024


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


class XSession:
    def __init__(self, name="e2e", screen=(SCREEN_W, SCREEN_H), depth=24, wm="openbox"):
        self.name = name
        self.wm_name = wm
        self.wm = WINDOW_MANAGERS[wm]
        self.screen_w, self.screen_h = screen
        self.depth = depth
        self.procs = []
        self.game = None
        self.grabber = None
        self.tmp = tempfile.mkdtemp(prefix=f"tilvara-{name}-")
        self.display = None
        self.env = None
        self.seen_titles = set()
        self.deferred = []

    def __enter__(self):
        try:
            self._start_x()
            self._start_wm()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, exc_type, exc, tb):
        if exc is not None and not isinstance(exc, KeyboardInterrupt):
            self._save_failure_shot()
        self.close()
        if exc is None and self.deferred:
            fail("; ".join(self.deferred))
        return False

    def check_later(self, fn, *args, **kwargs):
        """Runs a check whose failure should not stop the rest of the test; reported at the end."""
        try:
            fn(*args, **kwargs)
        except TestFailure as problem:
            log(f"(reported at the end) {problem}")
            self.deferred.append(str(problem))

    def path(self, *parts):
        return os.path.join(self.tmp, *parts)

    def start(self, args, stdout=None, stderr=None, **kwargs):
        """Starts a program in this session, its output in the named files of the session's folder
        (None: discarded); it is stopped when the session closes."""
        proc = processes.start(args, kwargs.pop("env", self.env),
                               stdout=self.path(stdout) if stdout else None,
                               stderr=self.path(stderr) if stderr else None, **kwargs)
        self.procs.append(proc)
        return proc

    def run(self, *args, check_rc=True):
        res = subprocess.run(list(args), env=self.env, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, text=True, timeout=30)
        if check_rc and res.returncode != 0:
            fail(f"{' '.join(args)} failed ({res.returncode}): {res.stderr.strip()}")
        return res.stdout

    def close(self):
        if self.grabber:
            try:
                self.grabber.close()
            except Exception:
                pass
            self.grabber = None
        for proc in reversed(self.procs):
            processes.stop(proc)
        self.procs = []
        if os.environ.get("TILVARA_E2E_KEEP"):
            log(f"kept {self.tmp}")
        else:
            shutil.rmtree(self.tmp, ignore_errors=True)

    def _save_failure_shot(self):
        """Leaves a screenshot of the failing moment in the build tree for a human to look at."""
        try:
            out_dir = os.path.join(os.environ.get("TILVARA_BUILD", self.tmp), "e2e-failures")
            os.makedirs(out_dir, exist_ok=True)
            target = os.path.join(out_dir, f"{self.name}.png")
            self.screenshot().save(target)
            log(f"screenshot at failure: {target}")
            self._log_failure_details()
        except Exception as exc:  # the original failure matters more than this one
            log(f"(no failure screenshot: {exc})")

    def _log_failure_details(self):
        pass

    def _start_x(self):
        for tool in ("Xvfb", self.wm.command[0], "xdotool", "wmctrl", "xprop", "xwininfo"):
            check(shutil.which(tool), f"{tool} is not installed")
        read_fd, write_fd = os.pipe()
        xvfb = processes.start(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", f"{self.screen_w}x{self.screen_h}x{self.depth}",
             "-nolisten", "tcp", "-noreset"],
            None, stderr=self.path("xvfb.log"), pass_fds=(write_fd,))
        os.close(write_fd)
        self.procs.append(xvfb)
        number = b""
        deadline = time.monotonic() + 30
        os.set_blocking(read_fd, False)
        while not number.endswith(b"\n"):
            if xvfb.poll() is not None:
                os.close(read_fd)
                fail(f"Xvfb exited early with {xvfb.returncode}")
            if time.monotonic() > deadline:
                os.close(read_fd)
                fail("Xvfb did not report its display number")
            try:
                chunk = os.read(read_fd, 64)
                if chunk:
                    number += chunk
                    continue
            except BlockingIOError:
                pass
            time.sleep(POLL)
        os.close(read_fd)
        self.display = ":" + number.decode().strip()
        home = self.path("home")
        runtime = self.path("runtime")
        os.makedirs(home)
        os.makedirs(runtime, mode=0o700)
        env = dict(os.environ)
        for var in ("WAYLAND_DISPLAY", "XAUTHORITY", "SESSION_MANAGER", "DESKTOP_SESSION",
                    "XDG_SESSION_TYPE", "XDG_CURRENT_DESKTOP", "GTK_MODULES"):
            env.pop(var, None)
        env.update({
            "DISPLAY": self.display,
            "HOME": home,
            "XDG_CONFIG_HOME": os.path.join(home, ".config"),
            "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
            "XDG_CACHE_HOME": os.path.join(home, ".cache"),
            "XDG_RUNTIME_DIR": runtime,
            # No session bus unless the window manager needs one (_start_session_bus): nothing may
            # auto-launch a D-Bus daemon that outlives the test.
            "DBUS_SESSION_BUS_ADDRESS": "unix:path=" + os.path.join(runtime, "no-bus"),
            "NO_AT_BRIDGE": "1",
            "GTK_USE_PORTAL": "0",
            "GSETTINGS_BACKEND": "memory",
            "LC_ALL": "C.UTF-8",
            "SDL_AUDIODRIVER": "dummy",
        })
        self.env = env
        wait_until(lambda: self._x_answers(), "the X server to answer", timeout=30)
        try:
            self.grabber = xlib.Grabber(self.display)
        except OSError:
            self.grabber = None

    def _x_answers(self):
        return subprocess.run(["xprop", "-root", "_NET_SUPPORTED"], env=self.env,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0

    def _start_wm(self):
        if self.wm.session_bus:
            self._start_session_bus()
        self.env.update(self.wm.env)
        wm = self.start(self.wm.command, stderr=f"{self.wm_name}.log")

        def ready():
            if wm.poll() is not None:
                with open(self.path(f"{self.wm_name}.log"), errors="replace") as f:
                    fail(f"{self.wm_name} exited at start with {wm.returncode}:\n{f.read()[-2000:]}")
            return self.supporting_wm_name() == self.wm.check_name
        wait_until(ready, f"{self.wm_name} to manage the screen", timeout=30)

    def supporting_wm_name(self):
        """The name on the window manager's check window, once that window names itself as the
        check window too; None before."""
        m = re.search(r"window id # (0x[0-9a-f]+)", self.xprop_root("_NET_SUPPORTING_WM_CHECK"))
        if not m:
            return None
        check_window = int(m.group(1), 16)
        own = re.search(r"window id # (0x[0-9a-f]+)",
                        self.xprop(check_window, "_NET_SUPPORTING_WM_CHECK"))
        if not own or int(own.group(1), 16) != check_window:
            return None
        name = re.search(r'_NET_WM_NAME\(UTF8_STRING\) = "(.*)"',
                         self.xprop(check_window, "_NET_WM_NAME"))
        return name.group(1) if name else None

    def _start_session_bus(self):
        """A private session bus, as a desktop session has one; it goes with the session."""
        socket = os.path.join(self.env["XDG_RUNTIME_DIR"], "bus")
        address = "unix:path=" + socket
        self.start(["dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=" + address],
                   stderr="dbus.log")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address
        wait_until(lambda: os.path.exists(socket), "the session bus to listen", timeout=30)

    def xprop(self, wid, *props):
        return self.run("xprop", "-id", hex(wid), *props, check_rc=False)

    def xprop_root(self, *props):
        return self.run("xprop", "-root", *props, check_rc=False)

    def screenshot(self, rect=None):
        """The screen (or rect = (x, y, w, h) of it) as an RGB PIL image. A rectangle that reaches
        past the screen, as a window larger than the screen does, is cut to the screen's part."""
        x, y, w, h = rect if rect else (0, 0, self.screen_w, self.screen_h)
        right, bottom = min(x + w, self.screen_w), min(y + h, self.screen_h)
        x, y = max(x, 0), max(y, 0)
        w, h = max(right - x, 1), max(bottom - y, 1)
        if self.grabber:
            try:
                return self.grabber.grab(x, y, w, h)
            except OSError:
                self.grabber = None
        data = subprocess.run(["import", "-window", "root", "-crop", f"{w}x{h}+{x}+{y}",
                               "png:-"], env=self.env, stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, check=True, timeout=30).stdout
        return Image.open(io.BytesIO(data)).convert("RGB")
