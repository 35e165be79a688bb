#!/usr/bin/python3
"""What the real game costs per second of play, beside a bare clear-copy-present loop.

For each difficulty the game is started in a private X session (Xvfb + openbox, the end-to-end
harness's Desktop), given a photograph and the difficulty with AutoSnap on, and measured for a
fixed time in three states: at rest with the pointer outside its window, while a robot keeps two
tiles swapping back and forth, and while it keeps turning one tile. Then tilvara_bare_present runs
in a fresh session of the same kind for the same time. The cost is the processor time of the
program (all its threads: Mesa's llvmpipe workers included) plus that of its X server, from each
thread's run time in /proc (its clock ticks where the kernel keeps no run time), as a percentage
of one core. While tiles move, the pointer is over the board (its shade drawn), and the robot's
clicks add a little to the X server's figure; how much of the time tiles were moving is seen
after the measurement, from a thin band of the screen, while the clicks go on.

    /usr/bin/python3 -m bench.program_frames [--picture FILE] [--seconds 5] [--difficulties 2,4,6,11]
        [--cases rest,swaps,turns] [--busy 0] [--scale 1]

--scale 2 runs the game and its floor at a desktop scale of 2 (GDK_SCALE, on a 2560 × 1600 screen,
the floor's window twice the size as the game's is).

--busy K keeps K processes spinning at ordinary priority beside the game and the floor while they
are measured, as a busy machine has them; --cases rest measures the resting board alone. The
resting board's floor is the same program with --rest: one frame, then a window whose loop only
waits up to 16 ms at a time for SDL's events.

Build the game and the floor first (cmake --build build --target tilvara tilvara_bare_present);
TILVARA_BUILD names another build folder. Run it from the source folder, as a module, so that it
finds the end-to-end tests' harness package. A measuring tool for people: no limits are checked.
"""

import argparse
import os
import signal
import subprocess
import sys
import threading
import time

import pytest
from PIL import Image, ImageChops

from tests.e2e.harness import (Desktop, Geometry, Player, XDisplay, build_dir, fitted_size,
                               wait_until)

PHOTOS = os.path.expanduser("~/.cache/tilvara-photos")
TICKS = os.sysconf("SC_CLK_TCK")
SAMPLE = 0.01        # seconds between two looks at the moving tiles
STILL_FOR = 0.06     # a motion has ended when its strip has not changed for this long
MOTION_START = 0.5   # a click that starts nothing within this long started nothing
MOTION_END = 3.0     # no motion of the game lasts this long
CLICK_EVERY = 0.05   # seconds between the robot's clicks while measuring
MOVING_GAP = 0.05    # changes of the strip closer together than this are one motion going on


class Busy:
    """K processes that spin at ordinary priority until the block ends."""

    def __init__(self, count):
        self.count = count
        self.procs = []

    def __enter__(self):
        self.procs = [subprocess.Popen([sys.executable, "-c", "while True: pass"])
                      for _ in range(self.count)]
        return self

    def __exit__(self, *_):
        for proc in self.procs:
            proc.kill()
            proc.wait()
        self.procs = []


def cpu_seconds(pid):
    """Processor time of the whole process (every thread), in seconds: each thread's run time in
    nanoseconds (/proc/PID/task/TID/schedstat), where the kernel keeps it, since at rest the
    clock ticks of utime + stime (/proc/PID/stat) are as coarse as the figure itself."""
    try:
        total = 0
        for task in os.listdir(f"/proc/{pid}/task"):
            try:
                with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                    total += int(f.read().split()[0])
            except FileNotFoundError:
                pass  # a thread that has just ended
        return total / 1e9
    except (FileNotFoundError, ValueError, IndexError):
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / TICKS


class Meter:
    """Processor time of the program and of its X server over one stretch of wall-clock time."""

    def __init__(self, program_pid, server_pid):
        self.pids = (program_pid, server_pid)
        self.restart()

    def restart(self):
        self.start = [cpu_seconds(p) for p in self.pids] + [time.monotonic()]

    def stop(self):
        """(program %, server %) of one core."""
        now = [cpu_seconds(p) for p in self.pids] + [time.monotonic()]
        wall = now[2] - self.start[2]
        return tuple(100 * (now[i] - self.start[i]) / wall for i in range(2))


