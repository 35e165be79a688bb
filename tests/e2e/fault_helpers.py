"""Shared pieces of the fault tests: games started on a broken machine, the error dialog, sound
heard through SDL's disk driver, fast X input for races with an animation, and odd pictures.
"""

import ctypes
import io
import os
import re
import shutil
import struct
import time

from PIL import Image

import xlib
from board_view import make_picture
from checks import WAIT, check, fail, wait_until
from processes import sanitized_build, source_dir  # noqa: F401  (tests take sanitized_build from here)
from xlib import GENERIC_EVENT, XI_ALL_MASTER_DEVICES, XI_RAW_BUTTON_RELEASE  # noqa: F401

SAMPLE_RATE = 44100
BYTES_PER_SECOND = SAMPLE_RATE * 2 * 2  # the game opens 16-bit stereo output


def play_folder(desk, name="play", sounds=True):
    """A fresh working folder for the game, with a copy of SOUNDS unless told otherwise."""
    folder = desk.path(name)
    os.makedirs(folder)
    if sounds:
        shutil.copytree(os.path.join(source_dir(), "SOUNDS"), os.path.join(folder, "SOUNDS"))
    return folder


def start_game(desk, cwd=None, extra_env=None, address_space=None, user=None):
    """Starts the game like Desktop.start_game, optionally with its address space capped (bytes)
    or as another user (a pwd entry)."""
    return desk.start_game(cwd=cwd, extra_env=extra_env, address_space=address_space, user=user)


