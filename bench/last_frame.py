#!/usr/bin/python3
"""Does a window's last frame of a change reach mutter's screen? Runs tilvara_last_frame
(bench/last_frame/last_frame.cpp) in private X sessions (Xvfb + mutter --x11, as the end-to-end
tests run it), each variant in a fresh session, beside a number of busy processes (one endless
loop each), and prints its line: how many bursts' last frames never showed on the screen within
--wait ms, and how long the shown ones took.

    /usr/bin/python3 -m bench.last_frame [--busy 2] [--tries 40] [--wm mutter] [--variants shm,sdl]

The variants (below) are the ways of putting a frame up, without and with the frame counter the
game sets (sdl-counter is the game's compositor path, sdl-opengl-counter its renderer's path), and
sdl-resend, three blind resends after each burst. `--wm openbox` (no compositor) is the floor: every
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
}


def busy(count):
    """Endless loops, one process each, at the same priority as everything else."""
    return [subprocess.Popen(["sh", "-c", "while :; do :; done"]) for _ in range(count)]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--busy", type=int, default=2)
    parser.add_argument("--tries", type=int, default=40)
    parser.add_argument("--burst", type=int, default=4)
    parser.add_argument("--wait", type=int, default=1000)
    parser.add_argument("--wm", default="mutter")
    parser.add_argument("--variants", default=",".join(VARIANTS))
    args = parser.parse_args()
    program = os.path.join(build_dir(), "bench", "tilvara_last_frame")
    for name in args.variants.split(","):
        with Desktop(f"last-frame-{name}", wm=args.wm) as desk:
            loops = busy(args.busy)
            try:
                res = subprocess.run(
                    [program, *VARIANTS[name], "--tries", str(args.tries), "--burst", str(args.burst),
                     "--wait", str(args.wait)],
                    env=desk.session.env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                    timeout=args.tries * (args.wait / 1000 + 1) + 60)
            finally:
                for loop in loops:
                    loop.kill()
                    loop.wait()
            print(f"{args.wm} busy={args.busy} {name}: {res.stdout.strip() or res.stderr.strip()}",
                  flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
