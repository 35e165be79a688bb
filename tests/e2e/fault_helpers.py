"""Shared pieces of the fault tests: games started on a broken machine, the error dialog, sound
heard through SDL's disk driver, fast X input for races with an animation, and odd pictures.
"""

import io
import os
import re
import shutil
import struct
import time

from PIL import Image

from board_view import click_cell, make_picture
from checks import WAIT, check, fail, wait_until
from processes import source_dir
from x_display import XDisplay

SAMPLE_RATE = 44100
BYTES_PER_SECOND = SAMPLE_RATE * 2 * 2  # the game opens 16-bit stereo output


def play_folder(desk, name="play", sounds=True):
    """A fresh working folder for the game, with a copy of SOUNDS unless told otherwise."""
    folder = desk.path(name)
    os.makedirs(folder)
    if sounds:
        shutil.copytree(os.path.join(source_dir(), "SOUNDS"), os.path.join(folder, "SOUNDS"))
    return folder


def picture_for(desk, name, source_size=(1024, 768), difficulty=4):
    """A test picture in its own folder of the desktop's temp tree; returns (path, Geometry)."""
    path = desk.path("pictures", name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    geom, _ = make_picture(path, source_size, difficulty)
    return path, geom


def to_board(desk, picture, difficulty=4, autosnap=True):
    """Chooses the picture and difficulty; returns the game window once the dealt board is drawn."""
    desk.game.choose_file(picture)
    desk.game.choose_difficulty(difficulty, autosnap=autosnap)
    game = desk.game.window()
    desk.input.park_pointer()
    shot = desk.windows.wait_drawn(game.wid, "the dealt board")
    check(shot.getextrema()[0][1] > 40, "the game window shows no board")
    return game


def escape_ends_with_zero(desk, game):
    desk.input.activate(game.wid)
    code = desk.game.press_escape()
    check(code == 0, f"Escape ended the game with exit code {code}; stderr:\n{desk.game.stderr()}")


# ---------------------------------------------------------------------------
# The error dialog: a GTK message dialog has no title.

def message_dialogs(desk):
    return [w for w in desk.windows.list() if w.title == "" and desk.windows.is_viewable(w.wid)]


def wait_message_dialog(desk, timeout=WAIT):
    """Waits for the game's untitled error dialog; fails early if the game ends without one."""
    def shown():
        if not desk.game.running():
            fail(f"the game ended (code {desk.game.proc.returncode}) without an error dialog; "
                 f"stderr:\n{desk.game.stderr()}")
        dialogs = message_dialogs(desk)
        return dialogs[0] if dialogs else None
    return wait_until(shown, "the error dialog", timeout=timeout)


def expect_refusal(desk, picture, reason):
    """The picture is refused: stderr names it and the reason, a dialog shows, OK ends with 0."""
    dialog = wait_message_dialog(desk)
    err = desk.game.stderr()
    check(f'"{picture}"' in err, f"stderr does not name the picture {picture!r}:\n{err}")
    check(re.search(reason, err), f"stderr gives no reason matching {reason!r}:\n{err}")
    desk.windows.wait_drawn(dialog.wid, "the error dialog")
    check(desk.game.running(), "the game ended while its error dialog was up")
    desk.input.activate(dialog.wid)
    desk.input.key("Return")
    desk.game.expect_exit_zero()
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

class FastInput:
    """A connection of its own that fakes input and sends requests without waiting on anything."""

    def __init__(self, display_name):
        self.x = XDisplay(display_name)
        self.x.watch_raw_releases()

    def click_then_close(self, button, wid, timeout=10.0):
        """Clicks, waits until the X server has handed the release out, then asks the window to
        close. The server takes faked input in its own time, so a request sent at once could
        overtake the click; after the raw release event it lands right behind the release."""
        self.x.fake_click(button)
        deadline = time.monotonic() + timeout
        while not self.x.raw_release_pending():
            check(time.monotonic() < deadline, "the X server never handed out the faked release")
            time.sleep(0.001)
        self.x.send_close_request(wid)

    def key(self, name, down):
        self.x.fake_key(self.x.keycode(name), down)

    def close(self):
        self.x.close()


def put_letters_on_keys(display_name, text):
    """Gives every non-ASCII letter of text a free key of its own, capital on the shifted level.
    Without this xdotool types such a letter by remapping a spare key for a moment, and a client
    that reads the key before it sees the new map loses the letter."""
    x = XDisplay(display_name)
    try:
        letters, free = x.put_letters_on_keys(text)
    finally:
        x.close()
    check(letters <= free, f"{letters} letters but only {free} free keys")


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
    for cell in ((0, 0), (1, 1)):
        click_cell(desk, game, geom, cell)
