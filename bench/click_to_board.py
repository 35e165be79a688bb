#!/usr/bin/python3
"""How long a player waits from the difficulty click to the board, beside a bare SDL program.

For each picture the game is started in a private X session (Xvfb + openbox, the end-to-end
harness's Desktop), the picture is chosen in the file dialog, and one second after the difficulty
dialog has been drawn (a person takes longer) the robot clicks a difficulty button. The wait is
taken from the click's arrival at the X server to the first frame of the board there: every window
made after the click is watched with the X DAMAGE extension, and the board is the first drawing in
the game window that is not a single colour. The floor, from a fresh session of the same kind: the
bare SDL program tilvara_bare_present, from its window request (it prints the time) to its first
frame drawn in its window, with the OpenGL renderer a plain SDL program makes and with SDL's software
renderer (the ratio is to the latter, the quicker where OpenGL rasterises in software).

    /usr/bin/python3 -m bench.click_to_board [--runs 3] [--difficulty 6] [--no-floor] [PICTURE ...]

Beside each wait: the game's peak resident memory (VmHWM) when the board is shown.

Without pictures: every photograph in ~/.cache/tilvara-photos (tools/fetch_photos.sh) and the
generated 24-megapixel picture (made once into ~/.cache/tilvara-bench).
Build the game and the floor first (cmake --build build --target tilvara tilvara_bare_present); TILVARA_BUILD
names another build folder. Run it from the source folder, as a module, so that it finds the
end-to-end tests' harness package. A measuring tool for people: no limits are checked.
"""

import argparse
import glob
import os
import select
import statistics
import time

import pytest
from Xlib import X, display
from Xlib.ext import damage, xtest

from tests.e2e.harness import Desktop, build_dir, difficulty_button_rect, rect_centre, wait_until

PHOTOS = os.path.expanduser("~/.cache/tilvara-photos")
THINK = 1.0          # seconds the player spends on the difficulty dialog
GIVE_UP = 30.0       # no board comes this late


class FirstFrame:
    """Watches the top-level windows of one display, those there now and those made from now on,
    and tells when the first of them shows a frame that passes a test of its content."""

    def __init__(self, name):
        self.d = display.Display(name)
        self.d.set_error_handler(lambda *args: None)  # a window may go before it is looked at
        self.root = self.d.screen().root
        self.root.change_attributes(event_mask=X.SubstructureNotifyMask)
        self.d.damage_query_version()
        self.watched = {}
        # A window may be made ahead and shown later: those already there are watched too.
        for win in self.root.query_tree().children:
            self.watch(win.id)
        self.d.sync()

    def watch(self, wid):
        win = self.d.create_resource_object("window", wid)
        self.watched[wid] = (win, win.damage_create(damage.DamageReportRawRectangles))

    def close(self):
        self.d.close()

    def click(self, x, y):
        """Moves the pointer, then presses and releases the first button; the time the press
        reaches the server (the sync returns after it has)."""
        xtest.fake_input(self.d, X.MotionNotify, x=x, y=y)
        self.d.sync()
        xtest.fake_input(self.d, X.ButtonPress, 1)
        self.d.sync()
        at = time.monotonic()
        xtest.fake_input(self.d, X.ButtonRelease, 1)
        self.d.flush()
        return at

    def wait(self, shows_frame, deadline):
        """The monotonic time of the first drawing that shows_frame(image) accepts."""
        while time.monotonic() < deadline:
            if not self.d.pending_events():
                select.select([self.d.fileno()], [], [], max(0.0, deadline - time.monotonic()))
                if not self.d.pending_events():
                    continue
            ev = self.d.next_event()
            at = time.monotonic()
            if ev.type == X.CreateNotify and ev.parent == self.root and not ev.override:
                self.watch(ev.window.id)
                self.d.flush()
            elif ev.__class__.__name__ == "DamageNotify" and ev.drawable.id in self.watched:
                win = self.watched[ev.drawable.id][0]
                # The window manager's frames are drawn too; a program's own windows have a class.
                try:
                    if win.get_wm_class() is None:
                        continue
                    geom = win.get_geometry()
                    image = win.get_image(0, 0, geom.width, geom.height, X.ZPixmap, 0xFFFFFFFF)
                except Exception:
                    continue  # gone or not viewable yet
                if shows_frame(image.data):
                    return at
        pytest.fail("no frame came")