class Strip:
    """A thin band of the screen across the cells a motion runs in, looked at every SAMPLE seconds;
    a grab this small costs the X server next to nothing beside a frame."""

    def __init__(self, desk, rect):
        self.desk, self.rect = desk, rect
        self.last = desk.session.screenshot(rect)
        self.looks = 0
        self.changes = 0

    def changed(self):
        shot = self.desk.session.screenshot(self.rect)
        moved = ImageChops.difference(shot, self.last).getbbox() is not None
        self.last = shot
        self.looks += 1
        self.changes += moved
        return moved

    def follow_motion(self, changes=1):
        """Waits for a motion to start and end; False when none started. A motion has started when
        the strip has changed `changes` times: a hover shade or a selection frame changes it once."""
        deadline = time.monotonic() + MOTION_START
        seen = 0
        while seen < changes:
            if time.monotonic() > deadline:
                return False
            time.sleep(SAMPLE)
            seen += self.changed()
        still_since = time.monotonic()
        deadline = still_since + MOTION_END
        while time.monotonic() - still_since < STILL_FOR:
            if time.monotonic() > deadline:
                return True
            time.sleep(SAMPLE)
            if self.changed():
                still_since = time.monotonic()
        return True


class Clicks:
    """Clicks on the game window's cells through XTest, from a connection of its own (so that a
    thread may click while the main thread measures); the player knows where the cells are."""

    def __init__(self, desk, player):
        self.x = XDisplay(desk.display)
        self.player = player

    def close(self):
        self.x.close()

    def click(self, cell, button):
        self.x.fake_motion(*self.player.aim(cell))
        self.x.fake_button(button, down=True)
        self.x.fake_button(button, down=False)


class Robot:
    """Clicks cells of the game window, as one player of the harness sees them."""

    def __init__(self, desk, game, geom):
        self.desk, self.geom = desk, geom
        self.player = Player(desk, game, geom=geom)
        self.origin = (self.player.x, self.player.y)
        self.clicks = Clicks(desk, self.player)

    def pick_pair(self, a, b):
        # The game acts on the tile under the pointer when it reads the release, a frame or two
        # later: the pointer stays on the first cell until then.
        self.clicks.click(a, 1)
        time.sleep(0.08)
        self.clicks.click(b, 1)

    def turn(self, cell):
        self.clicks.click(cell, 3)

    def strip(self, a, b):
        """A band 16 pixels high through the centres of cells a and b (and the cells between), in
        the window's device pixels."""
        s = self.player.scale or 1
        (ax, ay), (bx, by) = (self.geom.screen_centre(*c) for c in (a, b))
        half = self.geom.tile // 4
        x0, x1 = min(ax, bx) - half, max(ax, bx) + half
        y0 = min(ay, by) - 8
        y1 = max(ay, by) + 8
        return Strip(self.desk, (self.origin[0] + s * x0, self.origin[1] + s * y0, s * (x1 - x0),
                                 s * (y1 - y0)))


class Clicker(threading.Thread):
    """Clicks the cells in turn, one every CLICK_EVERY seconds, until stopped; a thread with an X
    connection of its own, so that the measurement goes on meanwhile."""

    def __init__(self, desk, player, cells, button):
        super().__init__(daemon=True)
        self.desk, self.player, self.cells, self.button = desk, player, cells, button
        self.stopped = threading.Event()

    def run(self):
        clicks = Clicks(self.desk, self.player)
        try:
            turn = 0
            while not self.stopped.is_set():
                clicks.click(self.cells[turn % len(self.cells)], self.button)
                turn += 1
                self.stopped.wait(CLICK_EVERY)
        finally:
            clicks.close()

    def stop(self):
        self.stopped.set()
        self.join(timeout=10)


class Swaps:
    """Two tiles swapped back and forth; each pick waits until the last slide has ended."""
    name = "swaps"

    def __init__(self, robot, a, b):
        self.robot, self.cells = robot, [a, b]
        self.strip = robot.strip(a, b)

    def step(self):
        a, b = self.cells
        self.robot.pick_pair(a, b)
        self.cells.reverse()
        # Once the pointer has left the first cell, its shade and the pick's frame may still
        # change the strip in the next frame or two; a slide changes it in every frame.
        return self.strip.follow_motion(changes=3)

    def clear(self):
        # A right click drops whatever pick is pending (and turns that tile, which does no harm).
        for cell in self.cells:
            self.robot.turn(cell)
            self.strip.follow_motion()


class Turns:
    """One tile turned a quarter at a time, each turn started when the last has ended."""
    name = "turns"

    def __init__(self, robot, cell):
        self.robot, self.cell = robot, cell
        self.strip = robot.strip(cell, cell)

    def step(self):
        self.robot.turn(self.cell)
        return self.strip.follow_motion()

    def clear(self):
        pass


