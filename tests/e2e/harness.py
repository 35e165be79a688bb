"""Drives the real program on a private X server: Xvfb, openbox, xdotool, screenshots.

Every test script opens one Desktop (its own display, its own window manager) and
starts the game in it; leaving the `with` block stops every process it started,
whatever happened.
"""

import ctypes
import ctypes.util
import io
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from PIL import Image, ImageChops, ImageStat

SCREEN_W, SCREEN_H = 1280, 1024
GAME_W, GAME_H = 1024, 768
GAME_TITLE = "Tilvara 1.12"
FILE_DIALOG_TITLE = "Choose a JPG"
DIFFICULTY_TITLE = "Select Difficulty"
COMPLETION_TITLE = " ".join(["*"] * 21)

# Difficulty buttons: label by difficulty; button id d sits at y = 20 + 25 * (d - 2).
DIFFICULTY_LABELS = {
    2: "Why even play", 3: "I hate Puzzles", 4: "Easy", 5: "Medium", 6: "Harder",
    7: "Challenge me", 8: "Master", 9: "This is work", 10: "Masochistic", 11: "Impossible",
}
BUTTON_X, BUTTON_W, BUTTON_H = 30, 100, 20
CHECKBOX_RECT = (30, 280, 100, 20)
YAY_RECT = (30, 35, 100, 20)

POLL = 0.03
WAIT = 45.0


class TestFailure(Exception):
    pass


def fail(message):
    raise TestFailure(message)


def check(condition, message):
    if not condition:
        fail(message)


def log(message):
    print(message, flush=True)


