#!/usr/bin/python3
"""Does a window's last frame of a change reach mutter's screen? Runs tilvara_last_frame
(bench/last_frame/last_frame.cpp) in private X sessions (Xvfb + mutter --x11, as the end-to-end
tests run it), each variant in a fresh session, beside a number of busy processes (one endless
loop each), and prints its line: how many bursts' last frames never showed on the screen within
--wait ms, and how long the shown ones took.

    /usr/bin/python3 -m bench.last_frame [--busy 2] [--tries 40] [--wm mutter] [--variants shm,sdl]
        [--server xvfb|xorg-dummy] [--mode 800x600] [--burst 4] [--rest 0] [--wait 1000]

`--server xorg-dummy` runs Xorg's dummy driver instead of Xvfb, as the end-to-end tests' sessions
whose screen changes size do (1280 x 1024, with the modes 800 x 600 and 640 x 480), and `--mode`
sets the screen to one of those modes before the program starts. `--burst 1 --rest 1000` is a single
changed frame after a second's rest, as a board whose hover shade goes when the pointer leaves it
(`--pointer 1` moves the pointer off the window just before).

The variants (below) are the ways of putting a frame up, without and with the frame counter the
game sets (sdl-counter is the game's compositor path, sdl-opengl-counter its renderer's path), and
sdl-resend, three blind resends after each burst; the -resends variants send the last frame again
1, 2, 3, 15, 30, 60 and 120 refreshes after it, as the game does. The sdl-scaled ones show the
frame scaled down in a 640 x 480 window, as the game shows a screen too large for the desktop; the
sdl-refit ones start at 1024 x 768 and shrink to that once `--mode` is set while they run, as the
game refits its window when the screen shrinks (they need --server xorg-dummy and --mode). `--wm openbox` (no compositor) is the floor: every
last frame shows there at once.

Build it first (cmake --build build --target tilvara_last_frame); TILVARA_BUILD names another build
folder. Run it from the source folder, as a module, so that it finds the end-to-end tests' harness
package. A measuring tool for people: no limits are checked.
"""

import argparse
import os
import subprocess
import sys

from tests.e2e.harness import Desktop, build_dir

# name: the program's arguments
VARIANTS = {
    "shm": ["--put", "shm"],
    "plain": ["--put", "plain"],
    "sdl": ["--put", "sdl"],
    "sdl-opengl": ["--put", "sdl-opengl"],
    "shm-extended": ["--put", "shm", "--frame-sync", "extended"],
    "sdl-extended": ["--put", "sdl", "--frame-sync", "extended"],
    "sdl-counter": ["--put", "sdl", "--frame-sync", "counter"],
    "sdl-opengl-counter": ["--put", "sdl-opengl", "--frame-sync", "counter"],
    "sdl-resend": ["--put", "sdl", "--bump", "3"],
    "sdl-counter-resends": ["--put", "sdl", "--frame-sync", "counter", "--resends", "game"],
    "sdl-scaled": ["--put", "sdl-scaled"],
    "sdl-scaled-counter": ["--put", "sdl-scaled", "--frame-sync", "counter"],
    "sdl-scaled-counter-resends": ["--put", "sdl-scaled", "--frame-sync", "counter", "--resends", "game"],
    "sdl-refit": ["--put", "sdl-scaled", "--refit", "1"],
    "sdl-refit-counter": ["--put", "sdl-scaled", "--refit", "1", "--frame-sync", "counter"],
    "sdl-refit-counter-resends": ["--put", "sdl-scaled", "--refit", "1", "--frame-sync", "counter",
                                  "--resends", "game"],
}

# The end-to-end tests' changing screen (test_screen_changes.py): its size and other modes.
DUMMY_SCREEN = (1280, 1024)
DUMMY_MODES = [(800, 600), (640, 480)]


def busy(count):
    """Endless loops, one process each, at the same priority as everything else."""
    return [subprocess.Popen(["sh", "-c", "while :; do :; done"]) for _ in range(count)]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--busy", type=int, default=2)
    parser.add_argument("--tries", type=int, default=40)
    parser.add_argument("--burst", type=int, default=4)
    parser.add_argument("--rest", type=int, default=0)
    parser.add_argument("--pointer", type=int, default=0,
                        help="1: the pointer leaves the window just before each burst")
    parser.add_argument("--wait", type=int, default=1000)
    parser.add_argument("--wm", default="mutter")
    parser.add_argument("--server", choices=["xvfb", "xorg-dummy"], default="xvfb")
    parser.add_argument("--mode", default=None, help="WxH, one of the dummy server's modes")
    parser.add_argument("--variants", default=",".join(VARIANTS))
    args = parser.parse_args()
    program = os.path.join(build_dir(), "bench", "tilvara_last_frame")
    dummy = args.server == "xorg-dummy"
    if args.mode and not dummy:
        parser.error("--mode needs --server xorg-dummy")
    for name in args.variants.split(","):
        refits = "--refit" in VARIANTS[name]
        if refits and not args.mode:
            parser.error(f"{name} needs --server xorg-dummy and --mode")
        mode = tuple(int(side) for side in args.mode.split("x")) if args.mode else None
        extra = {"screen": DUMMY_SCREEN, "modes": DUMMY_MODES} if dummy else {}
        with Desktop(f"last-frame-{name}", wm=args.wm, **extra) as desk:
            if mode and not refits:
                desk.session.set_mode(*mode)
            loops = busy(args.busy)
            proc = subprocess.Popen(
                [program, *VARIANTS[name], "--tries", str(args.tries), "--burst", str(args.burst),
                 "--rest", str(args.rest), "--pointer", str(args.pointer), "--wait", str(args.wait)],
                env=desk.session.env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
            try:
                if refits:
                    # The window is up: the screen shrinks under it, and it refits.
                    if proc.stdout.readline().strip() == "ready":
                        desk.session.set_mode(*mode)
                out, err = proc.communicate(
                    timeout=args.tries * (args.wait / 1000 + args.rest / 1000 + 3) + 60)
            finally:
                if proc.poll() is None:
                    proc.kill()
                    proc.wait()
                for loop in loops:
                    loop.kill()
                    loop.wait()
            where = args.server + (f"@{args.mode}" if args.mode else "")
            print(f"{where} {args.wm} busy={args.busy} {name}: {out.strip() or err.strip()}",
                  flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
