#!/usr/bin/python3
"""How long a player waits from the difficulty click to the board, beside the picture's bare decode.

For each picture the game is started in a private X session (Xvfb + openbox, the end-to-end
harness's Desktop), the picture is chosen in the file dialog, and a set time after the difficulty
dialog's first frame (--think: 0 for a player who double-clicks through it, 1 s for one who reads
it) the robot clicks a difficulty button. The wait is taken from the click's arrival at the X server
to the first frame of the board there: every window is watched with the X DAMAGE extension from a
thread of its own, the dialog's first frame is its first drawing that is not a single colour, and
the board is the game window's. Each picture and time is measured with a working sound device
(SDL's dummy driver) and with none (SDL's own search for one finding no sound server and no sound
card, as on a remote desktop or a virtual machine). Beside them: the picture's bare decode
(libjpeg-turbo through PIL, full size, in this process) and the time from launch to the file
dialog's first frame beside zenity's (`zenity --file-selection`) in the same X session.

    /usr/bin/python3 -m bench.click_to_board [--runs 3] [--difficulty 6] [--think 0,0.1,0.3,0.5,1]
        [--sound device,none] [--no-launch] [--scale 1,2] [PICTURE ...]

--scale runs every case at each desktop scale given (GDK_SCALE, on a 2560 × 1600 screen for scale 2
and above, where the doubled window fits), so that a figure at scale 2 stands beside scale 1's from
the same run.

Beside each wait: the game's peak resident memory (VmHWM) when the board is shown.

Without pictures: a 10-megapixel photograph (Elephants 5640 × 3172 scaled to 4216 × 2372, baseline,
as a camera writes it; needs tools/fetch_photos.sh) and a generated 24-megapixel progressive picture,
both made once into ~/.cache/tilvara-bench.
Build the game first (cmake --build build --target tilvara); TILVARA_BUILD names another build
folder. Run it from the source folder, as a module, so that it finds the end-to-end tests' harness
package. A measuring tool for people: no limits are checked.
"""

import argparse
import os
import statistics
import threading
import time

import pytest
from Xlib import X, display
from Xlib.ext import damage, xtest

from tests.e2e.harness import Desktop, build_dir, difficulty_button_rect, rect_centre

PHOTOS = os.path.expanduser("~/.cache/tilvara-photos")
BENCH = os.path.expanduser("~/.cache/tilvara-bench")
THINKS = (0.0, 0.1, 0.3, 0.5, 1.0)
GIVE_UP = 30.0       # no board comes this late
DIFFICULTY_TITLE = "Select Difficulty"
GAME_TITLE = "Tilvara 1.12"
FILE_DIALOG_TITLE = "Choose a JPG"
# No sound device: SDL looks for one as it does when nothing is set, and finds no sound server and
# no card (ALSA's device named one that does not exist), whatever this machine has.
SOUND = {
    "device": {"SDL_AUDIODRIVER": "dummy"},
    "none": {"SDL_AUDIODRIVER": "", "AUDIODEV": "hw:99", "PULSE_SERVER": "unix:/nonexistent",
             "PIPEWIRE_REMOTE": "tilvara-none"},
}