def picture_for(desk, name, source_size=(1024, 768), difficulty=4):
    """A test picture in its own folder of the desktop's temp tree; returns (path, Geometry)."""
    path = desk.path("pictures", name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    geom, _ = make_picture(path, source_size, difficulty)
    return path, geom


def to_board(desk, picture, difficulty=4, autosnap=True):
    """Chooses the picture and difficulty; returns the game window once the dealt board is drawn."""
    desk.choose_file(picture)
    desk.choose_difficulty(difficulty, autosnap=autosnap)
    game = desk.game_window()
    desk.park_pointer()
    shot = desk.wait_drawn(game.wid, "the dealt board")
    check(shot.getextrema()[0][1] > 40, "the game window shows no board")
    return game


def escape_ends_with_zero(desk, game):
    desk.activate(game.wid)
    code = desk.press_escape()
    check(code == 0, f"Escape ended the game with exit code {code}; stderr:\n{desk.game_stderr()}")


# ---------------------------------------------------------------------------
# The error dialog: a GTK message dialog has no title.

def message_dialogs(desk):
    return [w for w in desk.windows() if w.title == "" and desk.is_viewable(w.wid)]


def wait_message_dialog(desk, timeout=WAIT):
    """Waits for the game's untitled error dialog; fails early if the game ends without one."""
    def shown():
        if not desk.game_running():
            fail(f"the game ended (code {desk.game.returncode}) without an error dialog; "
                 f"stderr:\n{desk.game_stderr()}")
        dialogs = message_dialogs(desk)
        return dialogs[0] if dialogs else None
    return wait_until(shown, "the error dialog", timeout=timeout)


def expect_refusal(desk, picture, reason):
    """The picture is refused: stderr names it and the reason, a dialog shows, OK ends with 0."""
    dialog = wait_message_dialog(desk)
    err = desk.game_stderr()
    check(f'"{picture}"' in err, f"stderr does not name the picture {picture!r}:\n{err}")
    check(re.search(reason, err), f"stderr gives no reason matching {reason!r}:\n{err}")
    desk.wait_drawn(dialog.wid, "the error dialog")
    check(desk.game_running(), "the game ended while its error dialog was up")
    desk.activate(dialog.wid)
    desk.key("Return")
    desk.expect_exit_zero()
    return err


# ---------------------------------------------------------------------------
# Sound, heard through SDL's disk driver: the mixed output goes into a raw file in real time.

class AudioTap:
    """The game's sound output, written by SDL's disk driver to a file outside its folder."""

    def __init__(self, desk):
        self.path = desk.path("sound-output.raw")
        self.env = {"SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": self.path}

    def size(self):
        try:
            return os.path.getsize(self.path)
        except OSError:
            return 0

    def wait_flowing(self):
        """Waits until the driver writes output: the game's sound has started."""
        start = self.size()
        wait_until(lambda: self.size() > start + BYTES_PER_SECOND // 10, "sound output to flow",
                   timeout=20)

    def mark(self):
        return self.size()

    def loudest_since(self, mark, seconds=1.0):
        """Largest sample magnitude in the next `seconds` of output written after mark."""
        want = mark + int(seconds * BYTES_PER_SECOND)
        wait_until(lambda: self.size() >= want, f"{seconds} s of sound output", timeout=20)
        with open(self.path, "rb") as f:
            f.seek(mark)
            data = f.read(want - mark)
        data = data[:len(data) // 2 * 2]
        samples = struct.unpack(f"<{len(data) // 2}h", data)
        return max((abs(s) for s in samples), default=0)


# ---------------------------------------------------------------------------
# Input faked through XTest, and a close request sent right behind a click: a quarter turn lasts
# only 90 ms.

_XIEventMask = xlib.XIEventMask
_XGenericEventCookie = xlib.XGenericEventCookie
_XEvent = xlib.XEvent


class FastInput:
    def __init__(self, display_name):
        self.x11, self.xtst, self.xi = x11, xtst, xi = xlib.libs()
        self.display = xlib.open_display(display_name)
        self.root = x11.XDefaultRootWindow(self.display)
        self.xi_opcode = ctypes.c_int()
        event, error = ctypes.c_int(), ctypes.c_int()
        check(x11.XQueryExtension(self.display, b"XInputExtension", ctypes.byref(self.xi_opcode),
                                  ctypes.byref(event), ctypes.byref(error)),
              "the X server has no XInput extension")
        # From version 2.1 on, raw events reach the root window also while another client grabs.
        major, minor = ctypes.c_int(2), ctypes.c_int(2)
        xi.XIQueryVersion(self.display, ctypes.byref(major), ctypes.byref(minor))
        bits = (ctypes.c_ubyte * 4)()
        bits[XI_RAW_BUTTON_RELEASE // 8] |= 1 << (XI_RAW_BUTTON_RELEASE % 8)
        mask = xlib.XIEventMask(XI_ALL_MASTER_DEVICES, len(bits), bits)
        xi.XISelectEvents(self.display, self.root, ctypes.byref(mask), 1)
        x11.XSync(self.display, 0)

    def click(self, button):
        self.xtst.XTestFakeButtonEvent(self.display, button, 1, 0)
        self.xtst.XTestFakeButtonEvent(self.display, button, 0, 0)

    def click_then_close(self, button, wid, timeout=10.0):
        """Clicks, waits until the X server has handed the release out, then asks the window to
        close. The server takes faked input in its own time, so a request sent at once could
        overtake the click; after the raw release event it lands right behind the release."""
        self.click(button)
        self.x11.XFlush(self.display)
        event = xlib.XEvent()
        deadline = time.monotonic() + timeout
        while True:
            while self.x11.XPending(self.display):
                self.x11.XNextEvent(self.display, ctypes.byref(event))
                cookie = event.xcookie
                if (event.type == GENERIC_EVENT and cookie.extension == self.xi_opcode.value
                        and cookie.evtype == XI_RAW_BUTTON_RELEASE):
                    self.ask_close(wid)
                    self.x11.XFlush(self.display)
                    return
            check(time.monotonic() < deadline, "the X server never handed out the faked release")
            time.sleep(0.001)

    def key(self, name, down):
        code = self.x11.XKeysymToKeycode(self.display, self.x11.XStringToKeysym(name.encode()))
        self.xtst.XTestFakeKeyEvent(self.display, code, 1 if down else 0, 0)

    def ask_close(self, wid):
        """Sends the window its close request straight from this connection: the X server then
        delivers it right behind the input faked before it, whatever the window manager's own
        delays."""
        xlib.send_close_request(self.display, wid)

    def flush(self):
        self.x11.XSync(self.display, 0)

    def close(self):
        if self.display:
            xlib.close_display(self.display)
            self.display = None


def keysym_of(char):
    code = ord(char)
    return code if code < 0x100 else 0x1000000 | code


def put_letters_on_keys(display_name, text):
    """Gives every non-ASCII letter of text a free key of its own, capital on the shifted level.
    Without this xdotool types such a letter by remapping a spare key for a moment, and a client
    that reads the key before it sees the new map loses the letter."""
    x11 = xlib.libs()[0]
    try:
        display = xlib.open_display(display_name)
    except OSError:
        display = None
    check(display, f"cannot open display {display_name}")
    try:
        low, high = ctypes.c_int(), ctypes.c_int()
        x11.XDisplayKeycodes(display, ctypes.byref(low), ctypes.byref(high))
        per = ctypes.c_int()
        count = high.value - low.value + 1
        table = x11.XGetKeyboardMapping(display, low.value, count, ctypes.byref(per))
        free = [low.value + i for i in range(count)
                if all(table[i * per.value + j] == 0 for j in range(per.value))]
        x11.XFree(table)
        letters = sorted({c.lower() for c in text if ord(c) > 0x7E})
        check(len(letters) <= len(free), f"{len(letters)} letters but only {len(free)} free keys")
        for letter, code in zip(letters, free):
            syms = (ctypes.c_ulong * 2)(keysym_of(letter), keysym_of(letter.upper()))
            x11.XChangeKeyboardMapping(display, code, 2, syms, 1)
        x11.XSync(display, 0)
    finally:
        xlib.close_display(display)


# ---------------------------------------------------------------------------
# Pictures.

def write_large_jpeg(path, width, height, quality=80, progressive=False):
    """A real JPEG of width x height: a smooth gradient, decoded like a photo, stored small;
    progressive ones without colour subsampling, the layout that takes the decoder most memory."""
    small = Image.radial_gradient("L").resize((256, 256))
    rgb = Image.merge("RGB", (small, small.rotate(90), small.transpose(Image.FLIP_LEFT_RIGHT)))
    options = {"progressive": True, "subsampling": 0} if progressive else {}
    rgb.resize((width, height), Image.BILINEAR).save(path, quality=quality, **options)


def copy_turned_by_exif(source, path, orientation=6):
    """The JPEG at source with an EXIF segment after its start saying it is to be shown turned
    (6: a quarter turn clockwise), written to path."""
    with open(source, "rb") as f:
        data = f.read()
    check(data[:2] == b"\xff\xd8", f"{source} is no JPEG")
    # Little-endian TIFF: one IFD of one entry, the orientation tag (0x0112, SHORT, count 1).
    tiff = (b"II*\x00" + struct.pack("<I", 8) + struct.pack("<H", 1) +
            struct.pack("<HHIHH", 0x0112, 3, 1, orientation, 0) + struct.pack("<I", 0))
    body = b"Exif\x00\x00" + tiff
    with open(path, "wb") as f:
        f.write(data[:2] + b"\xff\xe1" + struct.pack(">H", len(body) + 2) + body + data[2:])


def write_jpeg_claiming(path, width, height):
    """A small, valid JPEG whose frame header states width x height instead of its real size."""
    Image.new("RGB", (64, 48), (90, 140, 200)).save(path, quality=90)
    with open(path, "rb") as f:
        data = bytearray(f.read())
    at = 2
    while at + 4 <= len(data):
        check(data[at] == 0xFF, "unexpected JPEG layout while patching the frame header")
        marker = data[at + 1]
        length = struct.unpack(">H", data[at + 2:at + 4])[0]
        if marker in (0xC0, 0xC1, 0xC2):
            struct.pack_into(">HH", data, at + 5, height, width)
            with open(path, "wb") as f:
                f.write(data)
            return
        at += 2 + length
    fail("no frame header found in the small JPEG")


def _scans(data):
    """(start, header end, data end) of every scan of a JPEG file, walking its marker segments."""
    at, found = 2, []
    while at + 4 <= len(data) and data[at + 1] != 0xD9:
        check(data[at] == 0xFF, "unexpected JPEG layout while looking for scans")
        length = struct.unpack(">H", data[at + 2:at + 4])[0]
        if data[at + 1] != 0xDA:
            at += 2 + length
            continue
        end = at + 2 + length
        while not (data[end] == 0xFF and data[end + 1] != 0 and not 0xD0 <= data[end + 1] <= 0xD7):
            end += 1
        found.append((at, at + 2 + length, end))
        at = end
    return found


def write_scan_bomb(path, width, height, empty_scans):
    """A progressive JPEG whose first scan header is repeated without data empty_scans times: a
    small file that keeps a decoder busy scan after scan (100,000 scans of a 4000 x 3000 picture
    take about 1.8 MB)."""
    small = Image.radial_gradient("L").resize((64, 64)).convert("RGB")
    buffer = io.BytesIO()
    small.resize((width, height)).save(buffer, "JPEG", quality=80, progressive=True)
    data = buffer.getvalue()
    start, header_end, end = _scans(data)[0]
    with open(path, "wb") as f:
        f.write(data[:end] + data[start:header_end] * empty_scans + data[end:])


def write_wave(path, rate, samples, bits=8, value=200):
    """A plain mono PCM RIFF WAVE file of `samples` samples at `rate` Hz."""
    block = bits // 8
    data = bytes([value]) * (samples * block)
    fmt = struct.pack("<HHIIHH", 1, 1, rate, rate * block, block, bits)
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", 4 + 8 + len(fmt) + 8 + len(data)) + b"WAVE")
        f.write(b"fmt " + struct.pack("<I", len(fmt)) + fmt)
        f.write(b"data" + struct.pack("<I", len(data)) + data)


def folder_listing(folder):
    """Every entry under folder with its type, size and modification time."""
    entries = {}
    for root, dirs, files in os.walk(folder):
        for name in dirs + files:
            full = os.path.join(root, name)
            st = os.lstat(full)
            entries[os.path.relpath(full, folder)] = (st.st_mode, st.st_size, st.st_mtime_ns)
    return entries


def click_two_cells(desk, game, geom):
    """Left-clicks cells (0, 0) and (1, 1) as a player would, each click seen on the screen."""
    cx, cy, _, _ = desk.client_geometry(game.wid)
    for cell in ((0, 0), (1, 1)):
        x, y, w, h = geom.screen_rect(*cell)
        desk.move(cx + x + w // 2, cy + y + h // 2)
        before = desk.wait_drawn(game.wid, f"the board with the pointer on {cell}")
        desk.run("xdotool", "click", "1")
        desk.wait_changed(game.wid, before, f"the click on {cell} to show")