def usable(motion, steps):
    """Runs `steps` motions; a tile that has locked home (AutoSnap) stops them, and then the cells
    are given up. Two swaps or four turns bring the tiles back where they started, so cells that
    pass this keep moving for good."""
    for _ in range(steps):
        if not motion.step():
            motion.clear()
            return False
    return True


def find_motion(kind, robot, geom, taken):
    """The first cells of the board that keep moving, away from cells already used."""
    cells = [c for c in geom.cells() if c not in taken]
    if kind is Swaps:
        candidates = [(a, b) for a, b in zip(cells, cells[1:]) if a[1] == b[1]]
        for a, b in candidates:
            if a in taken or b in taken:
                continue
            taken.update((a, b))
            motion = Swaps(robot, a, b)
            if usable(motion, 3):
                return motion
    else:
        for cell in cells:
            taken.add(cell)
            motion = Turns(robot, cell)
            if usable(motion, 5):
                return motion
    return None


def keep_moving(motion, seconds, meter):
    """Clicks for `seconds` from a thread of its own, close enough together that a motion starts
    very soon after the last one ends (the game drops clicks while a tile moves). Alternate left
    clicks on the two cells always make the next swap: the first one after a slide picks a tile,
    the next one is on the other cell. Returns the measured figures and a note on how much of the
    time the strip was seen moving: from a change to the next one less than MOVING_GAP later."""
    strip, robot = motion.strip, motion.robot
    if isinstance(motion, Swaps):
        clicker = Clicker(robot.desk, robot.player, list(motion.cells), 1)
    else:
        clicker = Clicker(robot.desk, robot.player, [motion.cell], 3)
    clicker.start()
    try:
        # The processor time is measured with nobody looking at the screen (a look costs the X
        # server a copy); how much of the time tiles move is seen afterwards, the clicks going on.
        meter.restart()
        time.sleep(seconds)
        figures = meter.stop()
        strip.changed()
        watch = min(2.0, seconds)
        end = time.monotonic() + watch
        last_change = None
        moving = 0.0
        while time.monotonic() < end:
            time.sleep(SAMPLE)
            if strip.changed():
                now = time.monotonic()
                if last_change is not None and now - last_change < MOVING_GAP:
                    moving += now - last_change
                last_change = now
    finally:
        clicker.stop()
    return figures, f"tiles seen moving {100 * moving / watch:.0f}% of the time"


def screen_for(scale):
    return (2560, 1600) if scale > 1 else (1280, 1024)


def measure_game(picture, difficulty, seconds, cases, busy, scale=1):
    """{case: ((game %, X %), note)} for rest, swaps and turns (those of `cases`) at one
    difficulty, beside `busy` spinning processes, at a desktop scale."""
    results = {}
    with Desktop(f"frames-{difficulty}", screen=screen_for(scale)) as desk:
        desk.game.start(extra_env={"GDK_SCALE": str(scale)})
        desk.game.choose_file(picture)
        desk.game.choose_difficulty(difficulty, autosnap=True, scale=scale)
        game = desk.game.window()
        desk.input.park_pointer()
        desk.windows.wait_drawn(game.wid, "the dealt board", timeout=180)
        server = desk.session.procs[0].pid  # the session's Xvfb, started first

        # The frames after the first settle into their pace, and the sound device goes to sleep
        # after its first silent buffer.
        time.sleep(3)
        with Busy(busy):
            meter = Meter(desk.game.proc.pid, server)
            time.sleep(seconds)
            results["rest"] = (meter.stop(), "pointer outside the window")
        if cases == ["rest"]:
            assert desk.game.running(), f"the game ended during the measurement: {desk.game.stderr()}"
            return results

        with Image.open(picture) as im:
            geom = Geometry(*fitted_size(*im.size), difficulty)
        robot = Robot(desk, game, geom)
        taken = set()
        for kind in (Swaps, Turns):
            if kind.name not in cases:
                continue
            motion = find_motion(kind, robot, geom, taken)
            if motion is None:
                results[kind.name] = (None, "no cells found that keep moving")
                continue
            with Busy(busy):
                results[kind.name] = keep_moving(motion, seconds, Meter(desk.game.proc.pid, server))
        robot.clicks.close()
        assert desk.game.running(), f"the game ended during the measurement: {desk.game.stderr()}"
    return results