class FirstFrames(threading.Thread):
    """Watches the top-level windows of one display, those there now and those made from now on,
    on a connection and thread of its own, and notes the time of each window's first frame that is
    not a single colour, by title, as it arrives."""

    def __init__(self, name):
        super().__init__(daemon=True)
        self.d = display.Display(name)
        self.d.set_error_handler(lambda *args: None)  # a window may go before it is looked at
        self.root = self.d.screen().root
        self.root.change_attributes(event_mask=X.SubstructureNotifyMask)
        self.d.damage_query_version()
        self.watched = {}
        self.first = {}      # title -> monotonic time of its first frame
        self.wanted_after = {}  # title -> only frames after this time count
        self.lock = threading.Condition()
        self.stopping = False
        self.net_wm_name = self.utf8 = None
        for win in self.root.query_tree().children:
            self.watch(win.id)
        self.d.sync()
        self.start()

    def watch(self, wid):
        win = self.d.create_resource_object("window", wid)
        self.watched[wid] = (win, win.damage_create(damage.DamageReportRawRectangles))

    def run(self):
        while not self.stopping:
            ev = self.d.next_event()
            at = time.monotonic()
            if ev.type == X.CreateNotify and ev.parent == self.root and not ev.override:
                self.watch(ev.window.id)
                self.d.flush()
            elif ev.__class__.__name__ == "DamageNotify" and ev.drawable.id in self.watched:
                win = self.watched[ev.drawable.id][0]
                try:
                    title = self.title(win)
                    if not title or title in self.first or at < self.wanted_after.get(title, 0):
                        continue
                    geom = win.get_geometry()
                    # Only the game window's middle row is looked at: a whole window read at every
                    # damage, 12 MB at a desktop scale of 2, would hold up the next event's time.
                    top, rows = ((geom.height // 2, 1) if title == GAME_TITLE else (0, geom.height))
                    data = win.get_image(0, top, geom.width, rows, X.ZPixmap, 0xFFFFFFFF).data
                except Exception:
                    continue  # gone or not viewable yet
                if shows_content(title, data, geom.width):
                    with self.lock:
                        self.first[title] = at
                        self.lock.notify_all()

    def title(self, win):
        """The window's title as the window manager shows it (_NET_WM_NAME, else WM_NAME)."""
        if self.net_wm_name is None:
            self.net_wm_name = self.d.intern_atom("_NET_WM_NAME")
            self.utf8 = self.d.intern_atom("UTF8_STRING")
        prop = win.get_full_property(self.net_wm_name, self.utf8)
        if prop is not None and prop.value:
            value = prop.value
            return value.decode("utf-8", "replace") if isinstance(value, bytes) else str(value)
        name = win.get_wm_name()
        return name.decode("latin-1") if isinstance(name, bytes) else name

    def forget(self, title, after):
        """Counts only the title's frames from `after` on."""
        with self.lock:
            self.first.pop(title, None)
            self.wanted_after[title] = after

    def wait(self, title, timeout=GIVE_UP):
        with self.lock:
            if not self.lock.wait_for(lambda: title in self.first, timeout):
                pytest.fail(f"no frame of {title!r} came")
            return self.first[title]

    def close(self):
        self.stopping = True  # the thread ends with the process


def shows_content(title, data, width):
    """A dialog's frame is any that is not a single colour; the game window's is the board's when
    its middle row (all of `data` for it) shows a picture (many colours), not the progress bar over
    black."""
    if title != GAME_TITLE:
        return data != data[:4] * (len(data) // 4)
    row = data[:width * 4]
    return len({row[i:i + 4] for i in range(0, len(row), 4)}) > 16


def click(name, x, y):
    """Moves the pointer, then presses and releases the first button, on a connection of its own;
    the time the press reaches the server (the sync returns after it has)."""
    d = display.Display(name)
    try:
        xtest.fake_input(d, X.MotionNotify, x=x, y=y)
        d.sync()
        xtest.fake_input(d, X.ButtonPress, 1)
        d.sync()
        at = time.monotonic()
        xtest.fake_input(d, X.ButtonRelease, 1)
        d.sync()
        return at
    finally:
        d.close()


def measure_game(picture, difficulty, think, sound, scale=1):
    screen = (2560, 1600) if scale > 1 else (1280, 1024)
    with Desktop("click-board", screen=screen) as desk:
        watch = FirstFrames(desk.session.display)
        try:
            desk.game.start(extra_env={**SOUND[sound], "GDK_SCALE": str(scale)})
            desk.game.choose_file(picture)
            shown = watch.wait(DIFFICULTY_TITLE)
            dialog = desk.windows.wait(DIFFICULTY_TITLE)
            x, y, _, _ = desk.windows.geometry(dialog.wid)
            bx, by = (scale * v for v in rect_centre(difficulty_button_rect(difficulty)))
            time.sleep(max(0.0, shown + think - time.monotonic()))
            clicked = click(desk.session.display, x + bx, y + by)
            board = watch.wait(GAME_TITLE)
        finally:
            watch.close()
        desk.game.require_alive("the board")
        return board - clicked, peak_memory_mb(desk.game.proc.pid)


def measure_launch(runs):
    """Launch to the file dialog's first frame, the game's and zenity's, in turns in one session."""
    game, zenity = [], []
    with Desktop("click-board-launch") as desk:
        watch = FirstFrames(desk.session.display)
        try:
            for run in range(runs):
                for who in (("game", "zenity") if run % 2 == 0 else ("zenity", "game")):
                    title = FILE_DIALOG_TITLE if who == "game" else "Zenity launch"
                    command = ([os.environ.get("TILVARA_BIN") or os.path.join(build_dir(), "tilvara")]
                               if who == "game" else
                               ["zenity", "--file-selection", f"--title={title}"])
                    started = time.monotonic()
                    watch.forget(title, started)
                    proc = desk.session.start(command, stdout=None, stderr=None,
                                              cwd=desk.session.path())
                    (game if who == "game" else zenity).append(watch.wait(title) - started)
                    proc.kill()
                    proc.wait()
        finally:
            watch.close()
    return game, zenity


def peak_memory_mb(pid):
    """The process's peak resident memory so far (VmHWM), in MB."""
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024
    return float("nan")


def bare_decode_ms(picture, runs=3):
    """libjpeg-turbo's whole decode of the file, as PIL asks for it (accurate DCT, full size)."""
    from PIL import Image
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        with Image.open(picture) as image:
            image.load()
        times.append((time.perf_counter() - start) * 1000)
    return min(times)


def pictures(args):
    if args.pictures:
        return args.pictures
    photo = os.path.join(BENCH, "elephants_10mp_click.jpg")
    source = os.path.join(PHOTOS, "abstract_Elephants_5640x3172.jpg")
    if not os.path.exists(photo) and os.path.exists(source):
        from PIL import Image
        with Image.open(source) as image:
            os.makedirs(BENCH, exist_ok=True)
            image.convert("RGB").resize((4216, 2372), Image.LANCZOS).save(photo, quality=92,
                                                                           subsampling="4:2:0")
    generated = os.path.join(BENCH, "generated_24mp_progressive_click.jpg")
    if not os.path.exists(generated):
        make_picture(generated, 5656, 4242, progressive=True)
    return [p for p in (photo, generated) if os.path.exists(p)]


def make_picture(path, width, height, progressive=False):
    """A photo-like picture: smooth colour gradients under a little grain."""
    from PIL import Image
    small = Image.merge("RGB", [Image.linear_gradient("L").resize((64, 48)),
                                Image.radial_gradient("L").resize((64, 48)),
                                Image.linear_gradient("L").rotate(90).resize((64, 48))])
    picture = small.resize((width, height), Image.BICUBIC)
    grain = Image.effect_noise((width, height), 12).convert("RGB")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    Image.blend(picture, grain, 0.08).save(path, quality=90, progressive=progressive)


def numbers(text):
    return [float(t) for t in text.split(",") if t]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--difficulty", type=int, default=6)
    parser.add_argument("--think", type=numbers, default=list(THINKS),
                        help="seconds on the difficulty dialog after its first frame, comma-separated")
    parser.add_argument("--sound", default="device,none", help="device, none or both")
    parser.add_argument("--no-launch", action="store_true", help="skip launch to the file dialog")
    parser.add_argument("--scale", default="1", help="desktop scales, comma-separated (1, 2, 3)")
    parser.add_argument("pictures", nargs="*")
    args = parser.parse_args()
    if not args.no_launch:
        game, zenity = measure_launch(args.runs)
        print(f"launch to the file dialog's first frame: game {', '.join(f'{t * 1000:.0f}' for t in game)}"
              f" ms, zenity {', '.join(f'{t * 1000:.0f}' for t in zenity)} ms; median "
              f"{statistics.median(game) * 1000:.0f} / {statistics.median(zenity) * 1000:.0f} ms = "
              f"{statistics.median(game) / statistics.median(zenity):.2f} × zenity", flush=True)
    print(f"{'picture':36} {'scale':5} {'sound':6} {'think s':>7} {'click to board (ms)':>22} {'median':>7} "
          f"{'decode':>7} {'− decode':>8} {'peak MB':>8}", flush=True)
    for picture in pictures(args):
        decode = bare_decode_ms(picture)
        for sound in args.sound.split(","):
            for think in args.think:
                for scale in (int(s) for s in args.scale.split(",")):
                    runs = [measure_game(picture, args.difficulty, think, sound, scale)
                            for _ in range(args.runs)]
                    waits = [wait * 1000 for wait, _ in runs]
                    mid = statistics.median(waits)
                    print(f"{os.path.basename(picture)[:36]:36} {scale:5} {sound:6} {think:7.1f} "
                          f"{', '.join(f'{w:.0f}' for w in waits):>22} {mid:7.0f} {decode:7.0f} "
                          f"{mid - decode:8.0f} {max(peak for _, peak in runs):8.1f}", flush=True)


if __name__ == "__main__":
    main()