def single_colour(data):
    return data == data[:4] * (len(data) // 4)


def board_shown(data):
    return not single_colour(data)


def measure_game(picture, difficulty):
    with Desktop("click-board") as desk:
        desk.game.start()
        desk.game.choose_file(picture)
        dialog = desk.game.difficulty_dialog()
        shown = time.monotonic()
        x, y, _, _ = desk.windows.geometry(dialog.wid)
        bx, by = rect_centre(difficulty_button_rect(difficulty))
        watch = FirstFrame(desk.session.display)
        try:
            time.sleep(max(0.0, shown + THINK - time.monotonic()))
            clicked = watch.click(x + bx, y + by)
            board = watch.wait(board_shown, clicked + GIVE_UP)
        finally:
            watch.close()
        desk.game.require_alive("the board")
        return board - clicked, peak_memory_mb(desk.game.proc.pid)


def peak_memory_mb(pid):
    """The process's peak resident memory so far (VmHWM), in MB."""
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024
    return float("nan")


def measure_floor(binary, software):
    with Desktop("click-board-floor") as desk:
        watch = FirstFrame(desk.session.display)
        try:
            command = [binary, "--say-when"] + (["--software"] if software else [])
            proc = desk.session.start(command, stdout="floor.out", stderr="floor.err")
            shown = watch.wait(lambda data: True, time.monotonic() + GIVE_UP)
        finally:
            watch.close()
        wait_until(lambda: "window-request" in desk.session.read("floor.out"), "the floor's time")
        requested = float(desk.session.read("floor.out").split("window-request")[1].split()[0])
        proc.terminate()
        return shown - requested


def pictures(args):
    if args.pictures:
        return args.pictures
    found = sorted(glob.glob(os.path.join(PHOTOS, "**", "*.jpg"), recursive=True))
    generated = os.path.expanduser("~/.cache/tilvara-bench/generated_24mp_click.jpg")
    if not os.path.exists(generated):
        make_picture(generated, 5656, 4242)
    return found + [generated]


def make_picture(path, width, height):
    """A photo-like picture: smooth colour gradients under a little grain."""
    from PIL import Image
    small = Image.merge("RGB", [Image.linear_gradient("L").resize((64, 48)),
                                Image.radial_gradient("L").resize((64, 48)),
                                Image.linear_gradient("L").rotate(90).resize((64, 48))])
    picture = small.resize((width, height), Image.BICUBIC)
    grain = Image.effect_noise((width, height), 12).convert("RGB")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    Image.blend(picture, grain, 0.08).save(path, quality=90)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--difficulty", type=int, default=6)
    parser.add_argument("--no-floor", action="store_true", help="measure the game alone")
    parser.add_argument("pictures", nargs="*")
    args = parser.parse_args()
    floor_binary = os.path.join(build_dir(), "bench", "tilvara_bare_present")
    floor = float("nan")
    for software in () if args.no_floor else (False, True):
        floors = [measure_floor(floor_binary, software) for _ in range(args.runs)]
        floor = statistics.median(floors)
        print(f"floor: a bare SDL program's window request to its first frame, "
              f"{'software renderer, window without OpenGL' if software else 'OpenGL renderer'}: "
              f"{', '.join(f'{f * 1000:.0f}' for f in floors)} ms, median {floor * 1000:.0f} ms")
    print(f"{'picture':40} {'click to board (ms)':>24} {'median':>7} {'÷ floor':>8} {'peak MB':>8}")
    for picture in pictures(args):
        runs = [measure_game(picture, args.difficulty) for _ in range(args.runs)]
        waits = [wait for wait, _ in runs]
        mid = statistics.median(waits)
        print(f"{os.path.basename(picture)[:40]:40} "
              f"{', '.join(f'{w * 1000:.0f}' for w in waits):>24} {mid * 1000:7.0f} "
              f"{mid / floor:8.2f} {max(peak for _, peak in runs):8.1f}", flush=True)


if __name__ == "__main__":
    main()