def measure_floor(binary, seconds, busy, rest=False, scale=1):
    """(program %, X %) of the bare clear-copy-present loop, or with `rest` of the bare window that
    only waits for events 16 ms at a time, beside `busy` spinning processes, its window the scale
    times 1024 x 768."""
    with Desktop("frames-floor", screen=screen_for(scale)) as desk:
        floor = desk.session.start([binary] + (["--rest"] if rest else []) + [f"--scale={scale}"],
                                   stdout="floor.out", stderr="floor.err")
        desk.windows.wait("Bare present")
        desk.input.park_pointer()
        wait_until(lambda: floor.poll() is not None or os.path.getsize(desk.path("floor.out")) > 0,
                   "the floor to report its renderer", timeout=30)
        assert floor.poll() is None, f"tilvara_bare_present exited with {floor.returncode}"
        time.sleep(1)
        with Busy(busy):
            meter = Meter(floor.pid, desk.session.procs[0].pid)
            time.sleep(seconds)
            figures = meter.stop()
        with open(desk.path("floor.out")) as f:
            renderer = f.read().strip()
    return figures, renderer


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--picture", default=os.path.join(PHOTOS, "nature_Garden.jpg"))
    parser.add_argument("--seconds", type=float, default=5.0)
    parser.add_argument("--difficulties", default="2,4,6,11")
    parser.add_argument("--cases", default="rest,swaps,turns",
                        help="which of rest, swaps and turns to measure")
    parser.add_argument("--busy", type=int, default=0,
                        help="processes kept spinning beside each measurement")
    parser.add_argument("--scale", type=int, default=1, help="the desktop's scale (1 to 3)")
    args = parser.parse_args()
    cases = [c for c in args.cases.split(",") if c]
    if not cases or any(c not in ("rest", "swaps", "turns") for c in cases):
        parser.error("--cases takes rest, swaps and turns, separated by commas")
    if not os.path.isfile(args.picture):
        print(f"skipped: no picture at {args.picture} (bash tools/fetch_photos.sh fetches the "
              f"photographs)")
        return 0
    floor_binary = os.path.join(build_dir(), "bench", "tilvara_bare_present")
    if not os.access(floor_binary, os.X_OK):
        print(f"skipped: {floor_binary} is not built "
              f"(cmake --build build --target tilvara_bare_present)")
        return 0
    difficulties = [int(d) for d in args.difficulties.split(",")]

    rows = []
    for difficulty in difficulties:
        print(f"difficulty {difficulty}: the game...", flush=True)
        game = measure_game(args.picture, difficulty, args.seconds, cases, args.busy, args.scale)
        floors = {}
        if "rest" in cases:
            print(f"difficulty {difficulty}: the resting floor...", flush=True)
            floors["rest"] = measure_floor(floor_binary, args.seconds, args.busy, rest=True,
                                           scale=args.scale)
        if "swaps" in cases or "turns" in cases:
            print(f"difficulty {difficulty}: the floor...", flush=True)
            floors["moving"] = measure_floor(floor_binary, args.seconds, args.busy, scale=args.scale)
        for case in [c for c in ("rest", "swaps", "turns") if c in cases]:
            # A resting board is a hundred times cheaper than a moving one: two decimals for it.
            (floor_prog, floor_x), _ = floors["rest" if case == "rest" else "moving"]
            digits = 2 if case == "rest" else 1
            floor = floor_prog + floor_x
            figures, note = game[case]
            if figures is None:
                rows.append((f"d{difficulty} {case}", "-", "-", "-", "-", f"{floor:.{digits}f}", "-",
                             note))
                continue
            prog, xserver = figures
            rows.append((f"d{difficulty} {case}", f"{prog:.{digits}f}", f"{xserver:.{digits}f}",
                         f"{prog + xserver:.{digits}f}",
                         f"{floor_prog:.{digits}f}+{floor_x:.{digits}f}", f"{floor:.{digits}f}",
                         f"{(prog + xserver) / floor:.2f}", note))
        if "moving" in floors:
            print(f"  floor {floors['moving'][1]}", flush=True)

    print()
    print(f"picture {os.path.basename(args.picture)}, scale {args.scale}, {args.seconds:g} s per figure, "
          f"{args.busy} busy processes beside, CPU % of one core (program + its X server)")
    head = ("case", "game", "X", "game+X", "floor prog+X", "floor", "ratio", "")
    widths = [max(len(str(r[i])) for r in rows + [head]) for i in range(len(head))]
    for row in [head] + rows:
        print("  ".join(str(v).ljust(w) if i in (0, 7) else str(v).rjust(w)
                        for i, (v, w) in enumerate(zip(row, widths))).rstrip())
    return 0


if __name__ == "__main__":
    # A kill from outside still unwinds the sessions and stops every process they started.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    try:
        sys.exit(main())
    except (AssertionError, pytest.fail.Exception) as problem:
        print(f"failed: {problem}", file=sys.stderr)
        sys.exit(1)