def wait_until(condition, what, timeout=WAIT, interval=POLL):
    """Polls condition() until it returns something truthy; fails naming `what` after timeout."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            fail(f"timed out after {timeout:.0f} s waiting for {what}")
        time.sleep(interval)


def game_binary():
    path = os.environ.get("TILVARA_BIN")
    if not path:
        build = os.environ.get("TILVARA_BUILD", os.path.join(source_dir(), "build"))
        path = os.path.join(build, "tilvara")
    check(os.access(path, os.X_OK), f"game binary not found or not executable: {path}")
    return path


def source_dir():
    return os.environ.get("TILVARA_SOURCE") or os.path.dirname(os.path.dirname(os.path.dirname(
        os.path.abspath(__file__))))


def difficulty_button_rect(difficulty):
    return (BUTTON_X, 20 + 25 * (difficulty - 2), BUTTON_W, BUTTON_H)


def rect_centre(rect):
    x, y, w, h = rect
    return x + w // 2, y + h // 2


# ---------------------------------------------------------------------------
# Window properties, parsed from xprop / xwininfo / wmctrl text.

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


# ---------------------------------------------------------------------------
# Fast screenshots through libX11 (falls back on ImageMagick's import).

class _XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int),
                ("red_mask", ctypes.c_ulong), ("green_mask", ctypes.c_ulong),
                ("blue_mask", ctypes.c_ulong)]


class _XGrabber:
    ZPIXMAP = 2

    def __init__(self, display_name):
        name = ctypes.util.find_library("X11") or "libX11.so.6"
        self.lib = ctypes.CDLL(name)
        self.lib.XOpenDisplay.restype = ctypes.c_void_p
        self.lib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.lib.XDefaultRootWindow.restype = ctypes.c_ulong
        self.lib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.lib.XGetImage.restype = ctypes.POINTER(_XImage)
        self.lib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                       ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.lib.XDestroyImage.argtypes = [ctypes.POINTER(_XImage)]
        self.lib.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.display = self.lib.XOpenDisplay(display_name.encode())
        if not self.display:
            raise OSError(f"cannot open display {display_name}")
        self.root = self.lib.XDefaultRootWindow(self.display)

    def grab(self, x, y, w, h):
        image = self.lib.XGetImage(self.display, self.root, x, y, w, h, 0xFFFFFFFF, self.ZPIXMAP)
        if not image:
            raise OSError("XGetImage failed")
        try:
            im = image.contents
            if im.bits_per_pixel != 32 or im.byte_order != 0:
                raise OSError("unexpected X image layout")
            raw = ctypes.string_at(im.data, im.bytes_per_line * im.height)
            return Image.frombuffer("RGB", (im.width, im.height), raw, "raw", "BGRX",
                                    im.bytes_per_line, 1).copy()
        finally:
            self.lib.XDestroyImage(image)

    def close(self):
        if self.display:
            self.lib.XCloseDisplay(self.display)
            self.display = None


# ---------------------------------------------------------------------------

class Desktop:
    """A private X display with openbox; starts the game and cleans up everything it started."""

    def __init__(self, name="e2e"):
        self.name = name
        self.procs = []
        self.game = None
        self.grabber = None
        self.tmp = tempfile.mkdtemp(prefix=f"tilvara-{name}-")
        self.display = None
        self.env = None
        self.seen_titles = set()
        self.deferred = []

    # -- lifecycle ---------------------------------------------------------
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

    def _start_x(self):
        for tool in ("Xvfb", "openbox", "xdotool", "wmctrl", "xprop", "xwininfo"):
            check(shutil.which(tool), f"{tool} is not installed")
        read_fd, write_fd = os.pipe()
        xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", f"{SCREEN_W}x{SCREEN_H}x24",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=open(self.path("xvfb.log"), "w"),
            start_new_session=True)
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
            # No session bus: nothing may auto-launch a D-Bus daemon that outlives the test.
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
            self.grabber = _XGrabber(self.display)
        except OSError:
            self.grabber = None

    def _x_answers(self):
        return subprocess.run(["xprop", "-root", "_NET_SUPPORTED"], env=self.env,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0

    def _start_wm(self):
        wm = subprocess.Popen(["openbox", "--sm-disable"], env=self.env, stdout=subprocess.DEVNULL,
                              stderr=open(self.path("openbox.log"), "w"), start_new_session=True)
        self.procs.append(wm)

        def ready():
            check(wm.poll() is None, "openbox exited at start")
            out = self.xprop_root("_NET_SUPPORTING_WM_CHECK")
            return "window id" in out
        wait_until(ready, "openbox to manage the screen", timeout=30)

    def close(self):
        if self.grabber:
            try:
                self.grabber.close()
            except Exception:
                pass
            self.grabber = None
        for proc in reversed(self.procs):
            _stop(proc)
        self.procs = []
        if os.environ.get("TILVARA_E2E_KEEP"):
            log(f"kept {self.tmp}")
        else:
            shutil.rmtree(self.tmp, ignore_errors=True)

    def path(self, *parts):
        return os.path.join(self.tmp, *parts)

    def _save_failure_shot(self):
        """Leaves a screenshot of the failing moment in the build tree for a human to look at."""
        try:
            out_dir = os.path.join(os.environ.get("TILVARA_BUILD", self.tmp), "e2e-failures")
            os.makedirs(out_dir, exist_ok=True)
            target = os.path.join(out_dir, f"{self.name}.png")
            self.screenshot().save(target)
            log(f"screenshot at failure: {target}")
            if self.game is not None:
                log("game stderr:\n" + self.game_stderr()[-4000:])
        except Exception as exc:  # the original failure matters more than this one
            log(f"(no failure screenshot: {exc})")

    # -- running things ----------------------------------------------------
    def run(self, *args, check_rc=True):
        res = subprocess.run(list(args), env=self.env, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, text=True, timeout=30)
        if check_rc and res.returncode != 0:
            fail(f"{' '.join(args)} failed ({res.returncode}): {res.stderr.strip()}")
        return res.stdout

    def start_game(self, cwd=None, extra_env=None):
        """Starts the game binary in cwd (default: a fresh folder holding a copy of SOUNDS)."""
        check(self.game is None, "game already started")
        if cwd is None:
            cwd = self.path("play")
            os.makedirs(cwd, exist_ok=True)
            sounds = os.path.join(source_dir(), "SOUNDS")
            if os.path.isdir(sounds) and not os.path.exists(os.path.join(cwd, "SOUNDS")):
                shutil.copytree(sounds, os.path.join(cwd, "SOUNDS"))
        env = dict(self.env)
        env.update(extra_env or {})
        self._game_out = open(self.path("game.out"), "w")
        self._game_err = open(self.path("game.err"), "w")
        self.game = subprocess.Popen([game_binary()], cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                                     stdout=self._game_out, stderr=self._game_err,
                                     start_new_session=True)
        self.procs.append(self.game)
        return self.game

    def game_stderr(self):
        try:
            with open(self.path("game.err")) as f:
                return f.read()
        except OSError:
            return ""

    def game_running(self):
        return self.game is not None and self.game.poll() is None

    def wait_exit(self, timeout=WAIT):
        """Waits for the game to end and returns its exit code."""
        def ended():
            self._note_windows()
            return self.game.poll() is not None
        wait_until(ended, "the game to exit", timeout=timeout)
        return self.game.returncode

    def expect_exit_zero(self, timeout=WAIT):
        code = self.wait_exit(timeout)
        check(code == 0, f"game exited with code {code}, expected 0; stderr:\n{self.game_stderr()}")

    # -- windows -----------------------------------------------------------
    def windows(self):
        out = self.run("wmctrl", "-lG", check_rc=False)
        result = []
        for line in out.splitlines():
            parts = line.split(None, 7)
            if len(parts) < 7:
                continue
            title = parts[7] if len(parts) == 8 else ""
            result.append(Window(int(parts[0], 16), int(parts[2]), int(parts[3]), int(parts[4]),
                                 int(parts[5]), title))
        for w in result:
            self.seen_titles.add(w.title)
        return result

    def _note_windows(self):
        try:
            self.windows()
        except Exception:
            pass

    def find_window(self, title):
        for w in self.windows():
            if w.title == title:
                return w
        return None

    def wait_window(self, title, timeout=WAIT):
        """Waits until a window with exactly this title is managed and viewable; returns it."""
        def found():
            self._require_game_alive(f"window {title!r}")
            w = self.find_window(title)
            if w and self.is_viewable(w.wid):
                return w
            return None
        return wait_until(found, f"window {title!r}", timeout=timeout)

    def wait_window_gone(self, title, timeout=WAIT):
        wait_until(lambda: self.find_window(title) is None, f"window {title!r} to close",
                   timeout=timeout)

    def _require_game_alive(self, what):
        if self.game is not None and self.game.poll() is not None:
            fail(f"game exited with code {self.game.returncode} while waiting for {what}; "
                 f"stderr:\n{self.game_stderr()}")

    def is_viewable(self, wid):
        out = self.run("xwininfo", "-id", hex(wid), check_rc=False)
        return "IsViewable" in out

    def client_geometry(self, wid):
        """(x, y, width, height) of the window's client area on the root window."""
        out = self.run("xwininfo", "-id", hex(wid))
        values = {}
        for key, label in (("x", "Absolute upper-left X"), ("y", "Absolute upper-left Y"),
                           ("w", "Width"), ("h", "Height")):
            m = re.search(rf"^\s*{label}:\s*(-?\d+)", out, re.M)
            check(m, f"xwininfo gave no {label} for {wid:#x}")
            values[key] = int(m.group(1))
        return values["x"], values["y"], values["w"], values["h"]

    def xprop(self, wid, *props):
        return self.run("xprop", "-id", hex(wid), *props, check_rc=False)

    def xprop_root(self, *props):
        return self.run("xprop", "-root", *props, check_rc=False)

    def frame_extents(self, wid):
        """(left, right, top, bottom) of the window manager's frame, or None."""
        out = self.xprop(wid, "_NET_FRAME_EXTENTS")
        m = re.search(r"=\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+)", out)
        return tuple(int(v) for v in m.groups()) if m else None

    def motif_hints(self, wid):
        """(functions, decorations) as sets of names, None for a field the window leaves unset."""
        out = self.xprop(wid, "_MOTIF_WM_HINTS")
        m = re.search(r"=\s*(.*)$", out, re.M)
        if not m or "not found" in out:
            return None, None
        values = [int(v.strip(), 0) for v in m.group(1).split(",")]
        values += [0] * (3 - len(values))
        flags, functions, decorations = values[:3]
        return (effective_mwm(functions, MWM_FUNC) if flags & 1 else None,
                effective_mwm(decorations, MWM_DECOR) if flags & 2 else None)

    def allowed_actions(self, wid):
        out = self.xprop(wid, "_NET_WM_ALLOWED_ACTIONS")
        return set(re.findall(r"_NET_WM_ACTION_(\w+)", out))

    def size_hints(self, wid):
        """(min, max) sizes from WM_NORMAL_HINTS; either may be None."""
        out = self.xprop(wid, "WM_NORMAL_HINTS")
        mn = re.search(r"minimum size:\s*(\d+) by (\d+)", out)
        mx = re.search(r"maximum size:\s*(\d+) by (\d+)", out)
        return (tuple(map(int, mn.groups())) if mn else None,
                tuple(map(int, mx.groups())) if mx else None)

    def check_frame(self, wid, width, height, close_box, what):
        """Client size, centred outer frame and the boxes the window manager offers."""
        def settled():
            x, y, w, h = self.client_geometry(wid)
            ext = self.frame_extents(wid)
            if ext is None or (w, h) != (width, height):
                return None
            left, right, top, bottom = ext
            ow, oh = w + left + right, h + top + bottom
            want_x = (SCREEN_W - min(SCREEN_W, ow)) // 2
            want_y = (SCREEN_H - min(SCREEN_H, oh)) // 2
            if (x - left, y - top) != (want_x, want_y):
                return None
            return True
        try:
            wait_until(settled, f"{what}: {width}x{height} client area, frame centred", timeout=10)
        except TestFailure:
            x, y, w, h = self.client_geometry(wid)
            ext = self.frame_extents(wid)
            detail = f"client {w}x{h} at {x},{y}, frame extents (l, r, t, b) {ext}"
            if ext:
                left, right, top, bottom = ext
                ow, oh = w + left + right, h + top + bottom
                detail += (f"; outer frame {ow}x{oh} at {x - left},{y - top}, centred would be "
                           f"{(SCREEN_W - min(SCREEN_W, ow)) // 2},"
                           f"{(SCREEN_H - min(SCREEN_H, oh)) // 2}")
            fail(f"{what}: expected a {width}x{height} client area in a centred frame; {detail}")

        functions, decorations = self.motif_hints(wid)
        check(functions is not None,
              f"{what}: _MOTIF_WM_HINTS sets no functions, so the frame offers minimise/maximise")
        for bad in ("minimize", "maximize", "resize"):
            check(bad not in functions, f"{what}: Motif functions allow {bad}: {sorted(functions)}")
        if decorations is not None:
            for bad in ("minimize", "maximize"):
                check(bad not in decorations,
                      f"{what}: Motif decorations show {bad}: {sorted(decorations)}")
            check("title" in decorations, f"{what}: Motif decorations hide the title bar")
        actions = wait_until(lambda: self.allowed_actions(wid), f"{what}: _NET_WM_ALLOWED_ACTIONS",
                             timeout=10)
        # openbox reads the Motif hints for resizing and maximising but keeps its minimise and close
        # boxes on every normal or dialog window, so only the hints themselves can show those.
        for bad in ("MAXIMIZE_HORZ", "MAXIMIZE_VERT", "RESIZE"):
            check(bad not in actions, f"{what}: the window manager offers {bad}: {sorted(actions)}")
        mn, mx = self.size_hints(wid)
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

    # -- input -------------------------------------------------------------
    def activate(self, wid):
        self.run("wmctrl", "-i", "-a", hex(wid))
        wait_until(lambda: self.active_window() == wid, f"window {wid:#x} to be active", timeout=10)

    def active_window(self):
        out = self.xprop_root("_NET_ACTIVE_WINDOW")
        m = re.search(r"window id # (0x[0-9a-f]+)", out)
        return int(m.group(1), 16) if m else None

    def key(self, *keys):
        self.run("xdotool", "key", "--clearmodifiers", *keys)

    def key_down(self, key):
        self.run("xdotool", "keydown", key)

    def key_up(self, key):
        self.run("xdotool", "keyup", key)

    def type_text(self, text):
        self.run("xdotool", "type", "--delay", "20", text)

    def move(self, x, y):
        self.run("xdotool", "mousemove", str(x), str(y))
        wait_until(lambda: self.pointer() == (x, y), f"the pointer at {x},{y}", timeout=10)

    def pointer(self):
        out = self.run("xdotool", "getmouselocation", "--shell")
        vals = dict(line.split("=", 1) for line in out.splitlines() if "=" in line)
        return int(vals["X"]), int(vals["Y"])

    def click(self, x, y, button=1):
        """Moves the pointer to (x, y) on the screen, holds it still and clicks."""
        self.move(x, y)
        self.run("xdotool", "click", str(button))

    def click_in(self, wid, x, y, button=1):
        cx, cy, _, _ = self.client_geometry(wid)
        self.click(cx + x, cy + y, button)

    def click_close_box(self, wid):
        """Clicks the close box at the right end of openbox's title bar."""
        x, y, w, _ = self.client_geometry(wid)
        left, right, top, _ = self.frame_extents(wid)
        self.click(x + w + right - 9, y - top + top // 2)

    def close_window(self, wid):
        """Asks the window manager to close the window, as its close box does."""
        self.run("wmctrl", "-i", "-c", hex(wid))

    # -- screen ------------------------------------------------------------
    def screenshot(self, rect=None):
        """The screen (or rect = (x, y, w, h) of it) as an RGB PIL image."""
        x, y, w, h = rect if rect else (0, 0, SCREEN_W, SCREEN_H)
        if self.grabber:
            try:
                return self.grabber.grab(x, y, w, h)
            except OSError:
                self.grabber = None
        data = subprocess.run(["import", "-window", "root", "-crop", f"{w}x{h}+{x}+{y}",
                               "png:-"], env=self.env, stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, check=True, timeout=30).stdout
        return Image.open(io.BytesIO(data)).convert("RGB")

    def window_shot(self, wid):
        return self.screenshot(self.client_geometry(wid))

    def wait_drawn(self, wid, what, timeout=WAIT):
        """Waits until the window's client area is drawn and stays unchanged; returns the image."""
        last = [None]

        def steady():
            self._require_game_alive(what)
            shot = self.window_shot(wid)
            extrema = shot.getextrema()
            drawn = any(lo != hi for lo, hi in extrema) or extrema[0][0] != 0
            same = last[0] is not None and ImageChops.difference(shot, last[0]).getbbox() is None
            last[0] = shot
            return shot if drawn and same else None
        return wait_until(steady, f"{what} drawn and steady", timeout=timeout, interval=0.1)

    def wait_changed(self, wid, before, what, timeout=10):
        def changed():
            shot = self.window_shot(wid)
            return shot if ImageChops.difference(shot, before).getbbox() else None
        return wait_until(changed, what, timeout=timeout)

    # -- the game's own dialogs --------------------------------------------
    def file_dialog(self):
        """Waits for the file dialog, makes sure it has the keyboard, returns its window."""
        dialog = self.wait_window(FILE_DIALOG_TITLE)
        self.activate(dialog.wid)
        self.wait_drawn(dialog.wid, "the file dialog")
        return dialog

    def choose_file(self, path):
        """Types path into the file dialog's location box and confirms it, as a person would."""
        dialog = self.file_dialog()
        before = self.window_shot(dialog.wid)
        self.key("ctrl+l")
        try:
            self.wait_changed(dialog.wid, before, "the location box to open", timeout=5)
        except TestFailure:
            pass  # the box may have been open already
        before = self.wait_drawn(dialog.wid, "the location box")
        self.type_text(path)
        self.wait_changed(dialog.wid, before, "the typed path to show")
        self.wait_drawn(dialog.wid, "the typed path")
        self.key("Return")
        wait_until(lambda: self.find_window(FILE_DIALOG_TITLE) is None or not self.game_running(),
                   "the file dialog to accept the path")

    def difficulty_dialog(self):
        dialog = self.wait_window(DIFFICULTY_TITLE)
        self.wait_drawn(dialog.wid, "the difficulty dialog")
        return dialog

    def choose_difficulty(self, difficulty, autosnap=True):
        """Presses a difficulty button, unchecking AutoSnap first when asked."""
        dialog = self.difficulty_dialog()
        if not autosnap:
            before = self.window_shot(dialog.wid)
            self.click_in(dialog.wid, *rect_centre(CHECKBOX_RECT))
            self.wait_changed(dialog.wid, before, "the AutoSnap box to change")
            self.wait_drawn(dialog.wid, "the difficulty dialog after the AutoSnap click")
        self.click_in(dialog.wid, *rect_centre(difficulty_button_rect(difficulty)))
        self.wait_window_gone(DIFFICULTY_TITLE)

    def game_window(self):
        return self.wait_window(GAME_TITLE)

    def park_pointer(self):
        """Moves the pointer off the game window so that no tile is shaded."""
        self.move(SCREEN_W - 1, SCREEN_H - 1)

    def press_escape(self):
        """Holds Escape until the game has gone, the way the game reads it: held at a frame's end."""
        self.key_down("Escape")
        try:
            return self.wait_exit()
        finally:
            self.key_up("Escape")


def _stop(proc):
    if proc.poll() is not None:
        return
    try:
        os.killpg(proc.pid, signal.SIGTERM)
    except (ProcessLookupError, PermissionError):
        proc.terminate()
    try:
        proc.wait(timeout=5)
    except subprocess.TimeoutExpired:
        try:
            os.killpg(proc.pid, signal.SIGKILL)
        except (ProcessLookupError, PermissionError):
            proc.kill()
        proc.wait(timeout=5)


# ---------------------------------------------------------------------------
# Images.

def mean_diff(a, b):
    """Mean absolute difference per channel value between two same-sized RGB images."""
    stat = ImageStat.Stat(ImageChops.difference(a, b))
    return sum(stat.mean) / len(stat.mean)


def region_differs(img, rect, background, min_fraction=0.02):
    """True when some of rect's pixels differ clearly from the background colour."""
    x, y, w, h = rect
    crop = img.crop((x, y, x + w, y + h))
    total = 0
    for px in crop.getdata():
        if max(abs(px[i] - background[i]) for i in range(3)) > 40:
            total += 1
    return total >= min_fraction * w * h


def main(test_functions):
    """Runs each test function; prints a clear verdict and sets the exit status."""
    # A time-out kill from the test runner still unwinds the Desktop and stops its processes.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    failures = 0
    for fn in test_functions:
        start = time.monotonic()
        log(f"--- {fn.__name__}")
        try:
            fn()
            log(f"ok   {fn.__name__} ({time.monotonic() - start:.1f} s)")
        except TestFailure as exc:
            failures += 1
            log(f"FAIL {fn.__name__}: {exc}")
        except Exception as exc:
            failures += 1
            import traceback
            traceback.print_exc()
            log(f"FAIL {fn.__name__}: {type(exc).__name__}: {exc}")
    if failures:
        log(f"{failures} of {len(test_functions)} failed")
        sys.exit(1)
    log(f"all {len(test_functions)} passed")
