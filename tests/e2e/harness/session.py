"""A private X session for one desktop: Xvfb on a display of its own (-displayfd), the environment
its programs run in, the processes started in it, its folder, and screenshots. close() stops every
process the session started.

Xvfb is started here rather than through pyvirtualdisplay: that package reads -displayfd with no
time-out, keeps Xvfb's output in a pipe that nobody drains until it stops, and waits for it to end
without a time-out; a hung server would hang the test run.
"""

import io
import os
import shutil
import subprocess
import tempfile
import time

from PIL import Image
from Xlib import error as xerror

from . import processes
from .waits import POLL, wait_until
from .x_display import XDisplay

SCREEN_W, SCREEN_H = 1280, 1024


def desktop_env(home, runtime, **extra):
    """The environment of a fresh desktop session: its own home, no session bus, no portals."""
    env = dict(os.environ)
    for var in ("DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "SESSION_MANAGER", "DESKTOP_SESSION",
                "XDG_SESSION_TYPE", "XDG_CURRENT_DESKTOP", "GTK_MODULES"):
        env.pop(var, None)
    env.update({
        "HOME": home,
        "XDG_CONFIG_HOME": os.path.join(home, ".config"),
        "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
        "XDG_CACHE_HOME": os.path.join(home, ".cache"),
        "XDG_RUNTIME_DIR": runtime,
        # No session bus unless the window manager needs one: nothing may auto-launch a D-Bus
        # daemon that outlives the test.
        "DBUS_SESSION_BUS_ADDRESS": "unix:path=" + os.path.join(runtime, "no-bus"),
        "NO_AT_BRIDGE": "1",
        "GTK_USE_PORTAL": "0",
        "GSETTINGS_BACKEND": "memory",
        "LC_ALL": "C.UTF-8",
        "SDL_AUDIODRIVER": "dummy",
    })
    env.update(extra)
    return env


class XSession:
    def __init__(self, name, screen=(SCREEN_W, SCREEN_H), depth=24, folder=None):
        """folder: where the session keeps its files (a test's tmp_path, left for pytest to clear);
        without one, a fresh temporary folder that goes when the session closes."""
        self.name = name
        self.screen_w, self.screen_h = screen
        self.depth = depth
        self.procs = []
        self.own_folder = folder is None
        self.folder = tempfile.mkdtemp(prefix=f"tilvara-{name}-") if folder is None else str(folder)
        os.makedirs(self.folder, exist_ok=True)
        # The runtime folder holds sockets, whose paths may not pass 107 bytes: a short one of its
        # own, as /run/user is, whatever the depth of the session's folder.
        self.runtime = tempfile.mkdtemp(prefix="tilvara-run-")
        self.display = None
        self.env = None
        self.x = None

    def path(self, *parts):
        return os.path.join(self.folder, *parts)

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
        if check_rc:
            assert res.returncode == 0, (
                f"{' '.join(args)} failed ({res.returncode}): {res.stderr.strip()}")
        return res.stdout

    def read(self, name):
        """A file of the session's folder, '' when there is none."""
        try:
            with open(self.path(name), errors="replace") as f:
                return f.read()
        except OSError:
            return ""

    def open(self):
        """Starts Xvfb and connects to it."""
        assert shutil.which("Xvfb"), "Xvfb is not installed"
        read_fd, write_fd = os.pipe()
        xvfb = processes.start(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0",
             f"{self.screen_w}x{self.screen_h}x{self.depth}", "-nolisten", "tcp", "-noreset"],
            None, stderr=self.path("xvfb.log"), pass_fds=(write_fd,))
        os.close(write_fd)
        self.procs.append(xvfb)
        number = b""
        deadline = time.monotonic() + 30
        os.set_blocking(read_fd, False)
        try:
            while not number.endswith(b"\n"):
                assert xvfb.poll() is None, f"Xvfb exited early with {xvfb.returncode}"
                assert time.monotonic() < deadline, "Xvfb did not report its display number"
                try:
                    chunk = os.read(read_fd, 64)
                except BlockingIOError:
                    chunk = b""
                number += chunk
                if not chunk:
                    time.sleep(POLL)
        finally:
            os.close(read_fd)
        self.display = ":" + number.decode().strip()
        home = self.path("home")
        os.makedirs(home)
        self.env = desktop_env(home, self.runtime, DISPLAY=self.display)
        self.connect()

    def connect(self):
        """Connects to the session's display once it answers."""
        def answers():
            try:
                return XDisplay(self.display)
            except xerror.DisplayError:
                return None
        self.x = wait_until(answers, "the X server to answer", timeout=30)

    def disconnect(self):
        """Closes the test's own X connection, as before the server goes away."""
        if self.x is not None:
            self.x.close()
            self.x = None

    def close(self):
        self.disconnect()
        for proc in reversed(self.procs):
            processes.stop(proc)
        self.procs = []
        shutil.rmtree(self.runtime, ignore_errors=True)
        if self.own_folder:
            shutil.rmtree(self.folder, ignore_errors=True)

    def screenshot(self, rect=None):
        """The screen (or rect = (x, y, w, h) of it) as an RGB PIL image. A rectangle that reaches
        past the screen, as a window larger than the screen does, is cut to the screen's part."""
        x, y, w, h = rect if rect else (0, 0, self.screen_w, self.screen_h)
        right, bottom = min(x + w, self.screen_w), min(y + h, self.screen_h)
        x, y = max(x, 0), max(y, 0)
        w, h = max(right - x, 1), max(bottom - y, 1)
        try:
            return self.x.grab(x, y, w, h)
        except OSError:
            pass  # not a true-colour screen: ImageMagick converts what the server gives
        data = subprocess.run(["import", "-window", "root", "-crop", f"{w}x{h}+{x}+{y}",
                               "png:-"], env=self.env, stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, check=True, timeout=30).stdout
        return Image.open(io.BytesIO(data)).convert("RGB")

    def save_screenshot(self, target):
        assert self.x is not None, "the session has no X connection"
        self.screenshot().save(target)
