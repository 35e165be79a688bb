"""A private X session for one desktop: Xvfb on a display of its own (-displayfd), the environment
its programs run in, the processes started in it, its folder, and screenshots. close() stops every
process the session started.

A session whose screen must change size while it runs (a monitor unplugged, another mode set) runs
Xorg's dummy driver instead, whose screen xrandr can resize; Xvfb's cannot.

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


def modeline(w, h):
    """An X mode line for a w x h screen at 60 Hz: any timing will do for the dummy driver, as
    long as it lies inside the monitor's ranges in dummy_config."""
    h_total, v_total = w + 160, h + 30
    clock = h_total * v_total * 60 / 1e6
    return (f'Modeline "{w}x{h}" {clock:.2f} {w} {w + 16} {w + 80} {h_total} '
            f'{h} {h + 3} {h + 8} {v_total} +hsync +vsync')


def dummy_config(screen, modes, depth):
    """An xorg.conf for the dummy driver: the screen starts at `screen` and xrandr can set it to
    any of `modes`; no input devices but XTest's."""
    sizes = [tuple(screen)] + [tuple(m) for m in modes if tuple(m) != tuple(screen)]
    max_w, max_h = max(w for w, _ in sizes), max(h for _, h in sizes)
    lines = "\n".join("  " + modeline(w, h) for w, h in sizes)
    names = " ".join(f'"{w}x{h}"' for w, h in sizes)
    return f"""Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoEnableDevices" "false"
  Option "DontVTSwitch" "true"
EndSection
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam {max_w * max_h * 4 // 1024 + 4096}
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0 - 1000.0
  VertRefresh 5.0 - 200.0
{lines}
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "monitor"
  DefaultDepth {depth}
  SubSection "Display"
    Depth {depth}
    Modes {names}
    Virtual {max_w} {max_h}
  EndSubSection
EndSection
"""


class XSession:
    def __init__(self, name, screen=(SCREEN_W, SCREEN_H), depth=24, folder=None, modes=None):
        """folder: where the session keeps its files (a test's tmp_path, left for pytest to clear);
        without one, a fresh temporary folder that goes when the session closes. modes: the other
        screen sizes that set_mode may give the screen later, for which the session runs Xorg's
        dummy driver instead of Xvfb."""
        self.name = name
        self.screen_w, self.screen_h = screen
        self.modes = list(modes) if modes else None
        self.output = None  # the RandR output that set_mode sets, once asked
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

    def server_command(self, write_fd):
        """The X server's command line, its display number written to write_fd."""
        if self.modes is None:
            assert shutil.which("Xvfb"), "Xvfb is not installed"
            return ["Xvfb", "-displayfd", str(write_fd), "-screen", "0",
                    f"{self.screen_w}x{self.screen_h}x{self.depth}", "-nolisten", "tcp", "-noreset"]
        assert shutil.which("Xorg"), "Xorg is not installed (xserver-xorg-core)"
        assert os.path.exists("/usr/lib/xorg/modules/drivers/dummy_drv.so"), (
            "Xorg's dummy driver is not installed (xserver-xorg-video-dummy)")
        config = self.path("xorg.conf")
        with open(config, "w") as f:
            f.write(dummy_config((self.screen_w, self.screen_h), self.modes, self.depth))
        return ["Xorg", "-displayfd", str(write_fd), "-config", config, "-logfile",
                self.path("xorg-server.log"), "-nolisten", "tcp", "-noreset"]

    def open(self):
        """Starts the X server and connects to it."""
        read_fd, write_fd = os.pipe()
        server_name = "Xvfb" if self.modes is None else "Xorg"
        xvfb = processes.start(self.server_command(write_fd), None,
                               stderr=self.path(server_name.lower() + ".log"),
                               pass_fds=(write_fd,))
        os.close(write_fd)
        self.procs.append(xvfb)
        number = b""
        deadline = time.monotonic() + 30
        os.set_blocking(read_fd, False)
        try:
            while not number.endswith(b"\n"):
                assert xvfb.poll() is None, (
                    f"{server_name} exited early with {xvfb.returncode}: "
                    f"{self.read(server_name.lower() + '.log')[-2000:]}")
                assert time.monotonic() < deadline, (
                    f"{server_name} did not report its display number")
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

    def set_mode(self, w, h):
        """Sets the screen to one of the session's modes through RandR, as a monitor unplugged or
        set to another size would, and waits until the X server has the new size."""
        assert self.modes is not None, "the session's screen was made without other modes"
        if self.output is None:
            listing = self.run("xrandr", "--current").split("\n")
            self.output = next(line.split()[0] for line in listing if " connected" in line)
        self.run("xrandr", "--output", self.output, "--mode", f"{w}x{h}")
        wait_until(lambda: self.x.screen_size() == (w, h), f"the screen to become {w}x{h}",
                   timeout=30)
        self.screen_w, self.screen_h = w, h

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
